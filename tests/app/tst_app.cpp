// The application root: which mode the command line and the build-time settings give, and
// one setup window per user.
#include <QApplication>
#include <QIcon>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/app.h"
#include "app/rede_do_programa.h"
#include "app/uma_janela.h"

using namespace lumora;

namespace {

const QString digest = QString(64, u'a');

enum class Modo { local, remoto, encenado };

Modo modoDe(const Fluxo& f) {
    if (f.pacote()) return Modo::local;
    return f.remoto() ? Modo::remoto : Modo::encenado;
}

}  // namespace

Q_DECLARE_METATYPE(Modo)

class TstApp : public QObject {
    Q_OBJECT
private slots:
    // The command line as main gets it (the program's name first) and the build-time
    // settings together decide the mode for the whole run.
    void modo_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("url");
        QTest::addColumn<Modo>("modo");
        QTest::addColumn<bool>("consultaDefines");
        const QString https = "https://pacotes.exemplo/client/" + digest + ".tar.gz";
        QTest::newRow("--pacote= vence as configurações")
            << QStringList{"lumora-setup", "--pacote=C:\\p.tar.gz"} << https << Modo::local
            << false;
        QTest::newRow("--pacote= e uma URL ruim")
            << QStringList{"lumora-setup", "--pacote=C:\\p.tar.gz"} << "http://x/y" << Modo::local
            << false;
        QTest::newRow("sem --pacote=, remoto")
            << QStringList{"lumora-setup", "--outra"} << https << Modo::remoto << true;
        QTest::newRow("sem --pacote=, URL ruim: encenado")
            << QStringList{"lumora-setup"} << "http://x/y" << Modo::encenado << true;
        QTest::newRow("o nome do programa não conta")
            << QStringList{"--pacote=C:\\p.tar.gz"} << "" << Modo::encenado << true;
    }
    void modo() {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, url);
        QFETCH(Modo, modo);
        QFETCH(bool, consultaDefines);
        int consultas = 0;
        const auto setup = SetupApp::daLinhaDeComando(argumentos, [&] {
            ++consultas;
            return PacoteRemoto::deTextos(url, digest, 1000, 2000);
        });
        const auto fluxo = setup.criarFluxo();
        QCOMPARE(modoDe(*fluxo), modo);
        QCOMPARE(consultas > 0, consultaDefines);
        if (modo == Modo::local) QCOMPARE(*fluxo->pacote(), "C:\\p.tar.gz");
    }

    // A second launch finds the first, asks it to come forward and is told to end; once the
    // first is gone, a launch is the first again.
    void umaSoJanela() {
        QTemporaryDir pasta;
        const QString nome = "lumora-teste-" + QString::number(QCoreApplication::applicationPid());
        auto primeira = std::make_unique<UmaSoJanela>(nome, pasta.path());
        QVERIFY(primeira->tomar());
        primeira->ouvir();
        QSignalSpy chamadas(primeira.get(), &UmaSoJanela::chamada);

        UmaSoJanela segunda(nome, pasta.path());
        QVERIFY(!segunda.tomar());
        QTRY_COMPARE(chamadas.size(), 1);
        UmaSoJanela terceira(nome, pasta.path());
        QVERIFY(!terceira.tomar());
        QTRY_COMPARE(chamadas.size(), 2);

        primeira.reset();
        UmaSoJanela depois(nome, pasta.path());
        QVERIFY(depois.tomar());
    }

    // The network part is loaded from an absolute path only, and anything there that is not
    // this build's module is refused with a sentence, never loaded half-way.
    void redeCarregada_data() {
        QTest::addColumn<QString>("modulo");
        QTest::addColumn<bool>("carrega");
        const QString aqui = QCoreApplication::applicationDirPath();
        QTest::newRow("o módulo ao lado") << aqui + "/lumora-rede.so" << true;
        QTest::newRow("ausente") << aqui + "/nao-existe/lumora-rede.so" << false;
        QTest::newRow("relativo") << "lumora-rede.so" << false;
        QTest::newRow("não é biblioteca") << "texto" << false;
        QTest::newRow("biblioteca sem a entrada") << "/proc/self/exe" << false;
    }
    void redeCarregada() {
        QFETCH(QString, modulo);
        QFETCH(bool, carrega);
#ifdef Q_OS_WIN
        QSKIP("linked into the executable on Windows");
#else
        QTemporaryDir pasta;
        if (modulo == "texto") {
            modulo = pasta.filePath("lumora-rede.so");
            QFile f(modulo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a library\n");
        }
        QString erro = "antes";
        const rede::Rede* r = detail::carregarRede(modulo, &erro);
        QCOMPARE(r != nullptr, carrega);
        if (carrega) {
            QVERIFY(erro.isEmpty());
            QVERIFY(r->baixar && r->ouvir && r->avisar);
            QCOMPARE(redeDoPrograma(), r);  // the program's own, loaded once
        } else {
            QVERIFY2(erro.startsWith("Não consegui carregar a parte de rede do instalador ("),
                     qPrintable(erro));
            QVERIFY2(erro.contains(modulo), qPrintable(erro));
        }
#endif
    }

    // What waits for the first frame runs once, after the window has painted; a window that
    // never paints (minimised, hidden) gets it after the wait instead.
    void depoisDoPrimeiroQuadro_data() {
        QTest::addColumn<bool>("mostrada");
        QTest::newRow("mostrada") << true;
        QTest::newRow("nunca pintada") << false;
    }
    void depoisDoPrimeiroQuadro() {
        QFETCH(bool, mostrada);
        QWidget janela;
        janela.resize(200, 100);
        bool pintou = false;
        struct Olho : QObject {
            bool* pintou;
            explicit Olho(bool* p) : pintou(p) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint) *pintou = true;
                return false;
            }
        } olho(&pintou);
        janela.installEventFilter(&olho);
        int vezes = 0;
        bool pintadaAntes = false;
        lumora::depoisDoPrimeiroQuadro(
            janela,
            [&] {
                ++vezes;
                pintadaAntes = pintou;
            },
            mostrada ? 60000 : 50);
        if (mostrada) janela.show();
        QCOMPARE(vezes, 0);  // never inside the call, nor before the frame
        QTRY_COMPARE(vezes, 1);
        QCOMPARE(pintadaAntes, mostrada);
        if (mostrada) janela.update();
        QTest::qWait(100);
        QCOMPARE(vezes, 1);
    }

    // The window comes back from the task bar when called forward.
    void trazerParaFrente() {
        QWidget janela;
        janela.showMinimized();
        lumora::trazerParaFrente(janela);
        QVERIFY(janela.isVisible());
        QVERIFY(!(janela.windowState() & Qt::WindowMinimized));
    }

    // The program's icon is set for every window, drawn for the small sizes and the large.
    void icone() {
        configurarAplicacao(*qApp);
        const QIcon icone = QApplication::windowIcon();
        QVERIFY(!icone.isNull());
        for (const int lado : {16, 32, 48, 256}) {
            QVERIFY(icone.availableSizes().contains(QSize(lado, lado)));
            const QImage img = icone.pixmap(QSize(lado, lado)).toImage();
            QCOMPARE(img.size(), QSize(lado, lado));
            // Not a blank: the accent's dot shows at every size.
            bool acento = false;
            for (int y = 0; y < lado && !acento; ++y)
                for (int x = 0; x < lado && !acento; ++x)
                    acento = qAbs(img.pixelColor(x, y).red() - 0xFF) < 24 &&
                             qAbs(img.pixelColor(x, y).green() - 0x69) < 40;
            QVERIFY(acento);
        }
        QVERIFY(QWidget().windowIcon().availableSizes().contains(QSize(16, 16)));
    }
};

QTEST_MAIN(TstApp)
#include "tst_app.moc"
