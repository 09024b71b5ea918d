/*
 * Tests readAchievements, which walks appcache/stats under a Steam root for the apps in a Library.
 * It counts the achievements each app's binary schema declares and reads the unlocked bits and
 * their times from the given accounts' stats files. It writes the counts into the Library entries
 * and an AchievementScan. The helpers build those binary files with kvb::Escritor: stat writes one
 * achievement stat with a block per bit, esquema wraps it in a schema, and estatisticas writes a
 * stats file's cache. Steam owns a temporary root and stores each file under the name the reader
 * looks for. An unreadable file or value ends up as text in scan.notes, not as a failure.
 */
#include <QTemporaryDir>
#include <QTest>

#include "apoio/arvore.h"
#include "apoio/binkv_bytes.h"
#include "core/steam/achievements.h"
#include "core/steam/library.h"

using namespace lumora;

namespace {

// The only note when appcache/stats is missing. semPastaDeStats also checks that it holds exactly
// one em dash.
const QString ausente =
    QStringLiteral("appcache/stats ausente — conta nova ou Steam recém-instalada");

// Times in the scan are compared as UTC date-times built from Unix seconds.
QDateTime utc(qint64 s) {
    return QDateTime::fromSecsSinceEpoch(s, Qt::UTC);
}

// An achievement stat as Steam writes it: id, type and one block per bit.
kvb::Escritor& stat(kvb::Escritor& w, const QByteArray& id, const QByteArray& tipo, int bits) {
    // Each bit gets a block named by its index, with the same index in "bit" and nested display
    // data. A bits count of 0 leaves the bits block empty. The last two fim calls close bits and
    // the stat, so the writer is back inside the caller's stats block.
    w.bloco(id).str("name", "ACH_" + id).str("type", tipo).i32("type_int", 4).bloco("bits");
    for (int b = 0; b < bits; ++b)
        w.bloco(QByteArray::number(b))
            .str("name", "ACH_" + QByteArray::number(b))
            .i32("bit", b)
            .bloco("display")
            .bloco("name")
            .str("english", "Conquista")
            .str("token", "#Ach")
            .fim()
            .str("hidden", "0")
            .str("icon", "a.jpg")
            .fim()
            .fim();
    return w.fim().fim();
}

// A schema for `appId` with `bits` achievements in one stat, under its app id.
QByteArray esquema(const QByteArray& appId, const QByteArray& nome, int bits) {
    // A null nome writes no gamename, which nomesEEntradas uses for an app without a name. The
    // single stat has id 1 and type ACHIEVEMENTS.
    kvb::Escritor w;
    w.bloco(appId);
    if (!nome.isNull()) w.str("gamename", nome);
    w.str("version", "3").bloco("stats");
    stat(w, "1", "ACHIEVEMENTS", bits);
    return w.fim().fim().fim();
}

using Tempos = QList<QPair<QByteArray, qint64>>;  // bit → Unix seconds

// A statistics file: "cache" with one stat, its bits of unlocked achievements in "data" and
// its "AchievementTimes".
QByteArray estatisticas(const QByteArray& statId, const Tempos& tempos, std::int32_t dados = 7) {
    // dados defaults to 7, which sets bits 0, 1 and 2. Each Tempos pair becomes one int32 time
    // under AchievementTimes, narrowed from qint64.
    kvb::Escritor w;
    w.bloco("cache").i32("crc", 12345).i32("PendingChanges", 0).bloco(statId).i32("data", dados);
    w.bloco("AchievementTimes");
    for (const auto& [bit, t] : tempos) w.i32(bit, static_cast<std::int32_t>(t));
    return w.fim().fim().fim().fim();
}

// stats returns the file's full path, because readAchievements starts its notes about a stats file
// with that path.
struct Steam {
    QTemporaryDir dir;
    QString raiz() const { return dir.path(); }
    void esquema(const QString& appId, const QByteArray& bytes) const {
        teste::arquivo(
            raiz(), QStringLiteral("appcache/stats/UserGameStatsSchema_%1.bin").arg(appId), bytes);
    }
    QString stats(const QString& conta, const QString& appId, const QByteArray& bytes) const {
        return teste::arquivo(
            raiz(), QStringLiteral("appcache/stats/UserGameStats_%1_%2.bin").arg(conta, appId),
            bytes);
    }
};

}  // namespace

