/*
 * Unit tests for the report model and the Steam library types. They check that a Revelacao carries
 * either facts or an empty-report explanation, and when it counts as having a story. They also
 * check how a library entry picks its display name, how the library keeps and sums its entries,
 * and how an achievement scan finds its earliest and latest unlock. Each slot builds small values
 * by hand and checks one accessor at a time, with no files or processes involved.
 */
#include <QtTest>

#include <stdexcept>

#include "core/report/modelo.h"
#include "core/steam/achievements.h"
#include "core/steam/library.h"

using namespace lumora;

namespace {

// Builds a UTC timestamp on the hour h (noon by default), so comparisons don't depend on the
// machine's time zone.
QDateTime utc(int a, int m, int d, int h = 12) {
    return QDateTime(QDate(a, m, d), QTime(h, 0), Qt::UTC);
}

// Shared empty-report explanation for the semFatos cases; invariante reads its title and detail
// back verbatim.
const Vazio kVazio{MotivoDoVazio::semHistorico, QStringLiteral("t"), QStringLiteral("d")};

}  // namespace

// Registers Revelacao as a metatype so it can be a column of the data-driven temHistoria test and
// be fetched with QFETCH.
Q_DECLARE_METATYPE(lumora::Revelacao)

class TstModelo : public QObject {
    Q_OBJECT

private slots:
    void invariante() {
        // A report built as having facts but given an empty fact list is rejected with
        // std::invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Revelacao::comFatos({}, {}, 10, 1));

        const Revelacao com =
            Revelacao::comFatos({Fato{"3", "jogos que você nunca abriu.", TipoFato::backlog}},
                                {JogoAchado{"A", "Steam", 5, {}, {}}}, 5, 2);
        QCOMPARE(com.fatos().size(), 1);
        // A report with facts carries none of the empty-report fields.
        QVERIFY(!com.motivoVazio() && !com.tituloVazio() && !com.detalheVazio());
        QCOMPARE(com.minutosJogados(), 5);
        QCOMPARE(com.contasComHistorico(), 2);

        // semFatos takes the explanation in place of facts; the last two arguments are minutes
        // played and accounts with history, as the comFatos checks above show (5 and 2).
        const Revelacao sem = Revelacao::semFatos(kVazio, {}, 0, 1);
        QVERIFY(sem.fatos().isEmpty());
        QCOMPARE(sem.motivoVazio(), MotivoDoVazio::semHistorico);
        QCOMPARE(sem.tituloVazio(), QStringLiteral("t"));
        QCOMPARE(sem.detalheVazio(), QStringLiteral("d"));
    }

    void temHistoria_data() {
        QTest::addColumn<Revelacao>("revelacao");
        QTest::addColumn<bool>("esperado");
        // Installed but never played: zero minutes and no last-played time, only an install date,
        // which by itself doesn't count as history.
        const JogoAchado intocado{"A", "GOG", 0, std::nullopt, utc(2025, 1, 1)};
        QTest::newRow("nada") << Revelacao::semFatos(kVazio, {}, 0, 1) << false;
        QTest::newRow("so jogos intocados")
            << Revelacao::semFatos(kVazio, {intocado, intocado}, 0, 1) << false;
        // One game with a last-played time is enough, even at zero minutes and beside untouched
        // games.
        QTest::newRow("um jogo com ultima vez")
            << Revelacao::semFatos(
                   kVazio, {intocado, JogoAchado{"B", "Epic", 0, utc(2025, 2, 1), {}}}, 0, 1)
            << true;
        // A single minute on one game counts.
        QTest::newRow("um jogo com 1 minuto")
            << Revelacao::semFatos(kVazio, {JogoAchado{"B", "Steam", 1, {}, {}}}, 0, 1) << true;
        // Minutes in the report total count even with no games listed.
        QTest::newRow("minutos no total") << Revelacao::semFatos(kVazio, {}, 1, 1) << true;
        // Facts alone count, with no games and no minutes.
        QTest::newRow("com fatos")
            << Revelacao::comFatos({Fato{"1", "jogo que você nunca abriu.", TipoFato::backlog}}, {},
                                   0, 1)
            << true;
    }
    void temHistoria() {
        QFETCH(Revelacao, revelacao);
        QFETCH(bool, esperado);
        QCOMPARE(revelacao.temHistoria(), esperado);
    }

