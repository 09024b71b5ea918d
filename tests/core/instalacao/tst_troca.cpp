// Installing over an install: the folder holds the whole old install or the whole new one after
// a failure, a cancel, a held file or a kill at any point, and the player's files stay.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <stop_token>

#include <sys/stat.h>

#include "apoio/pacotes.h"
#include "core/base/arquivo.h"
#include "core/instalacao/em_uso.h"
#include "core/instalacao/instalacao.h"
#include "core/instalacao/troca.h"

using namespace lumora;
using namespace teste;

namespace {

const QString lista = lumora::listaDoQueFoiGravado;

QByteArray pacoteVelho() {
    return gzip(entrada("lumora_app.exe", "velho") + entrada("bin/a.dll", "a") +
                entrada("data/x/y.txt", "y") + entrada("data/comum.txt", "c1") + fimDoTar());
}

// Enough entries that the kill loop has points all along the unpack.
QByteArray pacoteNovo() {
    QByteArray tar = entrada("lumora_app.exe", "novo") + entrada("lib/b.dll", "b") +
                     entrada("data/comum.txt", "c2");
    for (int i = 0; i < 12; ++i)
        tar += entrada("data/novo/z" + QByteArray::number(i) + ".txt", QByteArray::number(i));
    return gzip(tar + fimDoTar());
}

// The player's own files: beside the install, in a folder of the install that the new
// package keeps, and in one that it drops.
void porArquivosDoJogador(const QString& pasta) {
    gravar(pasta + "/meu.txt", "meu");
    gravar(pasta + "/saves/s1.dat", "s1");
    gravar(pasta + "/data/do jogador.txt", "dj");
    gravar(pasta + "/data/x/nota.txt", "nota");
}

QStringList doJogador() {
    return {"data/",
            "data/do jogador.txt = ZGo=",
            "data/x/",
            "data/x/nota.txt = bm90YQ==",
            "meu.txt = bWV1",
            "saves/",
            "saves/s1.dat = czE="};
}

// The tree without the install record.
QStringList semRegistro(const QString& pasta) {
    QStringList a = arvore(pasta);
    a.removeIf([](const QString& l) { return l.startsWith(lista + " = "); });
    return a;
}

QStringList unir(QStringList a, const QStringList& b) {
    for (const QString& l : b)
        if (!a.contains(l)) a.push_back(l);
    a.sort();
    return a;
}

QStringList arvoreVelha() {
    return unir(doJogador(), {"bin/", "bin/a.dll = YQ==", "data/comum.txt = YzE=",
                              "data/x/y.txt = eQ==", "lumora_app.exe = dmVsaG8="});
}

QStringList arvoreNova() {
    QStringList a{"lumora_app.exe = bm92bw==", "lib/",      "lib/b.dll = Yg==", "data/",
                  "data/comum.txt = YzI=",     "data/novo/"};
    for (int i = 0; i < 12; ++i)
        a << "data/novo/z" + QString::number(i) +
                 ".txt = " + QString::fromLatin1(QByteArray::number(i).toBase64());
    a.sort();
    return a;
}

// What the uninstall script does: a killed run's work folder goes, once the player's entries
// its plan names are back in the folder; then, by the record, the whole folder when the
// install made it, otherwise the files it lists, then its folders that are left empty.
void desinstalarPeloRegistro(const QString& pasta) {
    const QString trabalho = detail::pastaDeTrabalho(pasta);
    QStringList levados = detail::lerRegistro(trabalho + "/troca").mid(1);
    std::reverse(levados.begin(), levados.end());
    for (QString e : levados) {
        e.replace(u'\\', u'/');
        const QString de = trabalho + "/arvore/" + e;
        const QString para = pasta + "/" + e;
        if (QFileInfo::exists(de) && !QFileInfo::exists(para)) {
            QDir().mkpath(QFileInfo(para).path());
            QVERIFY(QDir().rename(de, para));
        }
    }
    QDir(trabalho).removeRecursively();
    const QStringList linhas = detail::lerRegistro(pasta + "/" + lista);
    QVERIFY(!linhas.isEmpty());
    if (linhas.front() == pastaCriadaPeloSetup) {
        QDir(pasta).removeRecursively();
        return;
    }
    QStringList pastas;
    for (QString e : linhas.mid(1)) {
        if (e.contains(u':')) continue;  // digests, as the script skips them
        e.replace(u'\\', u'/');
        if (e.endsWith(u'/'))
            pastas << pasta + "/" + e;
        else
            QFile::remove(pasta + "/" + e);
    }
    QFile::remove(pasta + "/" + lista);
    std::sort(pastas.begin(), pastas.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& p : pastas) QDir().rmdir(p);
}

// A copy of a small tree of plain files and folders.
void copiar(const QString& de, const QString& para) {
    QDir().mkpath(para);
    const QFileInfoList filhos =
        QDir(de).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& f : filhos) {
        if (f.isDir())
            copiar(f.filePath(), para + "/" + f.fileName());
        else
            QFile::copy(f.filePath(), para + "/" + f.fileName());
    }
}

