// The whole program in this process, offscreen, the way a player goes through it: the demo
// profile, the first screen, the options with a picked folder, the package downloaded from a
// local HTTPS server (own certificate authority) while the bar shows it, the unpack, the
// registration through the stand-ins and "Abrir o lumora" starting the client.
#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "apoio/perfil.h"
#include "apoio/pergunta.h"
#include "app/app.h"
#include "core/baixar/baixar.h"
#include "core/base/trabalho.h"
#include "ui/progresso.h"

using namespace lumora;

namespace {

const QString chaveLonga = QStringLiteral(
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\lumora");

bool rodar(const QString& programa, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programa, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QList<QAbstractButton*> botoesProntos(QWidget* janela, const QString& nome) {
    QList<QAbstractButton*> r;
    for (auto* b : janela->findChildren<QAbstractButton*>(nome))
        if (b->isVisible() && b->isEnabled()) r << b;
    return r;
}

// The one visible, enabled button of that name other than `antes` (the previous screen's,
// which may still be fading out).
QAbstractButton* esperarBotao(QWidget* janela, const QString& nome, QAbstractButton* antes,
                              int ms = 30000) {
    QAbstractButton* achado = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            const auto bs = botoesProntos(janela, nome);
            if (bs.size() != 1 || bs.first() == antes) return false;
            achado = bs.first();
            return true;
        },
        ms);
    return achado;
}

// The text of the visible label of that name (the installing screen's captions).
QString texto(QWidget* janela, const char* nome) {
    for (auto* l : janela->findChildren<QLabel*>(QString::fromLatin1(nome)))
        if (l->isVisible()) return l->text().remove(QChar(0x2060));
    return QString();
}

// The folder the options screen shows (whole; the field's text may be cut to fit).
QString pasta(QWidget* janela) {
    for (auto* l : janela->findChildren<QLabel*>(QStringLiteral("pasta")))
        if (l->isVisible()) {
            // Never a mix of separators outside Windows.
            if (QDir::separator() == u'/' && l->text().contains(u'\\')) return l->text();
            return l->accessibleDescription();
        }
    return QString();
}

// Answers the next folder picker with `pasta`.
void responderAoSeletor(const QString& pasta) {
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, t, [t, pasta] {
        for (auto* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d || !d->isVisible()) continue;
            d->setDirectory(pasta);
            QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
            t->deleteLater();
            return;
        }
    });
    t->start();
}

struct Visto {
    QString legenda, porcentagem;
};

}  // namespace

class TstPrograma : public QObject {
    Q_OBJECT

    QTemporaryDir raiz_;
    QProcess servidor_;
    QString autoridade_, pacote_, sha_;
    qint64 tamanho_ = 0;
    int porta_ = 0;
    QString registro_, local_;

    QString url(const QString& modo) const {
        return QStringLiteral("https://127.0.0.1:%1/%2/client/%3.tar.gz")
            .arg(porta_)
            .arg(modo, sha_);
    }

    // Requests the server has seen for the package.
    int pedidos(const QString& caminho = QStringLiteral("contagem")) const {
        return perguntarAoServidor(
            QStringLiteral("https://127.0.0.1:%1/%2").arg(porta_).arg(caminho), autoridade_);
    }

    // One run of the program: the first screen, the options (picking `escolhida` when given),
    // "Aceitar e instalar". Returns the window on the installing screen.
    struct Execucao {
        std::unique_ptr<Fluxo> fluxo;
        std::unique_ptr<QWidget> janela;
        bool encerrou = false;
        ~Execucao() {
            janela.reset();
            fluxo.reset();
            esperarTrabalhos(5000);
        }
    };
    void abrir(Execucao& e, const QString& modo, const std::optional<QString>& escolhida) {
        QString recusa;
        auto setup = SetupApp::daLinhaDeComando(
            {"lumora-setup", "--pacote-url=" + url(modo), "--pacote-sha256=" + sha_.toUpper(),
             "--pacote-tamanho=" + QString::number(tamanho_), "--pacote-autoridade=" + autoridade_},
            &PacoteRemoto::deDefines, &recusa);
        QVERIFY2(recusa.isEmpty(), qPrintable(recusa));
        setup.aoEncerrar([&e] { e.encerrou = true; });
        e.fluxo = setup.criarFluxo();
        QVERIFY(e.fluxo->remoto());
        e.janela = criarJanela(*e.fluxo);
        e.janela->show();
        QWidget* j = e.janela.get();

        auto* comecar = esperarBotao(j, "chamada", nullptr);
        QVERIFY2(comecar, "the first screen's call to action never showed");
        comecar->click();
        QTRY_COMPARE(e.fluxo->passo(), Passo::instalador);
        auto* aceitar = esperarBotao(j, "chamada", comecar);
        QVERIFY(aceitar);
        QCOMPARE(aceitar->text(), QStringLiteral("Aceitar e instalar"));
        if (escolhida) {
            auto* procurar = esperarBotao(j, "procurar", nullptr);
            QVERIFY(procurar);
            responderAoSeletor(*escolhida);
            procurar->click();
            QTRY_COMPARE(pasta(j), *escolhida + "/lumora");
        } else {
            // The default folder, in this system's separators only.
            QCOMPARE(pasta(j), local_ + "/Programs/lumora");
        }
        aceitar->click();
        QCOMPARE(e.fluxo->passo(), Passo::instalando);
        QTRY_VERIFY(!texto(j, "titulo").isEmpty());
    }

