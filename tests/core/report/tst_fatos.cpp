/*
 * Checks `montarFatos`, which turns a `Library`, an `AchievementScan` and the report's game lines
 * into an ordered list of `Fato` entries. The anonymous-namespace helpers build these inputs from
 * short literals. They then flatten each result into "tipo|destaque|texto" strings, so a whole
 * report is compared as one list. Rows cover six fact kinds: backlog, identidade, acumulo,
 * dominio, sessao and escala. They also cover thresholds, tie-breaks, rounding and how unlock
 * times are assigned to days and months in the PC's zone. `NoFuso` swaps `TZ` for a scope and
 * restores it on destruction, so zone rows leave no trace even when a comparison fails.
 */
#include <QTimeZone>
#include <QtTest>

#include <ctime>

#include "core/report/fatos.h"

using namespace lumora;

namespace {

QDateTime utc(int a, int m, int d, int h = 12, int min = 0) {
    return QDateTime(QDate(a, m, d), QTime(h, min), Qt::UTC);
}

QDateTime local(int a, int m, int d, int h = 12, int min = 0) {
    return QDateTime(QDate(a, m, d), QTime(h, min), Qt::LocalTime);
}

// The report's lines as if every library entry were an installed Steam game.
QList<JogoAchado> comoInstalados(const Library& lib) {
    // Every line gets the same non-empty fifth value. In `backlogDasLinhas` an empty fifth value
    // is what marks a game as uninstalled, so here each entry counts as installed.
    QList<JogoAchado> jogos;
    for (const LibraryEntry& e : lib.all())
        jogos.append(JogoAchado{e.displayName(), QStringLiteral("Steam"), e.minutes, e.lastPlayed,
                                utc(2025, 1, 1)});
    return jogos;
}

// Runs with TZ set to `zona`, then puts the zone back.
struct NoFuso {
    // Saves the old `TZ` value and whether it existed, then applies the new zone. `tzset` makes
    // the C library reread the variable.
    explicit NoFuso(const QByteArray& zona)
        : antes(qgetenv("TZ")), tinha(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zona);
        tzset();
    }
    // Runs when the object leaves scope, including when `QCOMPARE` returns early on failure. The
    // zone is therefore restored even for failing rows.
    ~NoFuso() {
        if (tinha)
            qputenv("TZ", antes);
        else
            qunsetenv("TZ");
        tzset();
    }
    QByteArray antes;
    bool tinha;
};

// A row of `biblioteca`: brace lists may stop after the id and name, leaving zero minutes, no last
// play and zero achievements.
struct Entrada {
    const char* id;
    std::optional<QString> nome;
    std::int64_t minutos = 0;
    std::optional<QDateTime> ultimaVez = std::nullopt;
    int feitas = 0;
    int total = 0;
};

// Copies each `Entrada` onto the library's entry for its id, field by field.
Library biblioteca(std::initializer_list<Entrada> entradas) {
    Library lib;
    for (const Entrada& e : entradas) {
        LibraryEntry& x = lib.entry(QString::fromLatin1(e.id));
        x.name = e.nome;
        x.minutes = e.minutos;
        x.lastPlayed = e.ultimaVez;
        x.achievementsUnlocked = e.feitas;
        x.achievementsTotal = e.total;
    }
    return lib;
}

// Keeps the unlocks in the given order, so rows can test that the order does not matter.
AchievementScan conquistas(std::initializer_list<QDateTime> tempos) {
    AchievementScan s;
    for (const QDateTime& t : tempos) s.unlocks.append(Unlock{t});
    return s;
}

// Gives the label used in the flattened lines, and "?" for any value outside the listed cases.
const char* nomeDoTipo(TipoFato t) {
    switch (t) {
        case TipoFato::backlog:
            return "backlog";
        case TipoFato::identidade:
            return "identidade";
        case TipoFato::acumulo:
            return "acumulo";
        case TipoFato::dominio:
            return "dominio";
        case TipoFato::sessao:
            return "sessao";
        case TipoFato::escala:
            return "escala";
    }
    return "?";
}