QString inspect() {
    return qEnvironmentVariable("LUMORA_BIN") + QStringLiteral("/lumora-inspect");
}

// One run of the real unpack in its own process; true when it was killed at the point asked.
bool rodarMorrendo(const QString& pacote, const QString& pasta, const QString& ponto) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!ponto.isEmpty()) env.insert(QStringLiteral("LUMORA_ENSAIO_MORRER"), ponto);
    p.setProcessEnvironment(env);
    p.start(inspect(), {QStringLiteral("unpack"), pacote, pasta});
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        qWarning("lumora-inspect não terminou");
        return false;
    }
    if (p.exitStatus() == QProcess::CrashExit) return true;
    if (p.exitCode() != 0) qWarning("%s", p.readAllStandardError().constData());
    return false;
}

// Each file's inode: a file written again (renamed in) gets a new one.
QHash<QString, quint64> inodes(const QString& raiz) {
    QHash<QString, quint64> r;
    QDirIterator it(raiz, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString c = it.next();
        struct stat st;
        if (::stat(QFile::encodeName(c).constData(), &st) == 0)
            r.insert(c.mid(raiz.size() + 1), static_cast<quint64>(st.st_ino));
    }
    return r;
}

}  // namespace

class TstTroca : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void jogadorMantemSeusArquivos();
    void desinstalarDepoisDeMorto_data();
    void desinstalarDepoisDeMorto();
    void clientSegurandoArquivo();
    void falhaEmQualquerPasso();
    void canceladaNaTroca();
    void pastaQueEhArquivo();
    void linkNaPasta_data();
    void linkNaPasta();
    void mortoEmQualquerPonto_data();
    void mortoEmQualquerPonto();
    void reparo_data();
    void reparo();
    void reparoDeRegistroAntigo();
    void reparoDePastaVazia();
    void reparoComClientSegurando();
    void mortoNoReparo();

private:
    // The new package installed over the player's files in d/lumora.
    void montarNova();
    // Deletes `apagados` and writes "mudado" (or what follows a '=') over `mudados`, below the
    // install folder.
    void estragar(const QStringList& apagados, const QStringList& mudados);
    // An old install with the player's files in d/lumora; the packages in d.
    void montarVelha();
    std::unique_ptr<QTemporaryDir> d_;
    QString pasta_, velho_, novo_;
};

void TstTroca::init() {
    d_ = std::make_unique<QTemporaryDir>();
    QVERIFY(d_->isValid());
    pasta_ = d_->path() + "/lumora";
    velho_ = d_->path() + "/velho.tar.gz";
    novo_ = d_->path() + "/novo.tar.gz";
    gravar(velho_, pacoteVelho());
    gravar(novo_, pacoteNovo());
}