class TstAchievements : public QObject {
    Q_OBJECT
private slots:
    void semPastaDeStats();
    void catalogo_data();
    void catalogo();
    void desbloqueios();
    void ondeEstaoAsEstatisticas_data();
    void ondeEstaoAsEstatisticas();
    void arquivosDanificados();
    void nomesEEntradas();
    void contagensPostasNaoSomadas();
};

void TstAchievements::semPastaDeStats() {
    // appcache exists but has no stats folder. The result is one note, all counts zero and no
    // first or last time. The existing entry stays, with no achievements.
    Steam s;
    teste::pasta(s.raiz(), QStringLiteral("appcache"));
    Library lib;
    lib.entry(QStringLiteral("440")).name = QStringLiteral("Jogo");
    const AchievementScan scan = readAchievements(lib, s.raiz(), {QStringLiteral("1")});
    QCOMPARE(scan.notes, QStringList{ausente});
    QCOMPARE(ausente.count(QChar(0x2014)), 1);
    QCOMPARE(scan.totalAchievements, 0);
    QCOMPARE(scan.gamesWithAchievements, 0);
    QCOMPARE(scan.unlocked(), 0);
    QCOMPARE(scan.first(), std::nullopt);
    QCOMPARE(scan.last(), std::nullopt);
    QCOMPARE(lib.all().size(), std::size_t(1));
    QCOMPARE(lib.all()[0].achievementsTotal, 0);
}

void TstAchievements::catalogo_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("total");

    // Each row gives the bytes of app 10's schema and the number of achievements they should
    // yield.
    QTest::newRow("tres bits") << esquema("10", "X", 3) << 3;
    QTest::newRow("sem conquistas") << esquema("10", "X", 0) << 0;
    {
        kvb::Escritor w;
        w.bloco("10").bloco("stats");
        stat(w, "1", "achievements", 2);
        stat(w, "2", "Achievements", 1);
        stat(w, "3", "INT", 4);                          // another type
        stat(w, "abc", "ACHIEVEMENTS", 5);               // stat id not a number
        w.bloco("4").str("type", "ACHIEVEMENTS").fim();  // no bits
        w.str("6", "ACHIEVEMENTS");                      // not a block
        // Only stats 1 (two bits) and 2 (one bit) count, whatever the case of ACHIEVEMENTS, so 2 +
        // 1 = 3.
        QTest::newRow("caixa baixa e mista contam, o resto nao")
            << w.fim().fim().fim().bytes() << 3;
    }
    {
        // The numeric types: 4 (as a number or as text, or only in "type_int" in older
        // schemas) and the grouped 5 hold achievements; a counter (1) does not, whatever
        // "type_int" says once "type" is there.
        kvb::Escritor w;
        w.bloco("10").bloco("stats");
        w.bloco("1").i32("type", 4).bloco("bits").bloco("0").fim().fim().fim();
        w.bloco("2").str("type", "4").bloco("bits").bloco("0").fim().bloco("1").fim().fim().fim();
        w.bloco("3").i32("type_int", 4).bloco("bits").bloco("0").fim().fim().fim();
        w.bloco("4").i32("type", 5).bloco("bits").bloco("0").fim().fim().fim();
        w.bloco("5").i32("type", 1).i32("type_int", 4).bloco("bits").bloco("0").fim().fim().fim();
        w.bloco("6").str("type", "INT").bloco("bits").bloco("0").fim().fim().fim();
        // Stats 1 to 4 count with 1, 2, 1 and 1 bits, 5 in all. Stat 5's type 1 wins over its
        // type_int 4, and stat 6 is INT.
        QTest::newRow("tipos numericos 4 e 5") << w.fim().fim().fim().bytes() << 5;
    }
    {
        kvb::Escritor w;
        w.bloco("10").bloco("stats").bloco("1").str("type", "ACHIEVEMENTS").bloco("bits");
        // Five entries sit under bits: blocks named 0, x, -2 and 31, and a plain number named 1.
        // The row expects three of them to count.
        w.bloco("0").fim().bloco("x").fim().i32("1", 1).bloco("-2").fim().bloco("31").fim();
        QTest::newRow("bits: numeros e blocos") << w.fim().fim().fim().fim().fim().bytes() << 3;
    }
    {
        kvb::Escritor w;
        w.str("versao", "1").bloco("outro").bloco("stats");
        stat(w, "1", "ACHIEVEMENTS", 2);
        // The file's first entry is a plain text and its first block is outro, not 10. The stats
        // inside outro are still found, giving 2.
        QTest::newRow("sem a chave do app: o primeiro bloco") << w.fim().fim().fim().bytes() << 2;
    }
    QTest::newRow("sem stats")
        << kvb::Escritor().bloco("10").str("gamename", "X").fim().fim().bytes() << 0;
}

