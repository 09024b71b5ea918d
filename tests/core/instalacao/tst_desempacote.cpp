// The unpack worker on real gzip packages made by GNU tar and gzip, and its failures.
#include <QDir>
#include <QRegularExpression>

#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "apoio/pacotes.h"
#include "core/base/arquivo.h"
#include "core/base/trabalho.h"
#include "core/disco/disco.h"
#include "core/instalacao/instalacao.h"

using namespace lumora;
using namespace teste;

namespace {

// %1 is filled with the reason. pacotesRuins, limiteDoQueSeGrava and the "formato" row of
// descrever compare whole texts against this template.
const QString corrompido =
    QStringLiteral("O pacote do client está corrompido (%1). Baixe o instalador de novo.");

// A folder tree like a small client: binaries, text, empty files and folders.
void montarFonte(const QString& fonte) {
    // The 1.5 MB pseudo-random binary comes from a linear congruential generator with a fixed
    // seed, so every run packs the same bytes.
    QByteArray binario;
    quint32 x = 12345;
    for (int i = 0; i < 1500000; ++i) {
        x = x * 1103515245u + 12345u;
        // Bits 16–23 of the state are used. Most bytes are masked to 0x0f and every seventh keeps
        // all eight bits, so the data compresses only partly.
        binario.append(static_cast<char>((x >> 16) & (i % 7 == 0 ? 0xff : 0x0f)));
    }
    gravar(fonte + QStringLiteral("/lumora_app.exe"), binario);
    // Permissions are set to 0755, so igualAoTar can check that the archive's execute bit reaches
    // the installed file.
    QFile::setPermissions(fonte + QStringLiteral("/lumora_app.exe"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                              QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                              QFile::ExeOther);
    // 17 bytes repeated 3000 times gives 51,000 bytes. This is the 17 * 3000 term of bytesGravados
    // in igualAoTar.
    gravar(fonte + QStringLiteral("/data/flutter_assets/AssetManifest.json"),
           QByteArray("{\"a\": [1, 2, 3]}\n").repeated(3000));
    // The path is 150 + 1 + 124 characters below data/, more than ustar's name and prefix fields
    // hold, so each format must write its long-name headers.
    gravar(fonte + QStringLiteral("/data/") + QString(150, u'x') + QStringLiteral("/") +
               QString(120, u'y') + QStringLiteral(".txt"),
           "nome longo");
    gravar(fonte + QString::fromUtf8("/data/ação é.txt"), "acentos");
    // An empty file still counts as one of the five files written, and must not gain an execute
    // bit.
    gravar(fonte + QStringLiteral("/vazio.dll"), {});
    // An empty folder with no files; it must still appear in the unpacked tree.
    QDir().mkpath(fonte + QStringLiteral("/logs"));
}

// Tars are made from inside fonte, so entries start with "./". A format other than "python" goes
// to tar's --format option, e.g. "pax" or "gnu". The package path is returned unchanged.
QString empacotar(const QString& fonte, const QString& pacote, const QString& formato) {
    if (formato == QLatin1String("python")) {
        // Python's tarfile writes its own PAX headers (non-ASCII and long names, float times).
        rodar(QStringLiteral("python3"),
              {QStringLiteral("-c"),
               QStringLiteral(
                   "import sys, tarfile\n"
                   "with tarfile.open(sys.argv[1], 'w:gz', format=tarfile.PAX_FORMAT) as t:\n"
                   "    t.add('.')\n"),
               pacote},
              fonte);
        return pacote;
    }
    rodar(QStringLiteral("tar"),
          {QStringLiteral("--format=") + formato, QStringLiteral("-czf"), pacote,
           QStringLiteral(".")},
          fonte);
    return pacote;
}

// Runs `args` as root-owned `chattr` and undoes it when it goes out of scope.
struct Imutavel {
    QString pasta;
    bool ok = false;
    explicit Imutavel(QString p) : pasta(std::move(p)) {
        ok = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), pasta}) == 0;
    }
    ~Imutavel() {
        if (ok) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), pasta});
    }
};

// Mounts a tmpfs with the given options, such as a size limit, over the folder. ok records whether
// mount succeeded. Only a successful mount is undone, with a lazy detach that also works while
// files on it are still open.
struct Montagem {
    QString pasta;
    bool ok = false;
    Montagem(QString p, const char* opcoes) : pasta(std::move(p)) {
        ok = ::mount("tmpfs", QFile::encodeName(pasta).constData(), "tmpfs", 0, opcoes) == 0;
    }
    ~Montagem() {
        if (ok) ::umount2(QFile::encodeName(pasta).constData(), MNT_DETACH);
    }
};

}  // namespace