// One line per fact, so a failure shows the whole wording side by side.
QStringList linhas(const QList<Fato>& fatos) {
    // Each `Fato` becomes "tipo|destaque|texto". For example an identidade fact for 120 minutes
    // reads "identidade|2 horas|em Portal — …".
    QStringList saida;
    for (const Fato& f : fatos)
        saida << QString::fromLatin1(nomeDoTipo(f.tipo)) + u'|' + f.destaque + u'|' + f.texto;
    return saida;
}

}  // namespace

// Both types are used as test-table columns and with `QFETCH`, which needs them registered as
// metatypes.
Q_DECLARE_METATYPE(lumora::Library)
Q_DECLARE_METATYPE(lumora::AchievementScan)

class TstFatos : public QObject {
    Q_OBJECT

private slots:
    // Fails the run when `TZ` is set but the system reports another zone, since the local-time
    // rows would then test the wrong zone.
    void initTestCase() {
        const QByteArray tz = qgetenv("TZ");
        if (!tz.isEmpty()) QCOMPARE(QTimeZone::systemTimeZoneId(), tz);
    }

    // Rows that leave out a fact kind expect no line for it at all; the order of the expected
    // lines is part of what is checked.
    void montarFatos_data() {
        QTest::addColumn<Library>("lib");
        QTest::addColumn<AchievementScan>("scan");
        QTest::addColumn<QStringList>("esperado");
        const AchievementScan nada;

        QTest::newRow("nada") << Library() << nada << QStringList();
        // An entry with no name still counts toward the backlog: three entries with no minutes and
        // no last play give 3.
        QTest::newRow("so instalados, nunca jogados")
            << biblioteca({{"10", "A"}, {"20", "B"}, {"30", std::nullopt}}) << nada
            << QStringList{"backlog|3|jogos que você nunca abriu."};
        // With a count of 1 the wording switches to the singular "jogo".
        QTest::newRow("um nunca aberto") << biblioteca({{"10", "A"}}) << nada
                                         << QStringList{"backlog|1|jogo que você nunca abriu."};
        // Having a last-play time is enough to leave the backlog, even with 0 minutes.
        QTest::newRow("aberto sem minutos nao e backlog")
            << biblioteca({{"10", "A", 0, utc(2026, 1, 2)}}) << nada << QStringList();

        // 59 minutes floors to "0 horas" for the top game, while the escala line is absent below
        // 60 minutes.
        QTest::newRow("59 minutos")
            << biblioteca({{"10", "Portal", 59}}) << nada
            << QStringList{"identidade|0 horas|em Portal — seu jogo mais jogado de todos."};
        QTest::newRow("60 minutos")
            << biblioteca({{"10", "Portal", 60}}) << nada
            << QStringList{"identidade|1 horas|em Portal — seu jogo mais jogado de todos.",
                           "escala|1 horas|jogadas"};
        QTest::newRow("119 minutos")
            << biblioteca({{"10", "Portal", 119}}) << nada
            << QStringList{"identidade|1 horas|em Portal — seu jogo mais jogado de todos.",
                           "escala|1 horas|jogadas"};
        QTest::newRow("120 minutos")
            << biblioteca({{"10", "Portal", 120}}) << nada
            << QStringList{"identidade|2 horas|em Portal — seu jogo mais jogado de todos.",
                           "escala|2 horas|jogadas"};
        QTest::newRow("1439 minutos")
            << biblioteca({{"10", "Portal", 1439}}) << nada
            << QStringList{"identidade|23 horas|em Portal — seu jogo mais jogado de todos.",
                           "escala|23 horas|jogadas"};
        // 1000 + 440 = 1440 minutes = 24 hours, the first total that adds "1 dia inteiro";
        // identidade still shows only Portal's 16 hours.
        QTest::newRow("um dia inteiro")
            << biblioteca({{"10", "Portal", 1000}, {"20", "Hades", 440}}) << nada
            << QStringList{"identidade|16 horas|em Portal — seu jogo mais jogado de todos.",
                           "escala|24 horas|jogadas — 1 dia inteiro"};
        QTest::newRow("2880 minutos")
            << biblioteca({{"10", "Portal", 2880}}) << nada
            << QStringList{"identidade|48 horas|em Portal — seu jogo mais jogado de todos.",
                           "escala|48 horas|jogadas — 2 dias inteiros"};
        // 100000 minutes floors to 1666 hours and 69 whole days (100000 / 1440 ≈ 69.4), with no
        // thousands separator.
        QTest::newRow("numeros sem separador")
            << biblioteca({{"10", "Portal", 100000}}) << nada
            << QStringList{"identidade|1666 horas|em Portal — seu jogo mais jogado de todos.",
                           "escala|1666 horas|jogadas — 69 dias inteiros"};
        // The top game is the one with most minutes, wherever it sits; the total counts all.
        QTest::newRow("jogo do topo")
            << biblioteca({{"10", "A", 30}, {"20", "B", 500}, {"30", "C", 200}, {"40", "D"}})
            << nada
            << QStringList{"backlog|1|jogo que você nunca abriu.",
                           "identidade|8 horas|em B — seu jogo mais jogado de todos.",
                           "escala|12 horas|jogadas"};
        // A name of this form is expected to show as "App 4242" in the text.
        QTest::newRow("nome provisorio da steam")
            << biblioteca({{"4242", "ValveTestApp4242", 90}}) << nada
            << QStringList{"identidade|1 horas|em App 4242 — seu jogo mais jogado de todos.",
                           "escala|1 horas|jogadas"};

        // A single unlock gives a span whose start and end are the same month.
        QTest::newRow("uma conquista")
            << Library() << conquistas({local(2026, 3, 5)})
            << QStringList{"acumulo|1|conquistas. março de 2026 a março de 2026."};
        // Out of order on purpose: the span runs from the earliest to the latest.
        QTest::newRow("conquistas fora de ordem")
            << Library() << conquistas({local(2026, 5, 1), local(2024, 1, 9), local(2025, 2, 3)})
            << QStringList{"acumulo|3|conquistas. janeiro de 2024 a maio de 2026."};
        // In Sao Paulo these are March 31st and July 1st local time.
        QTest::newRow("meses utc")
            << Library() << conquistas({local(2026, 4, 1, 1, 0), local(2026, 6, 30, 23, 30)})
            << QStringList{"acumulo|2|conquistas. abril de 2026 a junho de 2026."};

        // A fully completed game is left out of dominio, as is one with nothing unlocked; the
        // last-play time keeps it out of the backlog.
        QTest::newRow("4 de 4 nao domina")
            << biblioteca({{"10", "A", 0, utc(2026, 1, 1), 4, 4}}) << nada << QStringList();
        QTest::newRow("0 de 5 nao domina")
            << biblioteca({{"10", "A", 0, utc(2026, 1, 1), 0, 5}}) << nada << QStringList();
        // 0 minutes gives no identidade line, so the dominio fact stands alone: 1 of 5 is 20%.
        QTest::newRow("1 de 5") << biblioteca({{"10", "Hades", 0, utc(2026, 1, 1), 1, 5}}) << nada
                                << QStringList{"dominio|20%|de Hades — 1 de 5 conquistas."};
        // Ratios are 30%, 40%, excluded (complete) and 35%, so B wins at 40% even though D has
        // more unlocks.
        QTest::newRow("maior razao vence")
            << biblioteca({{"10", "A", 0, utc(2026, 1, 1), 3, 10},
                           {"20", "B", 0, utc(2026, 1, 1), 2, 5},
                           {"30", "C", 0, utc(2026, 1, 1), 4, 4},
                           {"40", "D", 0, utc(2026, 1, 1), 7, 20}})
            << nada << QStringList{"dominio|40%|de B — 2 de 5 conquistas."};

        // Two unlocks on one day do not make a sessao line.
        QTest::newRow("duas conquistas")
            << Library() << conquistas({local(2026, 3, 5), local(2026, 3, 5, 13)})
            << QStringList{"acumulo|2|conquistas. março de 2026 a março de 2026."};
        // Five unlocks spread one per day also give no sessao line; it takes at least three on the
        // same day.
        QTest::newRow("cinco dias com uma")
            << Library()
            << conquistas({local(2026, 3, 1), local(2026, 3, 2), local(2026, 3, 3),
                           local(2026, 3, 4), local(2026, 3, 5)})
            << QStringList{"acumulo|5|conquistas. março de 2026 a março de 2026."};
        // Three unlocks on 5 March give the sessao line; the fourth, in April, only widens the
        // acumulo span.
        QTest::newRow("tres num dia")
            << Library()
            << conquistas(
                   {utc(2026, 3, 5, 9), utc(2026, 3, 5, 10), utc(2026, 3, 5, 11), utc(2026, 4, 1)})
            << QStringList{"acumulo|4|conquistas. março de 2026 a abril de 2026.",
                           "sessao|3|conquistas em um único dia, 5 de março de 2026."};
        // Listed latest day first, so neither list order nor first-found decides.
        QTest::newRow("dois melhores dias, vence o mais recente")
            << Library()
            << conquistas({local(2026, 2, 20, 1), local(2026, 2, 20, 2), local(2026, 2, 20, 3),
                           local(2026, 2, 7, 1), local(2026, 2, 7, 2), local(2026, 2, 7, 3)})
            << QStringList{"acumulo|6|conquistas. fevereiro de 2026 a fevereiro de 2026.",
                           "sessao|3|conquistas em um único dia, 20 de fevereiro de 2026."};
        // Four unlocks on 31 December beat three on 2 January, although the later day would win a
        // tie.
        QTest::newRow("mais conquistas vence a data")
            << Library()
            << conquistas({local(2025, 12, 31, 1), local(2025, 12, 31, 2), local(2025, 12, 31, 3),
                           local(2025, 12, 31, 4), local(2026, 1, 2, 1), local(2026, 1, 2, 2),
                           local(2026, 1, 2, 3)})
            << QStringList{"acumulo|7|conquistas. dezembro de 2025 a janeiro de 2026.",
                           "sessao|4|conquistas em um único dia, 31 de dezembro de 2025."};
        // 23:30 and 00:30 are different days: the 10th has 3, the 11th 2, not 5 on one day.
        QTest::newRow("virada da meia-noite")
            << Library()
            << conquistas({local(2026, 5, 10, 12), local(2026, 5, 10, 18),
                           local(2026, 5, 10, 23, 30), local(2026, 5, 11, 0, 30),
                           local(2026, 5, 11, 1, 0)})
            << QStringList{"acumulo|5|conquistas. maio de 2026 a maio de 2026.",
                           "sessao|3|conquistas em um único dia, 10 de maio de 2026."};
        // 08:00 at +10:00 is 22:00 UTC on 10 May. The expected day is the 10th, so the time is
        // converted to the PC's zone rather than read in its own offset.
        QTest::newRow("hora com fuso fixo conta pelo dia do pc")
            << Library()
            << conquistas({QDateTime(QDate(2026, 5, 11), QTime(8, 0), Qt::OffsetFromUTC, 36000),
                           QDateTime(QDate(2026, 5, 11), QTime(8, 5), Qt::OffsetFromUTC, 36000),
                           QDateTime(QDate(2026, 5, 11), QTime(8, 9), Qt::OffsetFromUTC, 36000)})
            << QStringList{"acumulo|3|conquistas. maio de 2026 a maio de 2026.",
                           "sessao|3|conquistas em um único dia, 10 de maio de 2026."};

        // Pins the fixed order of all six kinds. Portal has 3000 minutes, so 50 hours. The total
        // is 3500 minutes, so 58 hours and 2 whole days. Portal's 90% beats Hades's 67%, and 15
        // January holds three unlocks.
        QTest::newRow("os seis, em ordem")
            << biblioteca({{"10", "Portal", 3000, utc(2026, 3, 1), 9, 10},
                           {"20", "Hades", 500, utc(2026, 3, 2), 2, 3},
                           {"30", "Celeste"},
                           {"40", std::nullopt}})
            << conquistas({local(2025, 11, 2), local(2026, 1, 15, 8), local(2026, 1, 15, 9),
                           local(2026, 1, 15, 22)})
            << QStringList{"backlog|2|jogos que você nunca abriu.",
                           "identidade|50 horas|em Portal — seu jogo mais jogado de todos.",
                           "acumulo|4|conquistas. novembro de 2025 a janeiro de 2026.",
                           "dominio|90%|de Portal — 9 de 10 conquistas.",
                           "sessao|3|conquistas em um único dia, 15 de janeiro de 2026.",
                           "escala|58 horas|jogadas — 2 dias inteiros"};
    }
    // `comoInstalados(lib)` supplies the game lines, so the backlog here follows the library
    // entries.
    void montarFatos() {
        QFETCH(Library, lib);
        QFETCH(AchievementScan, scan);
        QFETCH(QStringList, esperado);
        QCOMPARE(linhas(lumora::montarFatos(lib, scan, comoInstalados(lib))), esperado);
    }