void TstTroca::cleanup() {
    ensaio::limparFalhas();
    ensaio::soltarTudo();
}

void TstTroca::montarNova() {
    porArquivosDoJogador(pasta_);
    const auto r = coletar(desempacotarPacote(pasta_, novo_));
    QVERIFY2(!r.falha, r.falha ? qPrintable(r.falha->texto) : "");
    QCOMPARE(semRegistro(pasta_), unir(doJogador(), arvoreNova()));
}

void TstTroca::estragar(const QStringList& apagados, const QStringList& mudados) {
    for (const QString& a : apagados) {
        const QString c = pasta_ + "/" + a;
        QVERIFY(QFileInfo(c).isDir() ? QDir(c).removeRecursively() : QFile::remove(c));
    }
    for (const QString& m : mudados)
        gravar(pasta_ + "/" + m.section(u'=', 0, 0),
               m.contains(u'=') ? m.section(u'=', 1).toUtf8() : QByteArray("mudado"));
}

void TstTroca::montarVelha() {
    porArquivosDoJogador(pasta_);
    const auto r = coletar(desempacotarPacote(pasta_, velho_));
    QVERIFY2(!r.falha, r.falha ? qPrintable(r.falha->texto) : "");
    QCOMPARE(semRegistro(pasta_), arvoreVelha());
}

// Install, re-install with another package, uninstall: the player's files go through all
// three untouched; the old install's files and emptied folders go.
void TstTroca::jogadorMantemSeusArquivos() {
    montarVelha();
    QCOMPARE(detail::lerRegistro(pasta_ + "/" + lista).value(0), pastaQueJaExistia);
    // The same package again is a repair with nothing to do.
    const auto mesmo = coletar(desempacotarPacote(pasta_, velho_));
    QVERIFY2(!mesmo.falha, mesmo.falha ? qPrintable(mesmo.falha->texto) : "");
    QCOMPARE(mesmo.eventos.last().etapa, std::optional<QString>(textoDoReparo(0)));
    QCOMPARE(semRegistro(pasta_), arvoreVelha());
    const auto r = coletar(desempacotarPacote(pasta_, novo_));
    QVERIFY2(!r.falha, r.falha ? qPrintable(r.falha->texto) : "");
    QCOMPARE(semRegistro(pasta_), unir(doJogador(), arvoreNova()));
    QCOMPARE(detail::lerRegistro(pasta_ + "/" + lista).value(0), pastaQueJaExistia);
    QVERIFY(!QFileInfo::exists(detail::pastaDeTrabalho(pasta_)));
    desinstalarPeloRegistro(pasta_);
    QCOMPARE(arvore(pasta_), doJogador());
}

// A run killed halfway through carrying the player's entries into the new tree, then an
// uninstall before any other run: the entries come back, the work folder goes.
void TstTroca::desinstalarDepoisDeMorto_data() {
    QTest::addColumn<QString>("ponto");
    QTest::newRow("no desempacote") << "arquivo:5";
    QTest::newRow("com o plano escrito") << "troca:1";
    QTest::newRow("levando os do jogador") << "troca:3";
    QTest::newRow("com a pasta velha de lado") << "troca:6";
    QTest::newRow("com a nova no lugar") << "troca:7";
}

void TstTroca::desinstalarDepoisDeMorto() {
    QFETCH(QString, ponto);
    QVERIFY2(QFile::exists(inspect()), qPrintable(inspect()));
    montarVelha();
    QVERIFY(rodarMorrendo(novo_, pasta_, ponto));
    QVERIFY(QFileInfo::exists(detail::pastaDeTrabalho(pasta_)));
    if (!QFileInfo::exists(pasta_ + "/lumora_app.exe")) {
        // Between the two renames the script is not where Windows runs it, and its lock
        // (the client in the folder) would stop it anyway: the next run finishes the swap.
        QVERIFY(QFileInfo::exists(detail::pastaDeTrabalho(pasta_) + "/antigo"));
        return;
    }
    desinstalarPeloRegistro(pasta_);
    QVERIFY(!QFileInfo::exists(detail::pastaDeTrabalho(pasta_)));
    QCOMPARE(arvore(pasta_), doJogador());
}

