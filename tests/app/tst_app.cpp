// The application root: which mode the command line and the build-time settings give, and
// one setup window per user.
#include <QApplication>
#include <QIcon>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/app.h"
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