    // Halves round away from zero, and exactly: 1/8 and 5/8 are exact halves, 7/200 is not
    // one in binary (3.5000000000000004) and 29/200 lands below it (14.499999999999998).
    void porcentagem_data() {
        // 1/8 = 12.5 rounds to 13, 5/8 = 62.5 to 63, 1/200 = 0.5 to 1 and 199/200 = 99.5 to 100.
        QTest::addColumn<int>("feitas");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("destaque");
        QTest::newRow("1 de 5") << 1 << 5 << "20%";
        QTest::newRow("2 de 6") << 2 << 6 << "33%";
        QTest::newRow("4 de 6") << 4 << 6 << "67%";
        QTest::newRow("1 de 8") << 1 << 8 << "13%";
        QTest::newRow("5 de 8") << 5 << 8 << "63%";
        QTest::newRow("1 de 200") << 1 << 200 << "1%";
        // 29/200 is 14.5 exactly as a fraction; the expected 15 shows the result follows the exact
        // half, not the binary double.
        QTest::newRow("29 de 200") << 29 << 200 << "15%";
        QTest::newRow("199 de 200") << 199 << 200 << "100%";
        // 1/201 ≈ 0.497 rounds down to 0%, kept apart from the 0-of-N exclusion because 1 is
        // unlocked.
        QTest::newRow("1 de 201") << 1 << 201 << "0%";
        QTest::newRow("5 de 5") << 5 << 5 << "100%";
    }
    // Each row is a library with one game, so the ratio is checked only through the wording of the
    // report.
    void porcentagem() {
        QFETCH(int, feitas);
        QFETCH(int, total);
        QFETCH(QString, destaque);
        // Zero minutes and a set last-play time keep identidade, escala and backlog out, so
        // exactly one fact is expected.
        const Library lib = biblioteca({{"10", "X", 0, utc(2026, 1, 1), feitas, total}});
        const QList<Fato> fatos = lumora::montarFatos(lib, AchievementScan(), comoInstalados(lib));
        QCOMPARE(fatos.size(), 1);
        QCOMPARE(fatos[0].tipo, TipoFato::dominio);
        QCOMPARE(fatos[0].destaque, destaque);
    }