// The running client holds a file: the old install stays whole, and the sentence says so.
// Once the client is closed the same install goes through.
void TstTroca::clientSegurandoArquivo() {
    montarVelha();
    const QString exe = pasta_ + "/lumora_app.exe";
    ensaio::segurar(exe, QStringLiteral("lumora_app.exe"));
    const auto r = coletar(desempacotarPacote(pasta_, novo_));
    QVERIFY(r.falha);
    QVERIFY2(r.falha->texto.startsWith(mensagemDoClientAberto + " (lumora_app.exe)."),
             qPrintable(r.falha->texto));
    QCOMPARE(semRegistro(pasta_), arvoreVelha());
    QVERIFY(!QFileInfo::exists(detail::pastaDeTrabalho(pasta_)));

    QCOMPARE(quemSegura({exe}), QStringList({"lumora_app.exe"}));
    QCOMPARE(fecharQuemSegura({exe}), std::nullopt);
    QVERIFY(quemSegura({exe}).isEmpty());
    const auto r2 = coletar(desempacotarPacote(pasta_, novo_));
    QVERIFY2(!r2.falha, r2.falha ? qPrintable(r2.falha->texto) : "");
    QCOMPARE(semRegistro(pasta_), unir(doJogador(), arvoreNova()));
}

// Every write of the unpack and the swap fails in turn, as a file the system will not let go:
// after each, the folder is the old install, whole, and nothing is left beside. When it is
// the old folder that will not move, the sentence names the folder.
void TstTroca::falhaEmQualquerPasso() {
    montarVelha();
    const QString modelo = d_->path() + "/modelo";
    QVERIFY(QDir().rename(pasta_, modelo));
    int pulos = 0;
    QSet<QString> mensagens;
    for (;; ++pulos) {
        QVERIFY(pulos < 2000);
        QDir(pasta_).removeRecursively();
        copiar(modelo, pasta_);
        ensaio::falharAProxima(Operacao::Escrita, Causa::EmUso, pulos);
        const auto r = coletar(desempacotarPacote(pasta_, novo_));
        ensaio::limparFalhas();
        const QString onde = QStringLiteral("falha depois de %1 gravações").arg(pulos);
        if (!r.falha) {
            QCOMPARE(semRegistro(pasta_), unir(doJogador(), arvoreNova()));
            break;
        }
        QVERIFY2(semRegistro(pasta_) == arvoreVelha(), qPrintable(onde));
        QVERIFY2(!QFileInfo::exists(detail::pastaDeTrabalho(pasta_)), qPrintable(onde));
        mensagens.insert(r.falha->texto);
    }
    QVERIFY2(pulos > 40, qPrintable(QString::number(pulos)));
    QVERIFY(mensagens.contains(
        "Não consegui trocar os arquivos: algum programa está usando a pasta " + pasta_ +
        " (o lumora, ou uma janela aberta nela). Feche-o e toque em \"Tentar de novo\"."));
    QVERIFY(mensagens.contains(
        QStringLiteral("Um arquivo do lumora está em uso. Feche o lumora e tente de novo.")));
}

// A cancel that reaches the swap before the folders are exchanged puts back what was moved.
void TstTroca::canceladaNaTroca() {
    montarVelha();
    const QString trabalho = detail::pastaDeTrabalho(pasta_);
    gravar(trabalho + "/arvore/lumora_app.exe", "novo");
    gravar(trabalho + "/lista", "existia\nlumora_app.exe\n");
    std::stop_source parar;
    parar.request_stop();
    QVERIFY(!detail::trocar(pasta_, parar.get_token()));
    QCOMPARE(semRegistro(pasta_), arvoreVelha());
    QVERIFY(!QFileInfo::exists(trabalho));
}

