// lumora-inspect's binkv command and the achievement part of its steam command, run as the
// program they are. The build makes the tool first; a missing one fails.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "apoio/arvore.h"
#include "apoio/binkv_bytes.h"

namespace {

// Outcome of one run of the tool: exit code and both output streams as raw bytes; codigo starts at
// -1, a value no case here expects.
struct Saida {
    int codigo = -1;
    QByteArray saida, erro;
};

// The path is built from the LUMORA_BIN environment variable; when it is unset the result is
// "/lumora-inspect", which initTestCase then reports as missing.
QString ferramenta() {
    return qEnvironmentVariable("LUMORA_BIN") + QStringLiteral("/lumora-inspect");
}

// Waits up to sixty seconds, then reads both streams whole, so each case compares the complete
// output at once.
Saida rodar(const QStringList& args) {
    QProcess p;
    p.start(ferramenta(), args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

}  // namespace

class TstInspectBinKv : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void binkv_data();
    void binkv();
    void steamComConquistas();
};

// Fails once for the whole class when the program is absent, instead of every case failing on an
// empty run.
void TstInspectBinKv::initTestCase() {
    if (!QFile::exists(ferramenta()))
        QFAIL("lumora-inspect is missing: the build must make it before this test");
}

void TstInspectBinKv::binkv_data() {
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QByteArray>("saida");  // standard output, or standard error when refused

    // Besides key order, the 64-bit values must print digit for digit, including the smallest
    // int64 (written as -9223372036854775807 - 1). The float 0.1f must print as 0.1, the wide
    // string must keep its non-ASCII letters, and the empty block must print as {} instead of
    // being dropped.
    QTest::newRow("arvore na ordem do arquivo")
        << kvb::Escritor()
               .bloco("440")
               .str("z", "primeiro")
               .i32("a", 1)
               .wstr("w", QStringLiteral("ação"))
               .i32("z", -2, 6)  // keeps the first place, takes the later value
               .f32("f", 0.1f)
               .i64("g", 9007199254740993LL, 7)
               .i64("h", -9223372036854775807LL - 1, 10)
               .i32("c", 3, 4)
               .bloco("vazio")
               .fim()
               .fim()
               .fim()
               .bytes()
        << 0
        << QByteArray(
               "{\"440\": {\"z\": -2, \"a\": 1, \"w\": \"ação\", \"f\": 0.1, "
               "\"g\": 9007199254740993, \"h\": -9223372036854775808, \"c\": 3, "
               "\"vazio\": {}}}\n");
    // An empty file is not an error: it prints an empty object and exits 0.
    QTest::newRow("vazio") << QByteArray() << 0 << QByteArray("{}\n");
    // A truncated input must exit 1 with the exception text on standard error.
    QTest::newRow("recusado") << QByteArray("\x02k\0\x01\x02\x03", 6) << 1
                              << QByteArray("BinKvException: faltam 4 bytes (offset 3)\n");
}

// On success the expected bytes are standard output and standard error must be empty; on refusal
// it is the other way round, so a stray message on either stream fails the case.
void TstInspectBinKv::binkv() {
    QFETCH(QByteArray, conteudo);
    QFETCH(int, codigo);
    QFETCH(QByteArray, saida);
    QTemporaryDir d;
    const QString arquivo = teste::arquivo(d.path(), QStringLiteral("x.bin"), conteudo);
    const Saida s = rodar({QStringLiteral("binkv"), arquivo});
    QCOMPARE(s.codigo, codigo);
    QCOMPARE(codigo == 0 ? s.saida : s.erro, saida);
    QVERIFY((codigo == 0 ? s.erro : s.saida).isEmpty());
}

// Builds a Steam tree with one account, 77, whose localconfig lists apps 620 and 9, a schema and a
// stats file for 620, and a schema for 9 that cannot be read.
void TstInspectBinKv::steamComConquistas() {
    QTemporaryDir d;
    const QString raiz = teste::pasta(d.path(), QStringLiteral("Steam"));
    teste::pasta(raiz, QStringLiteral("steamapps"));
    // Achievements count for games of the player's library: both apps were played.
    teste::arquivo(raiz, QStringLiteral("userdata/77/config/localconfig.vdf"),
                   "UserLocalConfigStore{Software{Valve{Steam{apps{"
                   "620{Playtime 10} 9{Playtime 5}}}}}}");
    // The schema for 620 declares one achievement stat, "1", whose bits block holds two entries, 0
    // and 1; that pair is what totalAchievements counts as 2.
    kvb::Escritor esquema;
    esquema.bloco("620").str("gamename", "Jogo").bloco("stats").bloco("1");
    esquema.str("type", "ACHIEVEMENTS").bloco("bits").bloco("0").fim().bloco("1").fim().fim();
    teste::arquivo(raiz, QStringLiteral("appcache/stats/UserGameStatsSchema_620.bin"),
                   esquema.fim().fim().fim().fim().fim());
    kvb::Escritor stats;
    // Bit 0 of the stat's data is the unlock; the time only dates it.
    stats.bloco("cache").bloco("1").i32("data", 1).bloco("AchievementTimes").i32("0", 1700000000);
    // The stats file name carries the account id and the app id, 77 and 620, matching the account
    // folder and the schema.
    teste::arquivo(raiz, QStringLiteral("appcache/stats/UserGameStats_77_620.bin"),
                   stats.fim().fim().fim().fim());
    // A one-byte schema the reader refuses; it must turn into a note without stopping the count
    // for 620.
    teste::arquivo(raiz, QStringLiteral("appcache/stats/UserGameStatsSchema_9.bin"), "\x09");

    const Saida s = rodar({QStringLiteral("steam"), raiz});
    QCOMPARE(s.codigo, 0);
    const QJsonObject o = QJsonDocument::fromJson(s.saida).object();
    const QJsonObject c = o.value("achievements").toObject();
    // data is 1, so bit 0 is set and bit 1 is clear: 1 unlocked out of 2, in 1 game.
    QCOMPARE(c.value("totalAchievements").toInt(), 2);
    QCOMPARE(c.value("gamesWithAchievements").toInt(), 1);
    QCOMPARE(c.value("unlocked").toInt(), 1);
    // The time stored under AchievementTimes for bit 0 comes out as a UTC timestamp with
    // milliseconds; with a single unlock it is both first and last.
    QCOMPARE(c.value("first").toString(), QStringLiteral("2023-11-14T22:13:20.000Z"));
    QCOMPARE(c.value("last"), c.value("first"));
    QCOMPARE(c.value("notes").toArray(),
             QJsonArray{QStringLiteral("UserGameStatsSchema_9.bin: BinKvException: string sem "
                                       "terminador (offset 1)")});
    // Both played apps stay in the library despite the broken schema; if 620 were missing, jogo
    // would stay empty and the counts below would read 0.
    const QJsonArray lib = o.value("library").toArray();
    QCOMPARE(lib.size(), 2);
    QJsonObject jogo;
    for (const QJsonValue& v : lib)
        if (v.toObject().value("appId").toString() == QStringLiteral("620")) jogo = v.toObject();
    QCOMPARE(jogo.value("achievementsUnlocked").toInt(), 1);
    QCOMPARE(jogo.value("achievementsTotal").toInt(), 2);
}

QTEST_GUILESS_MAIN(TstInspectBinKv)
#include "tst_inspect_binkv.moc"
