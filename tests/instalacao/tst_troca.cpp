// Installing over an install: the folder holds the whole old install or the whole new one after
// a failure, a cancel, a held file or a kill at any point, and the player's files stay.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <stop_token>

#include "core/base/arquivo.h"
#include "core/instalacao/em_uso.h"
#include "core/instalacao/instalacao.h"
#include "core/instalacao/troca.h"
#include "pacotes.h"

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

// What the uninstall script does with the record: the whole folder when the install made
// it; otherwise the files it lists, then its folders that are left empty.
void desinstalarPeloRegistro(const QString& pasta) {
    const QStringList linhas = detail::lerRegistro(pasta + "/" + lista);
    QVERIFY(!linhas.isEmpty());
    if (linhas.front() == pastaCriadaPeloSetup) {
        QDir(pasta).removeRecursively();
        return;
    }
    QStringList pastas;
    for (QString e : linhas.mid(1)) {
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

}  // namespace

class TesteTroca : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void jogadorMantemSeusArquivos();
    void clientSegurandoArquivo();
    void falhaEmQualquerPasso();
    void canceladaNaTroca();
    void pastaQueEhArquivo();
    void linkNaPasta_data();
    void linkNaPasta();
    void mortoEmQualquerPonto_data();
    void mortoEmQualquerPonto();

private:
    // An old install with the player's files in d/lumora; the packages in d.
    void montarVelha();
    std::unique_ptr<QTemporaryDir> d_;
    QString pasta_, velho_, novo_;
};

void TesteTroca::init() {
    d_ = std::make_unique<QTemporaryDir>();
    QVERIFY(d_->isValid());
    pasta_ = d_->path() + "/lumora";
    velho_ = d_->path() + "/velho.tar.gz";
    novo_ = d_->path() + "/novo.tar.gz";
    gravar(velho_, pacoteVelho());
    gravar(novo_, pacoteNovo());
}

void TesteTroca::cleanup() {
    ensaio::limparFalhas();
    ensaio::soltarTudo();
}

void TesteTroca::montarVelha() {
    porArquivosDoJogador(pasta_);
    const auto r = coletar(desempacotarPacote(pasta_, velho_));
    QVERIFY2(!r.falha, r.falha ? qPrintable(r.falha->texto) : "");
    QCOMPARE(semRegistro(pasta_), arvoreVelha());
}

// Install, re-install with another package, uninstall: the player's files go through all
// three untouched; the old install's files and emptied folders go.
void TesteTroca::jogadorMantemSeusArquivos() {
    montarVelha();
    QCOMPARE(detail::lerRegistro(pasta_ + "/" + lista).value(0), pastaQueJaExistia);
    const auto r = coletar(desempacotarPacote(pasta_, novo_));
    QVERIFY2(!r.falha, r.falha ? qPrintable(r.falha->texto) : "");
    QCOMPARE(semRegistro(pasta_), unir(doJogador(), arvoreNova()));
    QCOMPARE(detail::lerRegistro(pasta_ + "/" + lista).value(0), pastaQueJaExistia);
    QVERIFY(!QFileInfo::exists(detail::pastaDeTrabalho(pasta_)));
    desinstalarPeloRegistro(pasta_);
    QCOMPARE(arvore(pasta_), doJogador());
}

// The running client holds a file: the old install stays whole, and the sentence says so.
// Once the client is closed the same install goes through.
void TesteTroca::clientSegurandoArquivo() {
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
void TesteTroca::falhaEmQualquerPasso() {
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
void TesteTroca::canceladaNaTroca() {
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
void TesteTroca::pastaQueEhArquivo() {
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
void TesteTroca::linkNaPasta_data() {
    QTest::addColumn<QString>("link");
    QTest::newRow("uma pasta") << "data";
    QTest::newRow("uma pasta dentro") << "data/novo";
    QTest::newRow("o executável") << "lumora_app.exe";
}

void TesteTroca::linkNaPasta() {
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
void TesteTroca::mortoEmQualquerPonto_data() {
    QTest::addColumn<bool>("sobreVelha");
    QTest::newRow("sobre uma instalação, com arquivos do jogador") << true;
    QTest::newRow("numa pasta nova") << false;
}

void TesteTroca::mortoEmQualquerPonto() {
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

QTEST_GUILESS_MAIN(TesteTroca)
#include "tst_troca.moc"