// A file where the folder should be is the player's: refused, never set aside and removed.
void TstTroca::pastaQueEhArquivo() {
    gravar(pasta_, "do jogador");
    const auto r = coletar(desempacotarPacote(pasta_, novo_));
    QVERIFY(r.falha);
    QVERIFY2(r.falha->texto.startsWith("Não consegui gravar " + pasta_ + ": "),
             qPrintable(r.falha->texto));
    QCOMPARE(ler(pasta_), "do jogador");
    QVERIFY(!QFileInfo::exists(detail::pastaDeTrabalho(pasta_)));
}

// A link where the package puts a folder or a file: refused with both named, nothing written
// through it or left beside the folder.
void TstTroca::linkNaPasta_data() {
    QTest::addColumn<QString>("link");
    QTest::newRow("uma pasta") << "data";
    QTest::newRow("uma pasta dentro") << "data/novo";
    QTest::newRow("o executável") << "lumora_app.exe";
}

void TstTroca::linkNaPasta() {
    QFETCH(QString, link);
    const QString fora = d_->path() + "/fora";
    QDir().mkpath(fora);
    QDir().mkpath(QFileInfo(pasta_ + "/" + link).path());
    QVERIFY(QFile::link(fora, pasta_ + "/" + link));
    const auto r = coletar(desempacotarPacote(pasta_, novo_));
    QVERIFY(r.falha);
    QCOMPARE(r.falha->texto, "A pasta " + pasta_ + " tem um link em " + pasta_ + "/" + link +
                                 ", e o instalador não instala através de links. Apague o link "
                                 "ou escolha outra pasta.");
    QVERIFY(QDir(fora).isEmpty());
    QVERIFY(QFileInfo(pasta_ + "/" + link).isSymLink());
    QVERIFY(!QFileInfo::exists(detail::pastaDeTrabalho(pasta_)));
    QVERIFY(!QFileInfo::exists(pasta_ + "/" + lista));
}

// The files of a tree, less the player's.
QStringList arquivosDoClient(const QStringList& arvore) {
    QStringList a;
    const QStringList jogador = doJogador();
    for (const QString& l : arvore)
        if (l.contains(QLatin1String(" = ")) && !jogador.contains(l)) a << l;
    return a;
}

// kill -9 at every point of the unpack and of the swap, each followed by a run that must end
// with exactly the package's tree. Right after the kill the client's files in the folder are
// the old install's or the new one's (or, between the swap's two renames, the folder is
// absent with the old one aside); each of the player's files is in the folder or in the work
// folder, for the next run to put back.
void TstTroca::mortoEmQualquerPonto_data() {
    QTest::addColumn<bool>("sobreVelha");
    QTest::newRow("sobre uma instalação, com arquivos do jogador") << true;
    QTest::newRow("numa pasta nova") << false;
}