class TstDesempacote : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void igualAoTar_data();
    void igualAoTar();
    void variosMembrosGzip();
    void listaDoQueFoiGravado();
    void limiteDoQueSeGrava();
    void progressoACada50ms();
    void pequenosDepoisDoGrande();
    void pacotesRuins_data();
    void pacotesRuins();
    void pacoteInexistente();
    void pastaSemPermissao();
    void discoCheio();
    void arquivoEmUso();
    void cancelar();
    void descrever_data();
    void descrever();
    void falhasEnsaiadas_data();
    void falhasEnsaiadas();
    void necessario();

private:
    // Lives for the whole test case and holds the source tree, which initTestCase builds once and
    // many tests pack again.
    QTemporaryDir tmp_;
    QString fonte_;
};

void TstDesempacote::initTestCase() {
    QVERIFY(tmp_.isValid());
    fonte_ = tmp_.path() + QStringLiteral("/fonte");
    montarFonte(fonte_);
}

void TstDesempacote::igualAoTar_data() {
    QTest::addColumn<QString>("formato");
    QTest::newRow("pax") << "pax";
    QTest::newRow("gnu") << "gnu";
    QTest::newRow("python tarfile") << "python";
}

void TstDesempacote::igualAoTar() {
    QFETCH(QString, formato);
    QTemporaryDir d;
    // The package comes in the format under test. System tar unpacks it into ref, and the worker's
    // result must match that tree.
    const QString pacote = empacotar(fonte_, d.path() + QStringLiteral("/p.tar.gz"), formato);
    const QString ref = d.path() + QStringLiteral("/ref");
    QDir().mkpath(ref);
    rodar(QStringLiteral("tar"), {QStringLiteral("-xzf"), pacote, QStringLiteral("-C"), ref});

    // The install folder does not exist yet, and is given relative with a Windows separator.
    const QString pasta = d.path() + QStringLiteral("\\instalado\\lumora");
    const auto r = coletar(desempacotarPacote(pasta, pacote));
    QVERIFY2(!r.falha, r.falha ? qPrintable(r.falha->texto) : "");
    QVERIFY(r.terminou);
    // The worker turned the backslashes into real folders, so the result is read with forward
    // slashes.
    const QString instalado = d.path() + QStringLiteral("/instalado/lumora");
    const QString lista = QStringLiteral("desinstalar.lista = ");
    QStringList instalados = arvore(instalado);
    // The uninstall list is the only entry tar does not make. removeIf returns how many lines it
    // dropped, and that must be exactly one.
    QCOMPARE(instalados.removeIf([&](const QString& l) { return l.startsWith(lista); }), 1);
    QCOMPARE(instalados, arvore(ref));
    // The uninstall script's list: the install made the folder, and wrote these.
    QStringList gravados = QString::fromUtf8(ler(instalado + "/" + lumora::listaDoQueFoiGravado))
                               .split(u'\n', Qt::SkipEmptyParts);
    // The install folder did not exist before, so the list's first line records that setup created
    // it. listaDoQueFoiGravado shows "existia" for a folder that did exist.
    QCOMPARE(gravados.takeFirst(), pastaCriadaPeloSetup);
    // Last, the package's digest; each file's size and digest after its name.
    QCOMPARE(gravados.takeLast(), ":pacote:" + sha256(ler(pacote)));
    QStringList esperados;
    for (const QString& l : arvore(ref)) {
        // Each arvore line reads "name = base64 data". Folder names end in "/" and become "\"
        // here. Folders get only their name line, with no digest.
        const QString nome = QString(l.section(QStringLiteral(" = "), 0, 0)).replace(u'/', u'\\');
        esperados << nome;
        if (nome.endsWith(u'\\')) continue;
        const QByteArray dados =
            QByteArray::fromBase64(l.section(QStringLiteral(" = "), 1).toLatin1());
        // A file's line is ":sha256:<hex>:<size>:<name>". The check below requires the bare name
        // line to come before this line.
        esperados << ":sha256:" + sha256(dados) + ":" + QString::number(dados.size()) + ":" + nome;
        QVERIFY(gravados.indexOf(nome) < gravados.indexOf(esperados.last()));
    }
    // Apart from the first line, the last line and each name-before-digest pair, the order is
    // free, so both sides are sorted before comparing.
    gravados.sort();
    esperados.sort();
    QCOMPARE(gravados, esperados);
#ifndef Q_OS_WIN
    // The archive's execute bit survives where the system has one: the client must start.
    QVERIFY(QFileInfo(instalado + QStringLiteral("/lumora_app.exe")).permission(QFile::ExeOwner));
    QVERIFY(!QFileInfo(instalado + QStringLiteral("/vazio.dll")).permission(QFile::ExeOwner));
#endif

    // Progress: read counts grow, the last event is the end with everything counted.
    QVERIFY(r.eventos.size() >= 2);
    const qint64 tamanho = QFileInfo(pacote).size();
    const Progresso& ultimo = r.eventos.last();
    QVERIFY(ultimo.concluido);
    QCOMPARE(ultimo.feitos, tamanho);
    QCOMPARE(ultimo.total, tamanho);
    QCOMPARE(ultimo.arquivosGravados, 5);
    // 1,500,000 binary + 51,000 JSON + 10 ("nome longo") + 7 ("acentos") = 1,551,017 bytes across
    // the five non-empty and empty files.
    QCOMPARE(ultimo.bytesGravados, 1500000 + 17 * 3000 + 10 + 7);
    QCOMPARE(ultimo.etapa, std::nullopt);
    const Progresso& primeiro = r.eventos.first();
    QVERIFY(!primeiro.concluido);
    QVERIFY(primeiro.feitos > 0 && primeiro.feitos <= tamanho);
    QCOMPARE(primeiro.total, tamanho);
    QVERIFY(primeiro.etapa.has_value());
    // etapa carries the entry name without tar's "./" prefix.
    QVERIFY(!primeiro.etapa->startsWith(QLatin1String("./")));
    for (qsizetype i = 1; i < r.eventos.size(); ++i)
        QVERIFY(r.eventos[i].feitos >= r.eventos[i - 1].feitos);
}