    void displayName_data() {
        QTest::addColumn<std::optional<QString>>("nome");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("nome") << std::optional<QString>("Portal 2") << "Portal 2";
        // With no name, or an empty one, the entry falls back to "App " followed by its app id.
        QTest::newRow("ausente") << std::optional<QString>() << "App 620";
        QTest::newRow("vazio") << std::optional<QString>("") << "App 620";
        // A name of the form ValveTestApp plus the id is treated as a placeholder and replaced;
        // the lowercase row shows the match is case-sensitive.
        QTest::newRow("provisorio") << std::optional<QString>("ValveTestApp620") << "App 620";
        QTest::newRow("provisorio em minusculas")
            << std::optional<QString>("valvetestapp620") << "valvetestapp620";
    }
    void displayName() {
        QFETCH(std::optional<QString>, nome);
        QFETCH(QString, esperado);
        LibraryEntry e;
        e.appId = QStringLiteral("620");
        e.name = nome;
        QCOMPARE(e.displayName(), esperado);
    }

    // Entries keep the order of first meeting; an existing one is found, not duplicated, and
    // a reference taken earlier survives later additions.
    void biblioteca() {
        Library lib;
        LibraryEntry& primeiro = lib.entry("30");
        primeiro.minutes = 10;
        // A hundred more entries are added in between; primeiro must still refer to the first
        // entry afterwards, so growth must not move existing entries.
        for (int i = 0; i < 100; ++i) lib.entry(QString::number(1000 + i)).minutes = 1;
        lib.entry("20").minutes = 5;
        // Looking up an existing id returns the same object instead of adding a second one.
        QCOMPARE(&lib.entry("30"), &primeiro);
        primeiro.minutes += 7;

        // 100 filler entries plus "30" and "20" make 102, kept in insertion order with "30" first
        // and "20" last.
        QCOMPARE(lib.all().size(), std::size_t{102});
        QCOMPARE(lib.all().front().appId, QStringLiteral("30"));
        QCOMPARE(lib.all().back().appId, QStringLiteral("20"));
        // 10 set at first, plus 7 added through the old reference after all the additions, gives
        // 17.
        QCOMPARE(lib.all().front().minutes, 17);
        // A fresh entry starts with no achievements and no accounts.
        QCOMPARE(lib.entry("20").achievementsTotal, 0);
        QVERIFY(lib.entry("20").accountIds.isEmpty());
        // 17 + 100 × 1 + 5 = 122 minutes.
        QCOMPARE(lib.totalPlayed(), std::chrono::minutes(17 + 100 + 5));
        QCOMPARE(lib.all().front().played(), std::chrono::minutes(17));
        // An empty library totals zero.
        QVERIFY(Library().totalPlayed() == std::chrono::minutes(0));

        // Exclusion matches the whole id, not a prefix: the same digits with a trailing 0 aren't
        // excluded.
        QVERIFY(isExcludedAppId("228980"));
        QVERIFY(!isExcludedAppId("2289800"));
    }

    void primeiraEUltima() {
        // With no unlocks the count is zero and first and last are both empty.
        AchievementScan vazio;
        QCOMPARE(vazio.unlocked(), 0);
        QVERIFY(!vazio.first() && !vazio.last());

        AchievementScan uma;
        // With one unlock, that unlock is both the first and the last.
        uma.unlocks = {Unlock{utc(2026, 3, 5)}};
        QCOMPARE(uma.first(), utc(2026, 3, 5));
        QCOMPARE(uma.last(), utc(2026, 3, 5));

        AchievementScan varias;
        // The unlocks are out of order: first and last must be the earliest and latest timestamps,
        // not the ends of the list.
        varias.unlocks = {Unlock{utc(2025, 6, 1)}, Unlock{utc(2024, 1, 1)}, Unlock{utc(2026, 2, 2)},
                          Unlock{utc(2025, 1, 1)}};
        QCOMPARE(varias.unlocked(), 4);
        QCOMPARE(varias.first(), utc(2024, 1, 1));
        QCOMPARE(varias.last(), utc(2026, 2, 2));
    }
};

QTEST_GUILESS_MAIN(TstModelo)
#include "tst_modelo.moc"