void TstTroca::mortoEmQualquerPonto() {
    QFETCH(bool, sobreVelha);
    QVERIFY2(QFile::exists(inspect()), qPrintable(inspect()));
    const QString modelo = d_->path() + "/modelo";
    if (sobreVelha) {
        montarVelha();
        QVERIFY(QDir().rename(pasta_, modelo));
    }
    const QStringList depois = sobreVelha ? unir(doJogador(), arvoreNova()) : arvoreNova();
    int pontos = 0;
    for (const QString& etapa : {QStringLiteral("arquivo"), QStringLiteral("troca")}) {
        for (int n = 1;; ++n) {
            QVERIFY(n < 200);
            QDir(pasta_).removeRecursively();
            QDir(detail::pastaDeTrabalho(pasta_)).removeRecursively();
            if (sobreVelha) copiar(modelo, pasta_);
            const QString ponto = etapa + u':' + QString::number(n);
            if (!rodarMorrendo(novo_, pasta_, ponto)) {
                QCOMPARE(semRegistro(pasta_), depois);
                break;
            }
            ++pontos;
            const QString trabalho = detail::pastaDeTrabalho(pasta_);
            const QStringList agora = arquivosDoClient(semRegistro(pasta_));
            const bool entre =
                !QFileInfo::exists(pasta_) && QFileInfo::exists(trabalho + "/antigo");
            const QStringList antes = sobreVelha ? arquivosDoClient(arvoreVelha()) : QStringList();
            QVERIFY2(agora == antes || agora == arquivosDoClient(depois) || entre,
                     qPrintable(ponto));
            if (sobreVelha) {
                const QStringList algures =
                    arvore(pasta_) + arvore(trabalho + "/arvore") + arvore(trabalho + "/antigo");
                for (const QString& l : doJogador())
                    QVERIFY2(algures.contains(l), qPrintable(ponto));
            }

            const auto r = coletar(desempacotarPacote(pasta_, novo_));
            QVERIFY2(!r.falha, qPrintable(ponto + ": " + (r.falha ? r.falha->texto : "")));
            QVERIFY2(semRegistro(pasta_) == depois, qPrintable(ponto));
            QVERIFY2(!QFileInfo::exists(detail::pastaDeTrabalho(pasta_)), qPrintable(ponto));
            // A killed run never makes the rerun forget who made the folder.
            QCOMPARE(detail::lerRegistro(pasta_ + "/" + lista).value(0),
                     sobreVelha ? pastaQueJaExistia : pastaCriadaPeloSetup);
        }
    }
    QVERIFY2(pontos >= (sobreVelha ? 20 : 15), qPrintable(QString::number(pontos)));
}

// The same package again: only the deleted or changed files are written (the others keep
// their inode), the record stays as it was, the player's files are not touched, and the
// screen's last event says what was done.
void TstTroca::reparo_data() {
    QTest::addColumn<QStringList>("apagados");
    QTest::addColumn<QStringList>("mudados");
    QTest::addColumn<QString>("legenda");
    QTest::newRow("nada mudou") << QStringList() << QStringList() << "tudo já estava no lugar";
    QTest::newRow("um apagado") << QStringList{"data/novo/z3.txt"} << QStringList()
                                << "1 arquivo reparado";
    QTest::newRow("um mudado, do mesmo tamanho")
        << QStringList() << QStringList{"data/novo/z11.txt=99"} << "1 arquivo reparado";
    QTest::newRow("um apagado e um mudado")
        << QStringList{"lumora_app.exe"} << QStringList{"data/comum.txt"} << "2 arquivos reparados";
    QTest::newRow("uma pasta apagada")
        << QStringList{"lib"} << QStringList() << "1 arquivo reparado";
    QTest::newRow("uma pasta inteira e um arquivo")
        << QStringList{"data/novo", "data/comum.txt"} << QStringList() << "13 arquivos reparados";
}