// Into a folder the player already had: the list says so and names only what the install
// wrote. A re-install replaces the old install's files, keeps the earlier list's first line
// and the player's file.
void TstDesempacote::listaDoQueFoiGravado() {
    QTemporaryDir d;
    const QString pasta = d.path() + QStringLiteral("/lumora");
    // The player's own file is there before the install. Because the install never wrote it, it
    // must never enter the list.
    gravar(pasta + QStringLiteral("/do jogador.txt"), "meu");
    const QString pacote = d.path() + QStringLiteral("/p.tar.gz");
    gravar(pacote, gzip(entrada("bin/a.dll", "a") + entrada("lumora_app.exe", "x") + fimDoTar()));
    QVERIFY(!coletar(desempacotarPacote(pasta, pacote)).falha);
    const QString lista = pasta + "/" + lumora::listaDoQueFoiGravado;
    // The folder existed, so the first line is "existia". Each folder line ends with a backslash,
    // and each file's name is followed by its digest line.
    QCOMPARE(ler(lista), "existia\nbin\\\nbin\\a.dll\n" + linhaDoArquivo("bin\\a.dll", "a") +
                             "lumora_app.exe\n" + linhaDoArquivo("lumora_app.exe", "x") +
                             ":pacote:" + sha256(ler(pacote)).toLatin1() + "\n");

    gravar(pacote, gzip(entrada("lib/b.dll", "b") + entrada("lumora_app.exe", "y") + fimDoTar()));
    // This stands in for a list from an earlier setup that created the folder and wrote velho.dll
    // and bin\a.dll. The re-install must keep its "criada" line.
    gravar(lista, "criada\nvelho.dll\nbin\\\nbin\\a.dll\nlumora_app.exe\n");
    gravar(pasta + QStringLiteral("/velho.dll"), "v");
    QVERIFY(!coletar(desempacotarPacote(pasta, pacote)).falha);
    QCOMPARE(ler(lista), "criada\nlib\\\nlib\\b.dll\n" + linhaDoArquivo("lib\\b.dll", "b") +
                             "lumora_app.exe\n" + linhaDoArquivo("lumora_app.exe", "y") +
                             ":pacote:" + sha256(ler(pacote)).toLatin1() + "\n");
    // velho.dll and bin/ were named by the old list and are absent from the new package, so they
    // are removed. The player's file, never listed, stays.
    QCOMPARE(arvore(pasta),
             QStringList({"desinstalar.lista = " + QString::fromLatin1(ler(lista).toBase64()),
                          "do jogador.txt = bWV1", "lib/",
                          "lib/b.dll = Yg==", "lumora_app.exe = eQ=="}));
}