    QString esperarFim(QWidget* j) {
        (void)QTest::qWaitFor(
            [&] {
                const QString t = texto(j, "titulo");
                return t == "Pronto, instalado." || t == "A instalação parou";
            },
            30000);
        return texto(j, "titulo");
    }

    void conferirRegistradoEAbrir(Execucao& e, const QString& pasta) {
        QWidget* j = e.janela.get();
        QCOMPARE(texto(j, "porcentagem"), QStringLiteral("100%"));
        QCOMPARE(texto(j, "legenda"), QStringLiteral("3 arquivos · 3 MB"));
        QVERIFY(QFile::exists(pasta + "/recursos/dados.bin"));
        bool achou = false;
        for (const auto& v : teste::valoresDoRegistro(registro_, chaveLonga))
            if (v.nome == "InstallLocation") achou = (v.dado == pasta);
        QVERIFY2(achou, qPrintable(pasta));
        QVERIFY(QFile::exists(pasta + "/desinstalar.ps1"));

        auto* abrir = esperarBotao(j, "chamada", nullptr, 5000);
        QVERIFY(abrir);
        QCOMPARE(abrir->text(), QStringLiteral("Abrir o lumora"));
        abrir->click();
        QTRY_VERIFY_WITH_TIMEOUT(e.encerrou, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pasta + "/aberto.txt"), 10000);
        QCOMPARE(QString::fromUtf8(teste::lerArquivo(pasta + "/aberto.txt")).trimmed(),
                 QDir(pasta).canonicalPath());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(raiz_.isValid());
        const QString fonte = qEnvironmentVariable("LUMORA_FONTE");
        QVERIFY2(!fonte.isEmpty(), "LUMORA_FONTE names the source tree (set by CTest)");