void TstAchievements::catalogo() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, total);
    Steam s;
    s.esquema(QStringLiteral("10"), bytes);
    Library lib;
    lib.entry(QStringLiteral("10"));
    const AchievementScan scan = readAchievements(lib, s.raiz(), {});
    QCOMPARE(scan.notes, QStringList());
    QCOMPARE(scan.totalAchievements, total);
    // An app with at least one achievement counts once in gamesWithAchievements.
    QCOMPARE(scan.gamesWithAchievements, total > 0 ? 1 : 0);
    QCOMPARE(lib.all().size(), std::size_t(1));
    QCOMPARE(lib.entry(QStringLiteral("10")).achievementsTotal, total);
}

void TstAchievements::desbloqueios() {
    Steam s;
    {
        // One achievement stat of three bits and a plain counter.
        kvb::Escritor w;
        w.bloco("440").str("gamename", "Jogo").bloco("stats");
        stat(w, "1", "ACHIEVEMENTS", 3);
        w.bloco("2").str("type", "INT").str("name", "KILLS").fim();
        s.esquema(QStringLiteral("440"), w.fim().fim().fim());
    }
    // Bits 0, 2 and 5 are set: 0 has a time; 2 has none (it counts, undated); 5 is not
    // declared. Bit 1 has a time left over from a reset but its bit is clear. The counter
    // and an undeclared stat are not bitfields, whatever their times say.
    kvb::Escritor a;
    // data 0b100101 is 37, which sets bits 0, 2 and 5. Bit 1 has a time but its bit is clear, and
    // bit 5 lies past the three declared bits.
    a.bloco("cache").i32("crc", 1).bloco("1").i32("data", 0b100101).bloco("AchievementTimes");
    a.i32("0", 1600000000).i32("1", 1650000000).i32("5", 1700000000);
    a.fim().fim().bloco("2").i32("data", 7).bloco("AchievementTimes").i32("0", 1610000000);
    a.fim().fim().bloco("7").i32("data", 1).bloco("AchievementTimes").i32("0", 1620000000);
    a.fim().fim();
    s.stats(QStringLiteral("111"), QStringLiteral("440"), a.fim());
    // A second account with every bit: an achievement already counted never counts twice.
    s.stats(QStringLiteral("222"), QStringLiteral("440"), estatisticas("1", {{"0", 1500000000}}));
    s.stats(QStringLiteral("333"), QStringLiteral("440"), estatisticas("1", {{"0", 1400000000}}));

    Library lib;
    lib.entry(QStringLiteral("440"));
    // Account 111 alone unlocks bits 0 and 2 of three. First and last are both 1600000000, because
    // only bit 0 has a usable time.
    const AchievementScan um = readAchievements(lib, s.raiz(), {QStringLiteral("111")});
    QCOMPARE(um.notes, QStringList());
    QCOMPARE(um.totalAchievements, 3);
    QCOMPARE(um.unlocked(), 2);
    QCOMPARE(um.first(), std::optional<QDateTime>(utc(1600000000)));
    QCOMPARE(um.last(), std::optional<QDateTime>(utc(1600000000)));
    QCOMPARE(lib.entry(QStringLiteral("440")).achievementsUnlocked, 2);

    // Account 222 adds bit 1, since its data 7 sets 0, 1 and 2. Bit 0 is already counted, so it
    // keeps 111's time 1600000000 rather than 222's earlier one. 999 has no file and leaves no
    // note, and 333 is not asked for.
    const AchievementScan scan = readAchievements(
        lib, s.raiz(), {QStringLiteral("111"), QStringLiteral("222"), QStringLiteral("999")});
    QCOMPARE(scan.notes, QStringList());
    QCOMPARE(scan.unlocked(), 3);
    QCOMPARE(scan.unlocks[0].time, utc(1600000000));
    QCOMPARE(scan.unlocks[0].time.timeSpec(), Qt::UTC);
    // Bit 2 from 111 and bit 1 from 222 have no times, so their QDateTime is invalid.
    QVERIFY(!scan.unlocks[1].time.isValid());
    QVERIFY(!scan.unlocks[2].time.isValid());
    QCOMPARE(lib.entry(QStringLiteral("440")).achievementsUnlocked, 3);
    QCOMPARE(lib.entry(QStringLiteral("440")).achievementsTotal, 3);
}

