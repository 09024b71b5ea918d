// The lock between processes: one holder at a time, and a lock whose file goes with it that
// never ends up held twice under one name.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "core/base/trava.h"

using namespace lumora;

Q_DECLARE_METATYPE(lumora::ArquivoDaTrava)

namespace {

// How many descriptors of this process have `arquivo` open.
int abertos(const QString& arquivo) {
    const QString real = QFileInfo(arquivo).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    int n = 0;
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds.filePath(fd)) == real) ++n;
    return n;
}

}  // namespace

class TstTrava : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void umDonoPorVez_data();
    void umDonoPorVez();
    void quemEsperavaTravaOArquivoNovo();
    void linkNoLugarRecusado();
};

void TstTrava::umDonoPorVez_data() {
    QTest::addColumn<ArquivoDaTrava>("destino");
    QTest::addColumn<bool>("ficaNoFim");
    QTest::newRow("arquivo fica") << ArquivoDaTrava::Fica << true;
    QTest::newRow("arquivo some") << ArquivoDaTrava::Some << false;
}

void TstTrava::umDonoPorVez() {
    QFETCH(ArquivoDaTrava, destino);
    QFETCH(bool, ficaNoFim);
    QTemporaryDir d;
    const QString arquivo = d.filePath(QStringLiteral("pacote.trava"));
    {
        Trava primeiro(arquivo, destino);
        QVERIFY(primeiro.travar(0).ok());
        QVERIFY(QFileInfo::exists(arquivo));
        Trava segundo(arquivo, destino);
        const Resultado r = segundo.travar(20);
        QVERIFY(!r.ok());
        QCOMPARE(r.erro->causa, Causa::EmUso);
        QCOMPARE(r.caminho, Caminho(arquivo));
    }
    {
        Trava depois(arquivo, destino);
        QVERIFY(depois.travar(0).ok());
    }
    QCOMPARE(QFileInfo::exists(arquivo), ficaNoFim);
}

// A holder waiting on the file when the one before removes it must not end up holding the
// removed file while a third locks a new one of the same name.
void TstTrava::quemEsperavaTravaOArquivoNovo() {
    QTemporaryDir d;
    const QString arquivo = d.filePath(QStringLiteral("pacote.trava"));
    auto primeiro = std::make_unique<Trava>(arquivo, ArquivoDaTrava::Some);
    QVERIFY(primeiro->travar(0).ok());

    std::promise<Resultado> travou;
    std::promise<void> soltar;
    std::thread segundo([&] {
        Trava t(arquivo, ArquivoDaTrava::Some);
        travou.set_value(t.travar(10000));
        soltar.get_future().wait();
    });
    struct Juntar {
        std::promise<void>& soltar;
        std::thread& linha;
        ~Juntar() {
            soltar.set_value();
            linha.join();
        }
    } juntar{soltar, segundo};

    // The second holder has the file open and waits for its lock.
    QTRY_COMPARE(abertos(arquivo), 2);
    primeiro.reset();
    auto resposta = travou.get_future();
    QVERIFY(resposta.wait_for(std::chrono::seconds(10)) == std::future_status::ready);
    QVERIFY(resposta.get().ok());
    QVERIFY(QFileInfo::exists(arquivo));
    Trava terceiro(arquivo, ArquivoDaTrava::Some);
    const Resultado r = terceiro.travar(0);
    QVERIFY(!r.ok());
    QCOMPARE(r.erro->causa, Causa::EmUso);
}

// The file that goes is never reached through a link: what the link leads to is left alone.
void TstTrava::linkNoLugarRecusado() {
    QTemporaryDir d;
    const QString arquivo = d.filePath(QStringLiteral("pacote.trava"));
    const QString alvo = d.filePath(QStringLiteral("alvo"));
    QFile f(alvo);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("guardado") == 8);
    f.close();
    QVERIFY(QFile::link(alvo, arquivo));
    {
        Trava t(arquivo, ArquivoDaTrava::Some);
        const Resultado r = t.travar(0);
        QVERIFY(!r.ok());
        QVERIFY(r.erro->causa != Causa::EmUso);
    }
    QVERIFY(QFileInfo(arquivo).isSymLink());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("guardado"));
}

QTEST_GUILESS_MAIN(TstTrava)
#include "tst_trava.moc"