void TstTroca::reparo() {
    QFETCH(QStringList, apagados);
    QFETCH(QStringList, mudados);
    QFETCH(QString, legenda);
    QStringList mudadosCaminhos = mudados;
    for (QString& m : mudadosCaminhos) m = m.section(u'=', 0, 0);
    montarNova();
    const QByteArray registro = ler(pasta_ + "/" + lista);
    estragar(apagados, mudados);
    if (QTest::currentDataTag() == QLatin1String("um mudado, do mesmo tamanho"))
        QCOMPARE(ler(pasta_ + "/data/novo/z11.txt"), "99");
    const QHash<QString, quint64> antes = inodes(pasta_);

    const auto r = coletar(desempacotarPacote(pasta_, novo_));
    QVERIFY2(!r.falha, r.falha ? qPrintable(r.falha->texto) : "");
    QCOMPARE(semRegistro(pasta_), unir(doJogador(), arvoreNova()));
    QCOMPARE(ler(pasta_ + "/" + lista), registro);
    QVERIFY(!QFileInfo::exists(detail::pastaDeTrabalho(pasta_)));
    const QHash<QString, quint64> depois = inodes(pasta_);
    for (auto i = antes.cbegin(); i != antes.cend(); ++i)
        if (!mudadosCaminhos.contains(i.key()))
            QVERIFY2(depois.value(i.key()) == i.value(), qPrintable(i.key()));
    for (const QString& m : mudadosCaminhos)
        QVERIFY2(depois.value(m) != antes.value(m), qPrintable(m));

    QVERIFY(std::any_of(r.eventos.cbegin(), r.eventos.cend(), [](const Progresso& p) {
        return p.etapa == etapaDaConferencia && !p.concluido;
    }));
    const Progresso& fim = r.eventos.last();
    QVERIFY(fim.concluido);
    QCOMPARE(fim.etapa, std::optional<QString>(legenda));
    QCOMPARE(fim.arquivosGravados, 15);  // the install's, for the size Windows shows
    QCOMPARE(fim.bytesGravados, 4 + 1 + 2 + 10 + 2 * 2);
    for (qsizetype i = 1; i < r.eventos.size(); ++i)
        QVERIFY(r.eventos[i].feitos >= r.eventos[i - 1].feitos);
}

// A record from before the digests, or one whose package is another: the whole install
// again, which leaves a record with the digests.
void TstTroca::reparoDeRegistroAntigo() {
    montarNova();
    QStringList linhas = detail::lerRegistro(pasta_ + "/" + lista);
    linhas.removeIf([](const QString& l) { return l.contains(u':'); });
    gravar(pasta_ + "/" + lista, (linhas.join(u'\n') + u'\n').toUtf8());
    estragar({"lib/b.dll"}, {});
    const auto r = coletar(desempacotarPacote(pasta_, novo_));
    QVERIFY2(!r.falha, r.falha ? qPrintable(r.falha->texto) : "");
    QCOMPARE(r.eventos.last().etapa, std::nullopt);
    QCOMPARE(semRegistro(pasta_), unir(doJogador(), arvoreNova()));
    const auto lido = detail::interpretarRegistro(detail::lerRegistro(pasta_ + "/" + lista));
    QCOMPARE(lido.pacote, sha256(ler(novo_)));
    QCOMPARE(lido.arquivos.size(), 15);

    // The same record, a package that is not the recorded one.
    const QString registro = pasta_ + "/" + lista;
    gravar(registro, ler(registro).replace(sha256(ler(novo_)).toLatin1(), QByteArray(64, 'a')));
    const auto r2 = coletar(desempacotarPacote(pasta_, novo_));
    QVERIFY2(!r2.falha, r2.falha ? qPrintable(r2.falha->texto) : "");
    QCOMPARE(r2.eventos.last().etapa, std::nullopt);
    QCOMPARE(detail::interpretarRegistro(detail::lerRegistro(registro)).pacote, sha256(ler(novo_)));
    for (qsizetype i = 1; i < r2.eventos.size(); ++i)
        QVERIFY(r2.eventos[i].feitos >= r2.eventos[i - 1].feitos);  // the bar never goes back
}

// An empty folder of the package that went missing comes back; no file is written.
void TstTroca::reparoDePastaVazia() {
    const QString pacote = d_->path() + "/vazia.tar.gz";
    gravar(pacote, gzip(entrada("logs/", "", '5') + entrada("lumora_app.exe", "x") + fimDoTar()));
    QVERIFY(!coletar(desempacotarPacote(pasta_, pacote)).falha);
    const QStringList antes = arvore(pasta_);
    QVERIFY(antes.contains("logs/"));
    QVERIFY(QDir().rmdir(pasta_ + "/logs"));
    const auto r = coletar(desempacotarPacote(pasta_, pacote));
    QVERIFY2(!r.falha, r.falha ? qPrintable(r.falha->texto) : "");
    QCOMPARE(r.eventos.last().etapa, std::optional<QString>(textoDoReparo(0)));
    QCOMPARE(arvore(pasta_), antes);
    QVERIFY(!QFileInfo::exists(detail::pastaDeTrabalho(pasta_)));
}