void TstAchievements::ondeEstaoAsEstatisticas_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("desbloqueadas");
    QTest::addColumn<QStringList>("notas");

    // Writes stat 1 with bit 0 set and one time, and closes both blocks, so the rows differ only
    // in what surrounds it.
    auto tempos = [](kvb::Escritor& w) -> kvb::Escritor& {
        return w.bloco("1")
            .i32("data", 1)
            .bloco("AchievementTimes")
            .i32("0", 1600000000)
            .fim()
            .fim();
    };
    kvb::Escritor cache, app, primeiro, naoBloco, vazio;
    // outro comes first, with its own stat 1 holding only a time and no data. The expected single
    // unlock shows that cache is read however late it comes.
    tempos(cache.bloco("outro")
               .bloco("1")
               .bloco("AchievementTimes")
               .i32("0", 5)
               .fim()
               .fim()
               .fim()
               .bloco("cache"));
    tempos(app.bloco("20"));
    tempos(primeiro.i32("versao", 1).bloco("qualquer"));
    tempos(naoBloco.str("20", "x").bloco("qualquer"));
    vazio.i32("versao", 1);
    // Five places for the stats: inside cache, under app id 20, in the first block, nowhere (no
    // note, nothing unlocked), and behind a key 20 that holds text. The last gives a note and 0
    // unlocks even though a block follows it.
    QTest::newRow("cache antes de tudo") << cache.fim().fim().bytes() << 1 << QStringList();
    QTest::newRow("sob o app id") << app.fim().fim().bytes() << 1 << QStringList();
    QTest::newRow("primeiro bloco") << primeiro.fim().fim().bytes() << 1 << QStringList();
    QTest::newRow("nenhum bloco") << vazio.fim().bytes() << 0 << QStringList();
    QTest::newRow("app id que nao e bloco")
        << naoBloco.fim().fim().bytes() << 0
        << QStringList{QStringLiteral("o valor de 20 não é um bloco")};
}

void TstAchievements::ondeEstaoAsEstatisticas() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, desbloqueadas);
    QFETCH(QStringList, notas);
    Steam s;
    s.esquema(QStringLiteral("20"), esquema("20", "X", 1));
    const QString caminho = s.stats(QStringLiteral("5"), QStringLiteral("20"), bytes);
    Library lib;
    lib.entry(QStringLiteral("20"));
    const AchievementScan scan = readAchievements(lib, s.raiz(), {QStringLiteral("5")});
    // Expected notes start with the stats file's path and ": ", as readAchievements writes them.
    for (QString& n : notas) n = caminho + QStringLiteral(": ") + n;
    QCOMPARE(scan.notes, notas);
    QCOMPARE(scan.unlocked(), desbloqueadas);
    QCOMPARE(lib.entry(QStringLiteral("20")).achievementsUnlocked, desbloqueadas);
}