// A package that unpacks to more than its limit (a gzip bomb) stops as a corrupt one.
void TstDesempacote::limiteDoQueSeGrava() {
    QTemporaryDir d;
    const QString pacote = d.path() + QStringLiteral("/p.tar.gz");
    // 8 << 20 is 8,388,608 zero bytes, far beyond the 100,000-byte limit passed as the first
    // option, yet they compress to very little.
    gravar(pacote, gzip(entrada("a.bin", QByteArray(1000, 'a')) +
                        entrada("bomba.bin", QByteArray(8 << 20, 0)) + fimDoTar()));
    const auto r = coletar(desempacotarPacote(d.path() + "/i", pacote, {100000, {}}));
    QVERIFY(r.falha);
    QCOMPARE(r.falha->texto, corrompido.arg("maior do que o publicado"));
    // Nothing of it stays: not the folder the install would have made, nor its work folder.
    QCOMPARE(QDir(d.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({"p.tar.gz"}));
}

// Progress comes at most every 50 ms of the worker's clock, the first at once.
void TstDesempacote::progressoACada50ms() {
    QTemporaryDir d;
    const QString pacote = d.path() + QStringLiteral("/p.tar.gz");
    gravar(pacote, gzip(entrada("zeros.bin", QByteArray(24 << 20, 0)) + fimDoTar()));
    // The counter is shared with the clock lambda that runs on the worker, hence shared_ptr and
    // atomic.
    auto chamadas = std::make_shared<std::atomic<int>>(0);
    // Each look at the clock is 10 ms later: one report for every five blocks decoded.
    const auto r = coletar(desempacotarPacote(
        d.path() + "/i", pacote,
        {std::nullopt, [chamadas] { return std::int64_t{10} * (*chamadas)++; }}));
    QVERIFY(!r.falha);
    const int relatos = static_cast<int>(r.eventos.size()) - 2;  // less the swap and the end
    // 24 MiB of zeros must make the worker read the clock at least 20 times.
    QVERIFY2(*chamadas >= 20, qPrintable(QString::number(*chamadas)));
    QVERIFY(relatos >= 2);
    // At 10 ms per call and one report per 50 ms, 20 calls allow at most (20 + 4) / 5 = 4 reports.
    QVERIFY2(relatos <= (*chamadas + 4) / 5, qPrintable(QString::number(relatos)));
}

// The big file first, then 4,000 small files that compress to almost nothing: the bar keeps
// moving while they are written, by their share of the archive (a third here) rather than by
// their compressed bytes (about 2 %).
void TstDesempacote::pequenosDepoisDoGrande() {
    QTemporaryDir d;
    QByteArray grande;
    quint32 x = 777;
    // 8 MiB of each state's top byte hardly compresses. The 4,000 files of 700 repeated letters
    // compress to almost nothing after it.
    for (int i = 0; i < (8 << 20); ++i) {
        x = x * 1103515245u + 12345u;
        grande.append(static_cast<char>(x >> 24));
    }
    QByteArray tar = entrada("grande.bin", grande);
    for (int i = 0; i < 4000; ++i)
        tar += entrada(QStringLiteral("p/%1.txt").arg(i).toUtf8(),
                       QByteArray(700, static_cast<char>('a' + i % 26)));
    tar += fimDoTar();
    const QString pacote = d.path() + QStringLiteral("/p.tar.gz");
    gravar(pacote, gzip(tar));
    auto chamadas = std::make_shared<std::atomic<int>>(0);
    // Every block decoded reports.
    const auto r = coletar(desempacotarPacote(
        d.path() + "/i", pacote,
        {std::nullopt, [chamadas] { return std::int64_t{1000} * (*chamadas)++; }}));
    QVERIFY2(!r.falha, r.falha ? qPrintable(r.falha->texto) : "");
    double grandeFeito = 0, fim = 0;
    std::int64_t arquivos = 0, feitos = 0;
    for (const Progresso& p : r.eventos) {
        // Only reports made while unpacking count. The loop stops at the swap stage or at the end
        // event.
        if (p.concluido || p.etapa == etapaDaTroca) break;
        const double f = static_cast<double>(p.feitos) / static_cast<double>(p.total);
        // grandeFeito keeps the fraction last seen while at most the big file was written.
        if (p.arquivosGravados <= 1) grandeFeito = f;
        // More files written: the bar moved too.
        if (p.arquivosGravados > arquivos) QVERIFY(p.feitos > feitos || p.feitos == p.total);
        arquivos = p.arquivosGravados;
        feitos = p.feitos;
        fim = f;
    }
    // After the big file, the fraction must rise by more than 0.2. This shows the small files
    // advance the bar by their share of the archive.
    QVERIFY2(fim - grandeFeito > 0.2,
             qPrintable(QStringLiteral("%1 → %2").arg(grandeFeito).arg(fim)));
}

void TstDesempacote::variosMembrosGzip() {
    // gzip decodes concatenated members as one stream; a tar split across two members too.
    QTemporaryDir d;
    const QByteArray tar =
        entrada("a.txt", QByteArray(3000, 'a')) + entrada("b.txt", "b") + fimDoTar();
    const QString pacote = d.path() + QStringLiteral("/p.tar.gz");
    // The split falls at byte 1000, inside a.txt's data. The second gzip member therefore starts
    // mid-entry.
    gravar(pacote, gzip(tar.left(1000)) + gzip(tar.mid(1000)));
    const auto r = coletar(desempacotarPacote(d.path() + QStringLiteral("/i"), pacote));
    QVERIFY2(!r.falha, r.falha ? qPrintable(r.falha->texto) : "");
    // Only a.txt and b.txt are compared; the uninstall list the install adds is filtered out.
    QCOMPARE(arvore(d.path() + QStringLiteral("/i")).filter(QRegularExpression("^[ab]\\.txt")),
             QStringList({"a.txt = " + QString::fromLatin1(QByteArray(3000, 'a').toBase64()),
                          "b.txt = Yg=="}));
}

void TstDesempacote::pacotesRuins_data() {
    QTest::addColumn<QByteArray>("pacote");
    QTest::addColumn<QString>("motivo");

    // a.txt takes a 512-byte header plus 100,000 bytes padded to 100,352, then the end blocks.
    const QByteArray tar = entrada("a.txt", QByteArray(100000, 'a')) + fimDoTar();
    const QByteArray gz = gzip(tar);
    QTest::newRow("vazio") << QByteArray() << "terminou antes do fim";
    QTest::newRow("não é gzip") << QByteArray("PK\x03\x04 isto é um zip")
                                << "não é um arquivo gzip";
    QTest::newRow("tar puro") << tar << "não é um arquivo gzip";
    QTest::newRow("gzip cortado") << gz.left(gz.size() / 2) << "terminou antes do fim";
    // The last eight bytes are the gzip trailer, CRC-32 then size, so without them the stream ends
    // early.
    QTest::newRow("gzip sem o trailer") << gz.left(gz.size() - 8) << "terminou antes do fim";
    QByteArray crc = gz;
    // Byte size − 6 lies within the trailer's CRC-32. XOR with 0x55 changes it, so decoding
    // completes and the checksum fails.
    crc[crc.size() - 6] = static_cast<char>(crc[crc.size() - 6] ^ 0x55);
    QTest::newRow("crc errado") << crc << "soma de verificação do gzip não confere";
    // A whole gzip stream around a tar cut at 5000 bytes: gzip is valid, but the tar stops inside
    // a.txt.
    QTest::newRow("tar cortado em gzip inteiro") << gzip(tar.left(5000)) << "terminou antes do fim";
    QTest::newRow("cabeçalho pela metade")
        << gzip(tar.left(512 + 100000 + 96 + 100)) << "terminou antes do fim";
    // 512 + 100,352 bytes hold a.txt complete, but there is no end block. The worker reports the
    // tar ending early instead of accepting it.
    QTest::newRow("sem bloco de fim") << gzip(tar.left(512 + 100352)) << "terminou antes do fim";
    // The reason repeats the entry name, which climbs two levels above the install folder.
    QTest::newRow("travessia") << gzip(entrada("../../fora.txt", "x") + fimDoTar())
                               << "caminho fora do destino: ../../fora.txt";
    // The header's checksum field holds "0000000", which cannot match the header's bytes.
    QTest::newRow("soma errada") << gzip(cabecalho("a", 0, '0', {}, QByteArray("0000000")) +
                                         fimDoTar())
                                 << "cabeçalho com soma errada";
}

void TstDesempacote::pacotesRuins() {
    QFETCH(QByteArray, pacote);
    QFETCH(QString, motivo);
    QTemporaryDir d;
    const QString caminho = d.path() + QStringLiteral("/p.tar.gz");
    gravar(caminho, pacote);
    // The folder sits two levels down and does not exist yet. Anything the worker leaves behind
    // must stay under a/.
    const QString pasta = d.path() + QStringLiteral("/a/b/instalado");
    const auto r = coletar(desempacotarPacote(pasta, caminho));
    QVERIFY(r.falha);
    QVERIFY(r.falha->daInstalacao);
    QCOMPARE(r.falha->texto, corrompido.arg(motivo));
    QVERIFY(r.terminou);
    for (const auto& e : r.eventos) QVERIFY(!e.concluido);
    // Nothing outside the install folder.
    const QStringList fora = arvore(d.path()).filter(QRegularExpression("^(?!a/)"));
    QCOMPARE(fora, QStringList({"p.tar.gz = " + QString::fromLatin1(pacote.toBase64())}));
}

void TstDesempacote::pacoteInexistente() {
    QTemporaryDir d;
    const QString pacote = d.path() + QStringLiteral("/nao-existe.tar.gz");
    const auto r = coletar(desempacotarPacote(d.path() + QStringLiteral("/i"), pacote));
    QVERIFY(r.falha);
    // A read failure, in Portuguese: never "Não consegui gravar …: No such file or directory".
    QCOMPARE(r.falha->texto, QStringLiteral("Não consegui ler o pacote ") + pacote +
                                 QStringLiteral(": não encontrado."));
    // A failed read must not leave the install folder created.
    QVERIFY(!QFileInfo::exists(d.path() + QStringLiteral("/i")));
}

void TstDesempacote::pastaSemPermissao() {
    QTemporaryDir d;
    const QString pacote = empacotar(fonte_, d.path() + QStringLiteral("/p.tar.gz"), "pax");
    const QString pai = d.path() + QStringLiteral("/trancada");
    QDir().mkpath(pai);
    Imutavel trava(pai);
    // chattr needs privileges and filesystem support. Without them the test is skipped, not
    // failed.
    if (!trava.ok) QSKIP("chattr +i indisponível aqui");
    const QString pasta = pai + QStringLiteral("/lumora");
    const auto r = coletar(desempacotarPacote(pasta, pacote));
    QVERIFY(r.falha);
    QCOMPARE(r.falha->texto, QStringLiteral("Sem permissão para gravar em ") + pasta +
                                 QStringLiteral(". Escolha outra pasta."));
}

void TstDesempacote::discoCheio() {
    QTemporaryDir d;
    const QString pacote = empacotar(fonte_, d.path() + QStringLiteral("/p.tar.gz"), "pax");
    const QString disco = d.path() + QStringLiteral("/pequeno");
    const QString pasta = disco + QStringLiteral("/lumora");
    QDir().mkpath(disco);
    // 64 KiB cannot hold the 1.5 MB client executable, so the writes run out of space.
    Montagem m(disco, "size=64k");
    if (!m.ok) QSKIP("não consegui montar um tmpfs");
    const auto r = coletar(desempacotarPacote(pasta, pacote));
    QVERIFY(r.falha);
    QCOMPARE(r.falha->texto,
             QStringLiteral("Faltou espaço em disco para instalar em ") + pasta + u'.');
}

void TstDesempacote::arquivoEmUso() {
    // A running program's executable cannot be written (ETXTBSY on Linux), but the swap never
    // writes into the install: the running copy keeps its old file and the folder gets the new.
    QTemporaryDir d;
    const QString pasta = d.path() + QStringLiteral("/lumora");
    const QString exe = pasta + QStringLiteral("/lumora_app.exe");
    QDir().mkpath(pasta);
    // /bin/sleep copied under the client's name and left running for 30 s keeps the installed
    // executable busy during the install.
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), exe));
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    QProcess cliente;
    cliente.start(exe, {QStringLiteral("30")});
    QVERIFY(cliente.waitForStarted());
    const QString pacote = empacotar(fonte_, d.path() + QStringLiteral("/p.tar.gz"), "gnu");
    const auto r = coletar(desempacotarPacote(pasta, pacote));
    // The running copy survives the install, yet the path now holds the package's executable.
    QCOMPARE(cliente.state(), QProcess::Running);
    cliente.kill();
    cliente.waitForFinished();
    QVERIFY2(!r.falha, r.falha ? qPrintable(r.falha->texto) : "");
    QCOMPARE(ler(exe), ler(fonte_ + QStringLiteral("/lumora_app.exe")));
}

