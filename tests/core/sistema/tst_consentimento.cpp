// The consent record: its exact bytes, where it goes, and how it is replaced.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "apoio/perfil.h"
#include "core/consentimento/consentimento.h"

using namespace lumora;
using namespace std::chrono;

namespace {

// Adds the parts to the day's midnight from sys_days, so 2026-12-15 plus 5 h, 30 min and 250000 µs
// is 05:30:00.250 UTC.
Instante instante(int a, unsigned m, unsigned d, int h, int min, int s, long long micro) {
    return sys_days{year{a} / month{m} / day{d}} + hours{h} + minutes{min} + seconds{s} +
           microseconds{micro};
}

// Waits for a completion; the failure's text, or none.
std::optional<QString> esperar(Conclusao c) {
    // Set only by the third callback, so the wait below ends whether the completion succeeded or
    // failed.
    bool acabou = false;
    std::optional<QString> falha;
    auto a = c.ouvir([](const Nada&) {}, [&](const Falha& f) { falha = f.texto; },
                     [&] { acabou = true; });
    // qWaitFor keeps the event loop running for up to 10 s. A timeout comes back as a failure
    // text, so a caller comparing with std::nullopt still fails.
    if (!QTest::qWaitFor([&] { return acabou; }, 10000)) return QStringLiteral("não acabou");
    return falha;
}

}  // namespace

class TstConsentimento : public QObject {
    Q_OBJECT
private slots:
    // The fraction is three digits when the microseconds are whole milliseconds (120000 gives
    // ".120", 0 gives ".000") and six otherwise (123456 gives ".123456", 7 gives ".000007"). The
    // leap day checks the calendar arithmetic.
    void instanteEmTexto_data() {
        QTest::addColumn<Instante>("t");
        QTest::addColumn<QString>("texto");
        QTest::newRow("sem fração")
            << instante(2026, 12, 15, 5, 30, 0, 0) << "2026-12-15T05:30:00.000Z";
        QTest::newRow("só milissegundos")
            << instante(2026, 1, 2, 3, 4, 5, 120000) << "2026-01-02T03:04:05.120Z";
        QTest::newRow("microssegundos")
            << instante(2024, 2, 29, 23, 59, 59, 123456) << "2024-02-29T23:59:59.123456Z";
        QTest::newRow("microssegundo sem milissegundo")
            << instante(1999, 12, 31, 0, 0, 0, 7) << "1999-12-31T00:00:00.000007Z";
    }
    void instanteEmTexto() {
        QFETCH(Instante, t);
        QFETCH(QString, texto);
        QCOMPARE(lumora::textoDoInstante(t), texto);
    }

    // Compared byte for byte, so key order and the lack of spaces are part of the format. The rows
    // differ only in abrirComOWindows, and a fresh aceitoEm record has aplicado and
    // avisouDaBandeja false.
    void jsonCompactoNaOrdem_data() {
        QTest::addColumn<bool>("abrir");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("abrir") << true
                               << QByteArray(
                                      "{\"versao\":1,\"em\":\"2026-12-15T05:30:00.250Z\","
                                      "\"aceito\":true,\"abrirComOWindows\":true,"
                                      "\"aplicado\":false,\"avisouDaBandeja\":false}");
        QTest::newRow("não abrir") << false
                                   << QByteArray(
                                          "{\"versao\":1,\"em\":\"2026-12-15T05:30:00.250Z\","
                                          "\"aceito\":true,\"abrirComOWindows\":false,"
                                          "\"aplicado\":false,\"avisouDaBandeja\":false}");
    }
    void jsonCompactoNaOrdem() {
        QFETCH(bool, abrir);
        QFETCH(QByteArray, json);
        QCOMPARE(
            Consentimento::aceitoEm(abrir, instante(2026, 12, 15, 5, 30, 0, 250000)).jsonCompacto(),
            json);
    }

    // An unset or empty LOCALAPPDATA gives no store. Otherwise the file is LOCALAPPDATA plus
    // "\lumora\consentimento.json", joined with backslashes.
    void daMaquina_data() {
        QTest::addColumn<std::optional<QByteArray>>("local");
        QTest::addColumn<QString>("arquivo");
        QTest::newRow("ausente") << std::optional<QByteArray>() << QString();
        QTest::newRow("vazio") << std::optional<QByteArray>("") << QString();
        QTest::newRow("definido") << std::optional<QByteArray>("C:\\Users\\ana\\AppData\\Local")
                                  << "C:\\Users\\ana\\AppData\\Local\\lumora\\consentimento.json";
    }
    void daMaquina() {
        QFETCH(std::optional<QByteArray>, local);
        QFETCH(QString, arquivo);
        teste::PerfilTemporario perfil;
        // Each row sets or clears the variable itself, so the outcome does not depend on what the
        // profile put there.
        if (local)
            qputenv("LOCALAPPDATA", *local);
        else
            qunsetenv("LOCALAPPDATA");
        const auto loja = ConsentimentoNoDisco::daMaquina();
        QCOMPARE(loja.has_value(), !arquivo.isEmpty());
        if (loja) QCOMPARE(loja->arquivo(), arquivo);
    }