void TstAchievements::arquivosDanificados() {
    Steam s;
    // A schema cut inside a number: one note with the file's name, no entry.
    const QByteArray cortado = esquema("30", "Cortado", 2);
    // numero is the offset just past the five-byte run that ends in the name bit and its
    // terminating zero, where the first bit's four-byte value begins. Keeping only two bytes of
    // that value makes the read fail at that offset.
    const qsizetype numero = cortado.indexOf(QByteArray("\x02"
                                                        "bit\0",
                                                        5)) +
                             5;
    s.esquema(QStringLiteral("30"), cortado.left(numero + 2));
    s.esquema(QStringLiteral("31"), esquema("31", "Bom", 3));
    // Account 1 reads fine; account 2's file is cut, so the whole file is refused; account 3's
    // last time cannot be a date, so its unlock before it stays.
    s.stats(QStringLiteral("1"), QStringLiteral("31"), estatisticas("1", {{"0", 1600000000}}, 1));
    const QByteArray bom = estatisticas("1", {{"0", 1600000100}, {"1", 1600000200}});
    // Cut seven bytes short. The expected note puts the failing four-byte read at bom.size() − 8,
    // and the file gives no bit at all.
    const QString c2 = s.stats(QStringLiteral("2"), QStringLiteral("31"), bom.left(bom.size() - 7));
    kvb::Escritor w;
    w.bloco("cache").bloco("1").i32("data", 7).bloco("AchievementTimes").i32("1", 1600000300);
    // A 64-bit time too large for a date. The expected totals show account 3 adding bit 1, dated
    // before it, but not bit 2.
    w.i64("2", 9'000'000'000'000'000LL);
    const QString c3 =
        s.stats(QStringLiteral("3"), QStringLiteral("31"), w.fim().fim().fim().fim());

    Library lib;
    lib.entry(QStringLiteral("30"));
    lib.entry(QStringLiteral("31"));
    const AchievementScan scan = readAchievements(
        lib, s.raiz(), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // Three notes: app 30's schema at offset numero, account 2's cut file, and account 3's
    // out-of-range time. Schema 30 gives no achievements, so the totals come from schema 31 alone.
    QCOMPARE(scan.notes.size(), 3);
    QVERIFY2(scan.notes.contains(QStringLiteral("UserGameStatsSchema_30.bin: BinKvException: "
                                                "faltam 4 bytes (offset %1)")
                                     .arg(numero)),
             qPrintable(scan.notes.join(u'\n')));
    QVERIFY(scan.notes.contains(
        c2 + QStringLiteral(": BinKvException: faltam 4 bytes (offset %1)").arg(bom.size() - 8)));
    QVERIFY(scan.notes.contains(c3 + QStringLiteral(": tempo fora do alcance: 9000000000000000")));
    // Bit 0 from account 1 and bit 1 from account 3 make 2. The latest time is account 3's
    // 1600000300.
    QCOMPARE(scan.unlocked(), 2);
    QCOMPARE(scan.last(), std::optional<QDateTime>(utc(1600000300)));
    QCOMPARE(lib.entry(QStringLiteral("30")).achievementsTotal, 0);
    QCOMPARE(lib.entry(QStringLiteral("31")).achievementsUnlocked, 2);
    QCOMPARE(scan.totalAchievements, 3);
}

void TstAchievements::nomesEEntradas() {
    Steam s;
    s.esquema(QStringLiteral("228980"), esquema("228980", "Steamworks", 4));
    s.esquema(QStringLiteral("50"), esquema("50", "Novo", 1));
    s.esquema(QStringLiteral("51"), esquema("51", "Outro nome", 1));
    s.esquema(QStringLiteral("52"), esquema("52", QByteArray(), 1));
    s.esquema(QStringLiteral("53"), esquema("53", "Sem nome antes", 0));
    // Names that are not schemas of this exact spelling, and a folder with a schema's name.
    teste::arquivo(s.raiz(), QStringLiteral("appcache/stats/usergamestatsschema_60.bin"),
                   esquema("60", "x", 1));
    teste::arquivo(s.raiz(), QStringLiteral("appcache/stats/UserGameStatsSchema_61.BIN"),
                   esquema("61", "x", 1));
    teste::pasta(s.raiz(), QStringLiteral("appcache/stats/UserGameStatsSchema_62.bin"));

    // A schema is read only for an app the player has (installed or played): 50 is only a
    // cached schema and makes no entry, and its achievements are not the player's.
    Library lib;
    lib.entry(QStringLiteral("51")).name = QStringLiteral("Nome do manifesto");
    lib.entry(QStringLiteral("52"));
    lib.entry(QStringLiteral("53"));
    const AchievementScan scan = readAchievements(lib, s.raiz(), {});
    QCOMPARE(scan.notes, QStringList());
    // Only 51 and 52 have an achievement each, and 53 declares none, so both counts are 2. The
    // schemas of 50 and 228980 belong to no Library entry.
    QCOMPARE(scan.totalAchievements, 2);
    QCOMPARE(scan.gamesWithAchievements, 2);
    QStringList ids;
    // No schema adds an entry, so the app ids are still the three added above.
    for (const LibraryEntry& e : lib.all()) ids << e.appId;
    ids.sort();
    QCOMPARE(ids, (QStringList{QStringLiteral("51"), QStringLiteral("52"), QStringLiteral("53")}));
    // 51 keeps the name it had. 52's schema has no gamename, so it stays unnamed and displays as
    // App 52. 53 had no name and takes its gamename.
    QCOMPARE(lib.entry(QStringLiteral("51")).name,
             std::optional<QString>(QStringLiteral("Nome do manifesto")));
    QCOMPARE(lib.entry(QStringLiteral("52")).name, std::nullopt);
    QCOMPARE(lib.entry(QStringLiteral("52")).displayName(), QStringLiteral("App 52"));
    QCOMPARE(lib.entry(QStringLiteral("53")).name,
             std::optional<QString>(QStringLiteral("Sem nome antes")));
}

void TstAchievements::contagensPostasNaoSomadas() {
    // Two roots for the same app 70. Reading the second into the same Library replaces the first's
    // counts instead of adding to them.
    Steam a, b;
    a.esquema(QStringLiteral("70"), esquema("70", "X", 5));
    a.stats(QStringLiteral("1"), QStringLiteral("70"),
            estatisticas("1", {{"0", 1600000000}, {"1", 1600000001}}));
    b.esquema(QStringLiteral("70"), esquema("70", "X", 2));
    b.stats(QStringLiteral("1"), QStringLiteral("70"), estatisticas("1", {{"0", 1600000000}}));
    Library lib;
    lib.entry(QStringLiteral("70"));
    readAchievements(lib, a.raiz(), {QStringLiteral("1")});
    QCOMPARE(lib.entry(QStringLiteral("70")).achievementsTotal, 5);
    // The default data 7 sets bits 0 to 2, all within the five declared, hence 3 unlocked.
    QCOMPARE(lib.entry(QStringLiteral("70")).achievementsUnlocked, 3);
    // Bit 2 is set but the second schema declares two bits only: 2 of 2, never 3 of 2.
    readAchievements(lib, b.raiz(), {QStringLiteral("1")});
    QCOMPARE(lib.entry(QStringLiteral("70")).achievementsTotal, 2);
    QCOMPARE(lib.entry(QStringLiteral("70")).achievementsUnlocked, 2);
}

QTEST_APPLESS_MAIN(TstAchievements)
#include "tst_achievements.moc"
