/*
 * Builds the report's facts from the library, the achievement scan and the games found on disk.
 * Each helper looks at one source and returns a Fato with its big number, its sentence and its
 * kind, or none when the data does not support it. montarFatos keeps the present ones in a fixed
 * order: backlog, identity, accumulation, mastery, busiest day, scale.
 */
#include "core/report/fatos.h"

#include <QDate>
#include <QMap>

#include "core/report/datas.h"

namespace lumora {

namespace {

const QString kTravessao = QStringLiteral(" \u2014 ");

QString numero(std::int64_t n) {
    return QString::number(n);
}

// Installed games of any store (the lines with an install time) never played: no minutes,
// no last play and no last activity on disk.
std::optional<Fato> backlog(const QList<JogoAchado>& jogos) {
    std::int64_t n = 0;
    for (const JogoAchado& j : jogos)
        if (j.instaladoEm && j.minutos == 0 && !j.ultimaVez) ++n;
    if (n == 0) return std::nullopt;
    return Fato{numero(n),
                (n == 1 ? QStringLiteral("jogo") : QStringLiteral("jogos")) +
                    QStringLiteral(" que você nunca abriu."),
                TipoFato::backlog};
}

std::optional<Fato> identidade(const Library& library) {
    // Strict > keeps the first of tied entries in library.all() order. Entries with no minutes are
    // never picked, so a library of unplayed games gives none.
    const LibraryEntry* topo = nullptr;
    for (const LibraryEntry& e : library.all())
        if (e.minutes > 0 && (!topo || e.minutes > topo->minutes)) topo = &e;
    if (!topo) return std::nullopt;
    // Hours truncate: 119 minutes shows 1.
    return Fato{numero(topo->minutes / 60) + QStringLiteral(" horas"),
                QStringLiteral("em ") + topo->displayName() + kTravessao +
                    QStringLiteral("seu jogo mais jogado de todos."),
                TipoFato::identidade};
}

std::optional<Fato> acumulo(const AchievementScan& scan) {
    const auto primeira = scan.first();
    const auto ultima = scan.last();
    // None unless the scan has both a first and a last unlock time.
    if (!primeira || !ultima) return std::nullopt;
    // Months as the player lived them: in the PC's time zone.
    return Fato{numero(scan.unlocked()),
                QStringLiteral("conquistas. ") + mesAno(primeira->toLocalTime()) +
                    QStringLiteral(" a ") + mesAno(ultima->toLocalTime()) + QStringLiteral("."),
                TipoFato::acumulo};
}

// Half a percent and up rounds up; exact in integers, where a double product may land a
// hair below the half.
std::int64_t porcento(std::int64_t parte, std::int64_t todo) {
    return (200 * parte + todo) / (2 * todo);
}

std::optional<Fato> dominio(const Library& library) {
    const LibraryEntry* escolhido = nullptr;
    for (const LibraryEntry& e : library.all()) {
        // Games with fewer than 5 achievements, or none unlocked, are skipped. For example, 4/5
        // against a held 7/9 compares 4·9 = 36 with 7·5 = 35, so 4/5 takes over; equal ratios keep
        // the earlier game.
        if (e.achievementsTotal < 5 || e.achievementsUnlocked < 1) continue;
        // a/b > c/d without rounding: a*d > c*b (both totals positive).
        if (!escolhido || std::int64_t{e.achievementsUnlocked} * escolhido->achievementsTotal >
                              std::int64_t{escolhido->achievementsUnlocked} * e.achievementsTotal)
            escolhido = &e;
    }
    if (!escolhido) return std::nullopt;
    return Fato{numero(porcento(escolhido->achievementsUnlocked, escolhido->achievementsTotal)) +
                    QStringLiteral("%"),
                QStringLiteral("de ") + escolhido->displayName() + kTravessao +
                    numero(escolhido->achievementsUnlocked) + QStringLiteral(" de ") +
                    numero(escolhido->achievementsTotal) + QStringLiteral(" conquistas."),
                TipoFato::dominio};
}

std::optional<Fato> sessao(const AchievementScan& scan) {
    // Fewer than 3 unlocks in all can never make a 3-unlock day. Unlocks without a valid time are
    // not counted, and the rest are grouped by local date.
    if (scan.unlocked() < 3) return std::nullopt;
    QMap<QDate, std::int64_t> porDia;
    for (const Unlock& u : scan.unlocks)
        if (u.time.isValid()) ++porDia[u.time.toLocalTime().date()];
    QDate melhor;
    std::int64_t contagem = 0;
    // Ascending dates with >=: among equal counts the latest day wins.
    for (auto it = porDia.cbegin(); it != porDia.cend(); ++it) {
        if (it.value() >= contagem) {
            melhor = it.key();
            contagem = it.value();
        }
    }
    // With no dated unlocks the count stays 0 and the fact is dropped.
    if (contagem < 3) return std::nullopt;
    // The date goes to mesAno as a local noon on that day, and mesAno reads the date in the time's
    // own zone, so it names that day's month.
    return Fato{numero(contagem),
                QStringLiteral("conquistas em um único dia, ") + numero(melhor.day()) +
                    QStringLiteral(" de ") +
                    mesAno(QDateTime(melhor, QTime(12, 0), Qt::LocalTime)) + QStringLiteral("."),
                TipoFato::sessao};
}

std::optional<Fato> escala(const Library& library) {
    const std::int64_t total = library.totalPlayed().count();
    if (total < 60) return std::nullopt;
    QString texto = QStringLiteral("jogadas");
    // There are 1440 minutes in a day: 3000 minutes gives 2 whole days and 50 hours.
    const std::int64_t dias = total / 1440;
    if (dias == 1)
        texto += kTravessao + QStringLiteral("1 dia inteiro");
    else if (dias > 1)
        texto += kTravessao + numero(dias) + QStringLiteral(" dias inteiros");
    return Fato{numero(total / 60) + QStringLiteral(" horas"), texto, TipoFato::escala};
}

}  // namespace

QList<Fato> montarFatos(const Library& library, const AchievementScan& scan,
                        const QList<JogoAchado>& jogos) {
    QList<Fato> fatos;
    for (auto fato : {backlog(jogos), identidade(library), acumulo(scan), dominio(library),
                      sessao(scan), escala(library)})
        if (fato) fatos.append(*fato);
    return fatos;
}

}  // namespace lumora