void TstDesempacote::cancelar() {
    // The package is a pipe: the test writes a third of it, cancels on the first event and
    // only then writes the rest.
    QTemporaryDir d;
    QByteArray tar;
    for (int i = 0; i < 40; ++i)
        tar += entrada(QByteArray("f") + QByteArray::number(i),
                       QByteArray(1 << 20, char('a' + i % 26)));
    tar += fimDoTar();
    const QByteArray gz = gzip(tar);
    // Forty 1 MiB runs of one letter must compress below 60,000 bytes.
    QVERIFY(gz.size() < 60000);
    const QString pacote = d.path() + QStringLiteral("/p.tar.gz");
    QCOMPARE(::mkfifo(QFile::encodeName(pacote).constData(), 0600), 0);
    // Opened read-write, so open does not wait for a reader, and the pipe keeps a writer until
    // close. Reads then block instead of seeing an early end.
    const int tubo = ::open(QFile::encodeName(pacote).constData(), O_RDWR);
    QVERIFY(tubo >= 0);
    const qsizetype primeiraParte = gz.size() / 3;
    QCOMPARE(::write(tubo, gz.constData(), static_cast<size_t>(primeiraParte)), primeiraParte);

    QList<Progresso> eventos;
    bool acabou = false;
    QEventLoop laco;
    // Declared before ouvir so the progress callback can cancel through the same subscription it
    // belongs to.
    Assinatura a;
    a = desempacotarPacote(d.path() + QStringLiteral("/i"), pacote)
            .ouvir(
                [&](const Progresso& p) {
                    eventos.push_back(p);
                    a.cancelar();
                    laco.quit();
                },
                [&](const Falha&) { acabou = true; }, [&] { acabou = true; });
    // A guard, so a worker that never reports cannot hang the test forever.
    QTimer::singleShot(30000, &laco, &QEventLoop::quit);
    laco.exec();
    QCOMPARE(eventos.size(), 1);
    // The rest, after the cancel: a worker that missed it would now write every file. The
    // whole package fits in the pipe's buffer, so this write cannot block.
    const qsizetype resto = gz.size() - primeiraParte;
    QCOMPARE(::write(tubo, gz.constData() + primeiraParte, static_cast<size_t>(resto)), resto);
    ::close(tubo);
    // Waits for the worker to stop, then delivers queued events. A late progress, failure or end
    // callback would show up in the checks below.
    QVERIFY(esperarTrabalhos(30000));
    QCoreApplication::processEvents();
    QCOMPARE(eventos.size(), 1);
    // After a cancel, neither the failure callback nor the end callback may run.
    QVERIFY(!acabou);
    // The folder this install would have made, and its work folder, are gone.
    QCOMPARE(QDir(d.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList({"p.tar.gz"}));
}

void TstDesempacote::descrever_data() {
    // The type column chooses which exception descrever receives.
    QTest::addColumn<int>(
        "tipo");  // 0 file error, 1 without OS code, 2 format, 3 sentence, 4 read, 5 other
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<QString>("esperado");

    const QString f = QStringLiteral("/pasta/lumora");
    QTest::newRow("EACCES") << 0 << EACCES << "/x"
                            << "Sem permissão para gravar em " + f + ". Escolha outra pasta.";
    QTest::newRow("EPERM") << 0 << EPERM << "/x"
                           << "Sem permissão para gravar em " + f + ". Escolha outra pasta.";
    QTest::newRow("ETXTBSY") << 0 << ETXTBSY << "/x"
                             << "Um arquivo do lumora está em uso. Feche o lumora e tente de novo.";
    QTest::newRow("ENOSPC") << 0 << ENOSPC << "/x"
                            << "Faltou espaço em disco para instalar em " + f + ".";
    QTest::newRow("EDQUOT") << 0 << EDQUOT << "/x"
                            << "Faltou espaço em disco para instalar em " + f + ".";
    QTest::newRow("EROFS") << 0 << EROFS << "/x"
                           << "Sem permissão para gravar em " + f + ". Escolha outra pasta.";
    QTest::newRow("EBUSY") << 0 << EBUSY << "/x"
                           << "Um arquivo do lumora está em uso. Feche o lumora e tente de novo.";
    QTest::newRow("EIO (5 em POSIX não é acesso negado)")
        << 0 << EIO << "/x"
        << "Não consegui gravar /x: erro de leitura ou gravação no dispositivo";
    // With an empty path, the message names the install folder given to descrever.
    QTest::newRow("outro sem caminho") << 0 << ENAMETOOLONG << ""
                                       << "Não consegui gravar " + f + ": o caminho é longo demais";
    QTest::newRow("código sem palavras nossas")
        << 0 << EPROTO << "/x" << QString("Não consegui gravar /x: erro %1 do sistema").arg(EPROTO);
    QTest::newRow("leitura negada não é gravação")
        << 4 << EACCES << "/p.tar.gz"
        << "Não consegui ler o pacote /p.tar.gz: acesso negado.";
    QTest::newRow("leitura com erro do disco")
        << 4 << EIO << "/p.tar.gz"
        << "Não consegui ler o pacote /p.tar.gz: erro de leitura ou gravação no dispositivo.";
    QTest::newRow("sem código") << 1 << 0 << "/y"
                                << "Não consegui gravar /y: sem motivo";
    QTest::newRow("formato") << 2 << 0 << "" << corrompido.arg("cabeçalho com soma errada");
    QTest::newRow("outro") << 3 << 0 << ""
                           << "qualquer texto";
    // Never the library's English ("std::bad_alloc").
    QTest::newRow("inesperado") << 5 << 0 << ""
                                << "A instalação parou por um erro inesperado: faltou memória.";
}

void TstDesempacote::descrever() {
    QFETCH(int, tipo);
    QFETCH(int, codigo);
    QFETCH(QString, caminho);
    QFETCH(QString, esperado);
    // FraseDeFalha is the default and stays for type 3. Its own text is the whole message.
    std::exception_ptr falha =
        std::make_exception_ptr(FraseDeFalha(QStringLiteral("qualquer texto")));
    // The system error is built for every row, but only types 0 and 4 use it.
    const lumora::Resultado r{caminho, erroDoSistema({codigo, std::generic_category()})};
    if (tipo == 0) falha = std::make_exception_ptr(ErroDeArquivo(r));
    if (tipo == 1)
        falha = std::make_exception_ptr(ErroDeArquivo(caminho, {}, QStringLiteral("sem motivo")));
    if (tipo == 2)
        falha = std::make_exception_ptr(ErroDeFormato(QStringLiteral("cabeçalho com soma errada")));
    if (tipo == 4) falha = std::make_exception_ptr(ErroDeArquivo::naLeitura(r));
    // A bad_alloc must come out as the Portuguese sentence, never as the library's text.
    if (tipo == 5) falha = std::make_exception_ptr(std::bad_alloc());
    QCOMPARE(detail::descrever(falha, QStringLiteral("/pasta/lumora")), esperado);
}

// Failures made by the file layer's seam, without root: the unpack words each cause and
// leaves no file it claims as whole.
void TstDesempacote::falhasEnsaiadas_data() {
    QTest::addColumn<bool>("escrita");
    QTest::addColumn<int>("causa");
    QTest::addColumn<int>("pular");
    // pular counts matching operations let through before the failure. 0 fails the very first one.
    QTest::addColumn<QString>("esperado");  // %1 the install folder, %2 the package

    const QString negado = QStringLiteral("Sem permissão para gravar em %1. Escolha outra pasta.");
    const QString cheio = QStringLiteral("Faltou espaço em disco para instalar em %1.");
    const QString emUso =
        QStringLiteral("Um arquivo do lumora está em uso. Feche o lumora e tente de novo.");
    QTest::newRow("pasta de destino negada") << true << int(Causa::AcessoNegado) << 0 << negado;
    QTest::newRow("disco cheio no meio") << true << int(Causa::DiscoCheio) << 6 << cheio;
    QTest::newRow("arquivo em uso no meio") << true << int(Causa::EmUso) << 3 << emUso;
    QTest::newRow("pacote negado")
        << false << int(Causa::AcessoNegado) << 0
        << QStringLiteral("Não consegui ler o pacote %2: acesso negado.");
    // The first read is the gzip trailer's size, the second the stream's first chunk.
    QTest::newRow("pacote falha no meio da leitura")
        << false << int(Causa::Outra) << 2
        << QStringLiteral(
               "Não consegui ler o pacote %2: erro de leitura ou gravação no dispositivo.");
}

void TstDesempacote::falhasEnsaiadas() {
    QFETCH(bool, escrita);
    QFETCH(int, causa);
    QFETCH(int, pular);
    QFETCH(QString, esperado);
    QTemporaryDir d;
    const QString pacote = empacotar(fonte_, d.path() + QStringLiteral("/p.tar.gz"), "pax");
    const QString pasta = d.path() + QStringLiteral("/lumora");
    ensaio::falharAProxima(escrita ? Operacao::Escrita : Operacao::Leitura,
                           static_cast<Causa>(causa), pular);
    const auto r = coletar(desempacotarPacote(pasta, pacote));
    // The armed failure is cleared before any check that could return early, so no later test
    // inherits it.
    ensaio::limparFalhas();
    QVERIFY(r.falha);
    QCOMPARE(
        r.falha->texto,
        QString(esperado).replace(QLatin1String("%1"), pasta).replace(QLatin1String("%2"), pacote));
    for (const auto& e : r.eventos) QVERIFY(!e.concluido);
}

void TstDesempacote::necessario() {
    QTemporaryDir d;
    const QString curto = d.path() + QStringLiteral("/curto");
    // A 17-byte file, a missing path and a folder all give no size.
    gravar(curto, QByteArray(17, '\x1f'));
    QCOMPARE(necessarioDoPacote(curto), std::nullopt);
    QCOMPARE(necessarioDoPacote(d.path() + QStringLiteral("/nada")), std::nullopt);
    QCOMPARE(necessarioDoPacote(d.path()), std::nullopt);  // a folder

    const QString pacote = empacotar(fonte_, d.path() + QStringLiteral("/p.tar.gz"), "pax");
    // gzip -dc gives the real tar size. lerNecessario must report exactly that size, formatted, as
    // its only event.
    const qint64 tamanhoDoTar =
        rodar(QStringLiteral("gzip"), {QStringLiteral("-dc"), pacote}).size();
    const auto r = coletar(lerNecessario(pacote));
    QVERIFY(r.terminou);
    QCOMPARE(r.eventos, QList<std::optional<QString>>({formatarBytes(tamanhoDoTar)}));

    // 386508800 bytes modulo 2^32 in the trailer read as 369 MB.
    const QString falso = d.path() + QStringLiteral("/falso");
    // The last four bytes are read as the gzip size field, little-endian. 386,508,800 / 1,048,576
    // = 368.6, shown as "369 MB".
    gravar(falso, QByteArray(20, '\0') + QByteArray("\x00\xa8\x09\x17", 4));
    QCOMPARE(necessarioDoPacote(falso), std::optional<QString>("369 MB"));
}

QTEST_GUILESS_MAIN(TstDesempacote)
#include "tst_desempacote.moc"
