/*
 * Checks the date and number wording of the report helpers `mesAno`, `quandoFoi`, `horasCurtas`
 * and `milhar` through Qt Test data-driven rows. Each `_data` slot fills a table of inputs and
 * expected Portuguese strings, and the matching slot fetches one row and compares the helper's
 * output. Most rows depend on the zone the process runs in. `initTestCase` therefore fails the run
 * when `TZ` names a zone the system did not load. `quandoFoiNoFusoDoPc` instead switches `TZ`
 * itself for each row and puts it back before comparing.
 */
#include <QTimeZone>
#include <QtTest>

#include <ctime>
#include <limits>

#include "core/report/datas.h"

using namespace lumora;

namespace {

// Builds a UTC time; the hour defaults to noon so a date-only row stays on its calendar day.
QDateTime utc(int a, int m, int d, int h = 12, int min = 0) {
    return QDateTime(QDate(a, m, d), QTime(h, min), Qt::UTC);
}

// Builds a time in the process's local zone, with the same noon default as `utc`.
QDateTime local(int a, int m, int d, int h = 12, int min = 0) {
    return QDateTime(QDate(a, m, d), QTime(h, min), Qt::LocalTime);
}

}  // namespace

class TstDatas : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every slot, so a mismatch here stops all the zone-dependent rows from
    // passing by accident.
    void initTestCase() {
        // The zone runs are worthless if the zone silently fell back to UTC.
        const QByteArray tz = qgetenv("TZ");
        if (!tz.isEmpty()) QCOMPARE(QTimeZone::systemTimeZoneId(), tz);
    }

    // One row per month, each at noon UTC on the 15th, so no zone in use can move the time into
    // the neighbouring month.
    void mesAno_data() {
        QTest::addColumn<QDateTime>("quando");
        QTest::addColumn<QString>("esperado");
        const char* nomes[] = {"janeiro",  "fevereiro", "março",    "abril",
                               "maio",     "junho",     "julho",    "agosto",
                               "setembro", "outubro",   "novembro", "dezembro"};
        for (int m = 1; m <= 12; ++m)
            QTest::addRow("mes %d", m)
                << utc(2024, m, 15) << QString::fromUtf8(nomes[m - 1]) + QStringLiteral(" de 2024");
        // The year 987 must come out as "987", with no padding to four digits.
        QTest::newRow("ano sem zeros") << utc(987, 7, 1) << QStringLiteral("julho de 987");
        // In Sao Paulo this is still March 31st locally: a UTC time keeps its UTC month.
        QTest::newRow("utc logo apos a virada") << utc(2026, 4, 1, 1, 0) << "abril de 2026";
        // In UTC this local time is already April in zones west of Greenwich.
        QTest::newRow("local antes da virada") << local(2026, 3, 31, 23, 0) << "março de 2026";
        // 00:30 at +03 is 21:30 UTC on 31 December 2025, yet January is expected: a time with a
        // fixed offset is read in its own offset.
        QTest::newRow("fuso fixo +03")
            << QDateTime(QDate(2026, 1, 1), QTime(0, 30), Qt::OffsetFromUTC, 3 * 3600)
            << "janeiro de 2026";
        // An invalid date gives an empty string, not a placeholder month.
        QTest::newRow("invalida") << QDateTime() << QString();
    }
    void mesAno() {
        QFETCH(QDateTime, quando);
        QFETCH(QString, esperado);
        QCOMPARE(lumora::mesAno(quando), esperado);
    }

    // The rows pin these rules: same calendar day gives "hoje", one day back gives "ontem", 2 to 6
    // days give "há N dias", and 7 or more days in the same year give the day and month. Older
    // dates from an earlier year give the month and year, and any future time gives "hoje".
    void quandoFoi_data() {
        QTest::addColumn<QDateTime>("quando");
        QTest::addColumn<QDateTime>("agora");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("mais cedo no mesmo dia")
            << local(2026, 3, 12, 0, 5) << local(2026, 3, 12, 23, 59) << "hoje";
        // The two times are only two minutes apart but fall on different dates, so the count is by
        // calendar day, not by 24-hour blocks.
        QTest::newRow("23:59 visto as 00:01")
            << local(2026, 3, 11, 23, 59) << local(2026, 3, 12, 0, 1) << "ontem";
        // 26 hours apart but spanning 10 to 12 March, so two days, not one.
        QTest::newRow("dois dias")
            << local(2026, 3, 10, 23, 0) << local(2026, 3, 12, 1, 0) << "há 2 dias";
        QTest::newRow("seis dias") << local(2026, 3, 6) << local(2026, 3, 12) << "há 6 dias";
        // Seven days is the first count that switches from "há N dias" to the date.
        QTest::newRow("sete dias") << local(2026, 3, 5) << local(2026, 3, 12) << "em 5 de março";
        QTest::newRow("dia sem zeros")
            << local(2026, 1, 1) << local(2026, 12, 31) << "em 1 de janeiro";
        // Crossing into a new year does not matter while the gap is at most 6 days: 28 December to
        // 2 January is 5.
        QTest::newRow("ano anterior, 5 dias")
            << local(2025, 12, 28) << local(2026, 1, 2) << "há 5 dias";
        // 8 days back and in the previous year, so the year is shown and the day is dropped.
        QTest::newRow("ano anterior, 8 dias")
            << local(2025, 12, 25) << local(2026, 1, 2) << "em dezembro de 2025";
        QTest::newRow("anos atras")
            << local(2019, 2, 3) << local(2026, 1, 2) << "em fevereiro de 2019";
        QTest::newRow("futuro") << local(2026, 3, 20) << local(2026, 3, 12) << "hoje";
        QTest::newRow("futuro, outro ano") << local(2027, 1, 20) << local(2026, 3, 12) << "hoje";
        // Days that lose or gain an hour (New York, Lisbon) or start without a midnight
        // (Sao Paulo, 2018): still counted as calendar days.
        QTest::newRow("ny entra no horario de verao")
            << local(2026, 3, 8) << local(2026, 3, 9) << "ontem";
        QTest::newRow("ny, semana com horario de verao")
            << local(2026, 3, 2) << local(2026, 3, 9) << "em 2 de março";
        QTest::newRow("ny sai do horario de verao")
            << local(2026, 11, 1) << local(2026, 11, 2) << "ontem";
        QTest::newRow("lisboa entra no horario de verao")
            << local(2026, 3, 29) << local(2026, 3, 30) << "ontem";
        QTest::newRow("sao paulo 2018 sem meia-noite")
            << local(2018, 11, 3) << local(2018, 11, 4) << "ontem";
        QTest::newRow("sao paulo 2018, seis dias")
            << local(2018, 10, 29) << local(2018, 11, 4) << "há 6 dias";
    }
    void quandoFoi() {
        QFETCH(QDateTime, quando);
        QFETCH(QDateTime, agora);
        QFETCH(QString, esperado);
        QCOMPARE(lumora::quandoFoi(quando, agora), esperado);
    }

    // The days of the PC's zone, whatever zone the times come in: a game played at 22:30 in
    // São Paulo (01:30 UTC the next day) was played yesterday, not today.
    void quandoFoiNoFusoDoPc_data() {
        QTest::addColumn<QByteArray>("zona");
        QTest::addColumn<QDateTime>("quando");
        QTest::addColumn<QDateTime>("agora");
        QTest::addColumn<QString>("esperado");
        // 01:30 UTC on 11 March falls on the evening of the 10th in zones at UTC-2 or further
        // west. 15:00 UTC stays on the 11th in all four zones used here.
        const QDateTime noite = utc(2026, 3, 11, 1, 30);
        const QDateTime tarde = utc(2026, 3, 11, 15, 0);
        QTest::newRow("utc") << QByteArray("UTC") << noite << tarde << "hoje";
        // At UTC-3 `noite` is 22:30 on the 10th and `tarde` is 12:00 on the 11th, hence "ontem".
        QTest::newRow("sao paulo") << QByteArray("America/Sao_Paulo") << noite << tarde << "ontem";
        QTest::newRow("noronha") << QByteArray("America/Noronha") << noite << tarde << "ontem";
        QTest::newRow("rio branco")
            << QByteArray("America/Rio_Branco") << noite << tarde << "ontem";
        // 02:30 UTC at UTC-2 is 00:30 on the 11th, the same local day as `tarde`.
        QTest::newRow("noronha, meia-noite e meia")
            << QByteArray("America/Noronha") << utc(2026, 3, 11, 2, 30) << tarde << "hoje";
        // Summer time in 2018: 02:30 UTC is 00:30 of the same day, not 23:30 of the one before.
        QTest::newRow("sao paulo 2018, horario de verao")
            << QByteArray("America/Sao_Paulo") << utc(2018, 2, 10, 2, 30) << utc(2018, 2, 10, 12, 0)
            << "hoje";
        QTest::newRow("sao paulo 2018, noite anterior")
            << QByteArray("America/Sao_Paulo") << utc(2018, 2, 10, 1, 30) << utc(2018, 2, 10, 12, 0)
            << "ontem";
        // 01:00 UTC on 1 January 2026 is 22:00 on 31 December 2025 at UTC-3. Nineteen days later,
        // in another year, only the month and year are shown.
        QTest::newRow("virada do ano em sao paulo")
            << QByteArray("America/Sao_Paulo") << utc(2026, 1, 1, 1, 0) << utc(2026, 1, 20)
            << "em dezembro de 2025";
    }
    // Switches the process zone for one row, remembering whether `TZ` existed at all so it can be
    // unset rather than set to empty afterwards.
    void quandoFoiNoFusoDoPc() {
        QFETCH(QByteArray, zona);
        QFETCH(QDateTime, quando);
        QFETCH(QDateTime, agora);
        QFETCH(QString, esperado);
        const QByteArray antes = qgetenv("TZ");
        const bool tinha = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", zona);
        // `tzset` makes the C library reread `TZ`; without it the change would not reach the
        // local-time conversions.
        tzset();
        const QString obtido = lumora::quandoFoi(quando, agora);
        // The zone is restored before `QCOMPARE`, because a failing `QCOMPARE` returns from the
        // slot and would leave the row's zone in place for later rows.
        if (tinha)
            qputenv("TZ", antes);
        else
            qunsetenv("TZ");
        tzset();
        QCOMPARE(obtido, esperado);
    }

    // Minutes are floored to whole hours: 119 gives "1 h". Anything under 60, including 0, gives
    // the "menos de 1 h" wording.
    void horasCurtas_data() {
        QTest::addColumn<qint64>("minutos");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("0") << qint64(0) << "menos de 1 h";
        QTest::newRow("59") << qint64(59) << "menos de 1 h";
        QTest::newRow("60") << qint64(60) << "1 h";
        QTest::newRow("119") << qint64(119) << "1 h";
        QTest::newRow("120") << qint64(120) << "2 h";
        QTest::newRow("6000") << qint64(6000) << "100 h";
        // 740700 minutes is 12345 hours, which must be printed without a thousands separator,
        // unlike `milhar`.
        QTest::newRow("sem separador") << qint64(60 * 12345) << "12345 h";
    }
    void horasCurtas() {
        QFETCH(qint64, minutos);
        QFETCH(QString, esperado);
        QCOMPARE(lumora::horasCurtas(minutos), esperado);
    }

    // Groups of three digits are joined with dots, and a sign is kept in front of the first group.
    void milhar_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("7") << qint64(7) << "7";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1.000";
        QTest::newRow("1234") << qint64(1234) << "1.234";
        QTest::newRow("100000") << qint64(100000) << "100.000";
        QTest::newRow("1234567") << qint64(1234567) << "1.234.567";
        QTest::newRow("-1") << qint64(-1) << "-1";
        QTest::newRow("-999") << qint64(-999) << "-999";
        QTest::newRow("-1000") << qint64(-1000) << "-1.000";
        QTest::newRow("-123456") << qint64(-123456) << "-123.456";
        // Both qint64 extremes are covered; the minimum has no positive qint64 of the same
        // magnitude, so its digits must come out without a sign flip.
        QTest::newRow("maximo") << std::numeric_limits<qint64>::max()
                                << "9.223.372.036.854.775.807";
        QTest::newRow("minimo") << std::numeric_limits<qint64>::min()
                                << "-9.223.372.036.854.775.808";
    }
    void milhar() {
        QFETCH(qint64, n);
        QFETCH(QString, esperado);
        QCOMPARE(lumora::milhar(n), esperado);
    }
};

QTEST_GUILESS_MAIN(TstDatas)
#include "tst_datas.moc"