// The client holds the file the repair would replace: nothing is written, and the sentence
// is the one the screen offers to close the client for.
void TstTroca::reparoComClientSegurando() {
    montarNova();
    estragar({"lib/b.dll"}, {"lumora_app.exe"});
    ensaio::segurar(pasta_ + "/lumora_app.exe", QStringLiteral("lumora_app.exe"));
    const auto r = coletar(desempacotarPacote(pasta_, novo_));
    QVERIFY(r.falha);
    QVERIFY2(r.falha->texto.startsWith(mensagemDoClientAberto + " (lumora_app.exe)."),
             qPrintable(r.falha->texto));
    QCOMPARE(ler(pasta_ + "/lumora_app.exe"), "mudado");
    QVERIFY(!QFileInfo::exists(pasta_ + "/lib/b.dll"));
    QVERIFY(!QFileInfo::exists(detail::pastaDeTrabalho(pasta_)));
    ensaio::soltarTudo();
    const auto r2 = coletar(desempacotarPacote(pasta_, novo_));
    QVERIFY2(!r2.falha, r2.falha ? qPrintable(r2.falha->texto) : "");
    QCOMPARE(r2.eventos.last().etapa, std::optional<QString>("2 arquivos reparados"));
    QCOMPARE(semRegistro(pasta_), unir(doJogador(), arvoreNova()));
}

// kill -9 at every point of a repair (each file written, each file moved in): each file is
// then the package's or the damaged one, and the next run finishes the repair.
void TstTroca::mortoNoReparo() {
    QVERIFY2(QFile::exists(inspect()), qPrintable(inspect()));
    montarNova();
    const QStringList apagados{"lib/b.dll", "data/novo/z0.txt"};
    const QStringList mudados{"lumora_app.exe", "data/novo/z7.txt"};
    estragar(apagados, mudados);
    const QString modelo = d_->path() + "/modelo";
    QVERIFY(QDir().rename(pasta_, modelo));
    const QStringList estragada = semRegistro(modelo);
    const QStringList depois = unir(doJogador(), arvoreNova());
    QHash<QString, int> pontos;
    for (const QString& etapa : {QStringLiteral("arquivo"), QStringLiteral("reparo")}) {
        for (int n = 1;; ++n) {
            QVERIFY(n < 50);
            QDir(pasta_).removeRecursively();
            QDir(detail::pastaDeTrabalho(pasta_)).removeRecursively();
            copiar(modelo, pasta_);
            const QString ponto = etapa + u':' + QString::number(n);
            if (!rodarMorrendo(novo_, pasta_, ponto)) {
                QCOMPARE(semRegistro(pasta_), depois);
                break;
            }
            ++pontos[etapa];
            for (const QString& l : semRegistro(pasta_))
                QVERIFY2(depois.contains(l) || estragada.contains(l), qPrintable(ponto + ": " + l));
            const auto r = coletar(desempacotarPacote(pasta_, novo_));
            QVERIFY2(!r.falha, qPrintable(ponto + ": " + (r.falha ? r.falha->texto : "")));
            QVERIFY2(semRegistro(pasta_) == depois, qPrintable(ponto));
            QVERIFY2(!QFileInfo::exists(detail::pastaDeTrabalho(pasta_)), qPrintable(ponto));
        }
    }
    QVERIFY(pontos.value("arquivo") >= 4);  // each file written, and the folders noted
    QCOMPARE(pontos.value("reparo"), 4);    // each file moved in
}

QTEST_GUILESS_MAIN(TstTroca)
#include "tst_troca.moc"