        // The sample client: notes where it was started, plus 3 MiB that do not compress.
        const QString cliente = raiz_.filePath("cliente");
        QVERIFY(QDir().mkpath(cliente + "/recursos"));
        QFile exe(cliente + "/lumora_app.exe");
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.write("#!/bin/sh\npwd > aberto.tmp && mv aberto.tmp aberto.txt\n");
        exe.close();
        exe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ExeOwner);
        QByteArray dados(3 << 20, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(dados.data()), dados.size() / 4);
        QFile d(cliente + "/recursos/dados.bin");
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write(dados);
        d.close();
        QFile leia(cliente + "/LEIA-ME.txt");
        QVERIFY(leia.open(QIODevice::WriteOnly));
        leia.write("lumora\n");
        leia.close();
        pacote_ = raiz_.filePath("pacote.tar.gz");
        QVERIFY(rodar("tar", {"-C", cliente, "--format=pax", "-czf", pacote_, "lumora_app.exe",
                              "LEIA-ME.txt", "recursos"}));
        const QByteArray bytes = teste::lerArquivo(pacote_);
        tamanho_ = bytes.size();
        sha_ = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());

        // The server and its own authority.
        autoridade_ = raiz_.filePath("ca.pem");
        const QString chave = raiz_.filePath("chave.pem");
        QVERIFY(rodar("openssl",
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                       "-nodes", "-keyout", chave, "-out", autoridade_, "-days", "2", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}));
        servidor_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        servidor_.start("python3",
                        {fonte + "/tests/apoio/servidor.py", autoridade_, chave, pacote_});
        QVERIFY(servidor_.waitForStarted());
        while (!servidor_.canReadLine()) QVERIFY(servidor_.waitForReadyRead(30000));
        porta_ = QString::fromLatin1(servidor_.readLine()).split(' ').first().toInt();
        QVERIFY(porta_ > 0);

        // The demo profile; every folder the program reads or writes lies inside it.
        const QString perfil = raiz_.filePath("perfil");
        QVERIFY(rodar("python3", {fonte + "/tools/perfil/gerar_perfil.py", perfil}));
        for (const QByteArray& linha : teste::lerArquivo(perfil + "/ambiente").split('\n')) {
            const qsizetype igual = linha.indexOf('=');
            if (igual > 0) qputenv(linha.left(igual).constData(), linha.mid(igual + 1));
        }
        local_ = qEnvironmentVariable("LOCALAPPDATA");
        registro_ = qEnvironmentVariable("LUMORA_REGISTRO");
        qputenv("APPDATA", QFile::encodeName(local_ + "/../Roaming"));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(raiz_.filePath("cache")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(perfil + "/dados"));
        QVERIFY(QDir().mkpath(qEnvironmentVariable("TMPDIR")));
    }

    void cleanupTestCase() {
        servidor_.kill();
        servidor_.waitForFinished();
    }

    // Pressing install while the package is still arriving: the bar shows the download in its
    // first half, then the unpack and the registration; the client opens.
    void baixaInstalaEAbre() {
        const int antes = pedidos();
        const QString escolhida = raiz_.filePath("Jogos");
        QVERIFY(QDir().mkpath(escolhida));
        Execucao e;
        abrir(e, "comporta", escolhida);
        if (QTest::currentTestFailed()) return;
        QWidget* j = e.janela.get();

        // Part of the package has arrived and the server holds the rest: the bar shows the
        // download in its first half.
        const QString deTudo = " de " + megabytes(tamanho_);
        QTRY_VERIFY_WITH_TIMEOUT(texto(j, "legenda").startsWith("baixando o lumora · ") &&
                                     texto(j, "legenda").endsWith(deTudo),
                                 20000);
        const int naMetade = texto(j, "porcentagem").chopped(1).toInt();
        QVERIFY2(naMetade >= 0 && naMetade <= 25, qPrintable(texto(j, "porcentagem")));
        QCOMPARE(texto(j, "titulo"), QStringLiteral("Instalando…"));

        QList<Visto> vistos;
        QCOMPARE(pedidos("abrir-comporta"), 0);
        (void)QTest::qWaitFor(
            [&] {
                const Visto v{texto(j, "legenda"), texto(j, "porcentagem")};
                if (vistos.isEmpty() || vistos.last().legenda != v.legenda ||
                    vistos.last().porcentagem != v.porcentagem)
                    vistos << v;
                return texto(j, "titulo") != "Instalando…";
            },
            30000);
        QCOMPARE(texto(j, "titulo"), QStringLiteral("Pronto, instalado."));
        // The bar never went back, and the second half showed the unpack and registration.
        int anterior = naMetade;
        bool segundaMetade = false;
        for (const Visto& v : vistos) {
            const int p = v.porcentagem.chopped(1).toInt();
            QVERIFY2(p >= anterior, qPrintable(v.porcentagem + " " + v.legenda));
            anterior = p;
            if (!v.legenda.startsWith("baixando") && p >= 50 && p < 100) segundaMetade = true;
        }
        QVERIFY2(segundaMetade, qPrintable(vistos.last().legenda));
        QCOMPARE(pedidos() - antes, 1);

        const QString pasta = escolhida + "/lumora";
        conferirRegistradoEAbrir(e, pasta);
        if (QTest::currentTestFailed()) return;
        // The verified download is deleted once installed.
        QTRY_VERIFY(QDir(raiz_.filePath("cache/lumora")).entryList(QDir::Files).isEmpty());
    }

    // The unpack fails (the install folder is taken by a file); after the cause is gone,
    // "Tentar de novo" unpacks the same verified download again without asking the server.
    void desempacotarFalhaETentaDeNovo() {
        const int antes = pedidos();
        const QString escolhida = raiz_.filePath("Ocupada");
        QVERIFY(QDir().mkpath(escolhida));
        QFile ocupa(escolhida + "/lumora");
        QVERIFY(ocupa.open(QIODevice::WriteOnly));
        ocupa.close();
        Execucao e;
        abrir(e, "ok", escolhida);
        if (QTest::currentTestFailed()) return;
        QWidget* j = e.janela.get();
        QCOMPARE(esperarFim(j), QStringLiteral("A instalação parou"));
        QVERIFY(!texto(j, "erro").isEmpty());
        QVERIFY(botoesProntos(j, "chamada").isEmpty());
        auto* deNovo = esperarBotao(j, "deNovo", nullptr, 5000);
        QVERIFY(deNovo);

        QVERIFY(QFile::remove(escolhida + "/lumora"));
        deNovo->click();
        QCOMPARE(texto(j, "titulo"), QStringLiteral("Instalando…"));
        QCOMPARE(esperarFim(j), QStringLiteral("Pronto, instalado."));
        QCOMPARE(pedidos() - antes, 1);
        conferirRegistradoEAbrir(e, escolhida + "/lumora");
    }

    // A verified package from an earlier run is in the cache: no request reaches the server.
    void pacoteJaNoCache() {
        const QString cache = raiz_.filePath("cache/lumora");
        QVERIFY(QDir().mkpath(cache));
        QVERIFY(QFile::copy(pacote_, arquivoDoPacote(cache, sha_)));
        const int antes = pedidos();
        Execucao e;
        abrir(e, "ok", std::nullopt);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(esperarFim(e.janela.get()), QStringLiteral("Pronto, instalado."));
        QCOMPARE(pedidos(), antes);
        conferirRegistradoEAbrir(e, local_ + "/Programs/lumora");
    }
};

QTEST_MAIN(TstPrograma)
#include "tst_programa.moc"