    // Unlock times are points in time; the best day and the months are the player's, in the
    // PC's zone. An evening in Brazil is the next day in UTC.
    void diasNoFusoDoPc_data() {
        // Each row sets the zone itself through `NoFuso`, so these expectations do not depend on
        // the zone the suite runs in.
        QTest::addColumn<QByteArray>("zona");
        QTest::addColumn<AchievementScan>("scan");
        QTest::addColumn<QStringList>("esperado");
        // 01:00, 01:30 and 02:00 UTC on 11 May: one hour apart in total, so only the zone decides
        // which day they land on.
        const AchievementScan noite =
            conquistas({utc(2026, 5, 11, 1, 0), utc(2026, 5, 11, 1, 30), utc(2026, 5, 11, 2, 0)});
        QTest::newRow("utc") << QByteArray("UTC") << noite
                             << QStringList{"acumulo|3|conquistas. maio de 2026 a maio de 2026.",
                                            "sessao|3|conquistas em um único dia, 11 de maio de "
                                            "2026."};
        // At UTC-3 these are 22:00 to 23:00 on the 10th, so the best day is the 10th.
        QTest::newRow("sao paulo, noite anterior")
            << QByteArray("America/Sao_Paulo") << noite
            << QStringList{"acumulo|3|conquistas. maio de 2026 a maio de 2026.",
                           "sessao|3|conquistas em um único dia, 10 de maio de 2026."};
        // Further west the three times still fall together on the 10th.
        QTest::newRow("rio branco") << QByteArray("America/Rio_Branco") << noite
                                    << QStringList{
                                           "acumulo|3|conquistas. maio de 2026 a maio de "
                                           "2026.",
                                           "sessao|3|conquistas em um único dia, 10 de "
                                           "maio de 2026."};
        // UTC-2: 23:00, 23:30 on the 10th and midnight on the 11th: no day has three.
        QTest::newRow("noronha divide a noite")
            << QByteArray("America/Noronha") << noite
            << QStringList{"acumulo|3|conquistas. maio de 2026 a maio de 2026."};
        // February 2018, summer time (UTC-2): 00:10 to 00:30 on the 10th, not the 9th.
        QTest::newRow("sao paulo 2018, horario de verao")
            << QByteArray("America/Sao_Paulo")
            << conquistas(
                   {utc(2018, 2, 10, 2, 10), utc(2018, 2, 10, 2, 20), utc(2018, 2, 10, 2, 30)})
            << QStringList{"acumulo|3|conquistas. fevereiro de 2018 a fevereiro de 2018.",
                           "sessao|3|conquistas em um único dia, 10 de fevereiro de 2018."};
        // The month range too: 22:00 on 31 March in São Paulo is April in UTC.
        QTest::newRow("sao paulo, mes da virada")
            << QByteArray("America/Sao_Paulo")
            << conquistas({utc(2026, 1, 10), utc(2026, 4, 1, 1, 0)})
            << QStringList{"acumulo|2|conquistas. janeiro de 2026 a março de 2026."};
    }
    // An empty library and no game lines leave only the acumulo and sessao facts to compare.
    void diasNoFusoDoPc() {
        QFETCH(QByteArray, zona);
        QFETCH(AchievementScan, scan);
        QFETCH(QStringList, esperado);
        // Kept alive until the end of the slot, so the zone stays set during `montarFatos` and the
        // comparison.
        const NoFuso fuso(zona);
        QCOMPARE(linhas(lumora::montarFatos(Library(), scan, {})), esperado);
    }

    // The backlog counts the report's installed lines of any store with no minutes, no last
    // play and no last activity; lines of games no longer installed never count.
    void backlogDasLinhas() {
        // Only "Epic nunca aberto" and "Steam nunca aberto" count. The GOG line has a time in the
        // fourth field, "Steam jogado" has minutes, and "Desinstalado" lacks the fifth value.
        const QList<JogoAchado> jogos = {
            {"Epic nunca aberto", "Epic Games", 0, std::nullopt, utc(2025, 1, 1)},
            {"GOG com atividade", "GOG", 0, utc(2026, 1, 1), utc(2025, 1, 1)},
            {"Steam jogado", "Steam", 30, std::nullopt, utc(2025, 1, 1)},
            {"Steam nunca aberto", "Steam", 0, std::nullopt, utc(2025, 1, 1)},
            {"Desinstalado", "Steam", 0, std::nullopt, std::nullopt},
        };
        QCOMPARE(linhas(lumora::montarFatos(Library(), AchievementScan(), jogos)),
                 QStringList{"backlog|2|jogos que você nunca abriu."});
    }
};

QTEST_GUILESS_MAIN(TstFatos)
#include "tst_fatos.moc"