    // A second install replaces whatever the client marked, a leftover ".gravando" included,
    // and the missing folders are created.
    void gravarSubstitui() {
        teste::PerfilTemporario perfil;
        const auto loja = ConsentimentoNoDisco::daMaquina();
        QVERIFY(loja);
        // The same file that loja->arquivo() names, written with forward slashes so it can be
        // opened directly here.
        const QString arquivo = perfil.local() + QStringLiteral("/lumora/consentimento.json");

        // gravar completes asynchronously and esperar turns it into an optional error.
        // gravarAgora, used below, returns that error directly.
        QCOMPARE(esperar(loja->gravar(Consentimento::aceitoAgora(true))), std::nullopt);
        auto lido = QJsonDocument::fromJson(teste::lerArquivo(arquivo)).object();
        QCOMPARE(lido.value("abrirComOWindows").toBool(), true);

        // The client marks the record; a crash left a half-written sibling.
        Consentimento marcado = Consentimento::aceitoAgora(true);
        // Sets both flags, as the client would after acting on the record.
        marcado.aplicado = marcado.avisouDaBandeja = true;
        QCOMPARE(loja->gravarAgora(marcado), std::nullopt);
        QFile resto(arquivo + ".gravando");
        QVERIFY(resto.open(QIODevice::WriteOnly));
        // A truncated JSON, as an interrupted write would leave it.
        resto.write("{\"versao\":1,\"em\":");
        resto.close();

        const auto novo = Consentimento::aceitoEm(false, instante(2027, 3, 1, 12, 0, 0, 1000));
        QCOMPARE(esperar(loja->gravar(novo)), std::nullopt);
        // The whole file now equals the new record, so the flags the client set are gone rather
        // than merged.
        QCOMPARE(teste::lerArquivo(arquivo), novo.jsonCompacto());
        // The leftover sibling is removed after a successful write, not kept beside the record.
        QVERIFY(!QFile::exists(arquivo + ".gravando"));
    }

    // A refused write is reported with the path and leaves the previous record whole.
    void gravarRecusado() {
        teste::PerfilTemporario perfil;
        const auto loja = ConsentimentoNoDisco::daMaquina();
        const auto antigo = Consentimento::aceitoEm(true, instante(2026, 1, 1, 0, 0, 0, 0));
        QCOMPARE(loja->gravarAgora(antigo), std::nullopt);
        const QString pasta = perfil.local() + QStringLiteral("/lumora");
        // chattr +i makes the folder immutable, so no new file can be created in it.
        QVERIFY(teste::chattr("+i", pasta));
        const auto falha = esperar(loja->gravar(Consentimento::aceitoAgora(false)));
        // Undone right after the write and before any check can return early, so the folder is
        // never left locked.
        QVERIFY(teste::chattr("-i", pasta));
        QVERIFY(falha);
        // The message names the ".gravando" sibling, so the write goes to that sibling first and
        // fails before the record itself is touched.
        QVERIFY2(falha->startsWith("não consegui gravar " + loja->arquivo() +
                                   ".gravando: acesso "
                                   "negado"),
                 qPrintable(*falha));
        // The earlier record is still intact byte for byte.
        QCOMPARE(teste::lerArquivo(pasta + "/consentimento.json"), antigo.jsonCompacto());
    }

    // The folder cannot be made: a file stands where it should be.
    void pastaImpossivel() {
        teste::PerfilTemporario perfil;
        QVERIFY(QDir().mkpath(perfil.local()));
        // A plain file named "lumora" stands where the folder must be created, so creating the
        // folder fails.
        QFile estorvo(perfil.local() + "/lumora");
        QVERIFY(estorvo.open(QIODevice::WriteOnly));
        estorvo.close();
        const auto falha =
            ConsentimentoNoDisco::daMaquina()->gravarAgora(Consentimento::aceitoAgora(true));
        QVERIFY(falha);
        // The path in the message uses backslashes, joined onto LOCALAPPDATA as it is.
        QVERIFY2(falha->startsWith("não consegui gravar " + qEnvironmentVariable("LOCALAPPDATA") +
                                   "\\lumora: "),
                 qPrintable(*falha));
    }
};

QTEST_GUILESS_MAIN(TstConsentimento)
#include "tst_consentimento.moc"
