#pragma once
// Bounded breadth-first search of the drives for folders that hold "steamapps".
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace lumora {

struct RaizAchada {
    QString pasta;  // the folder that contains "steamapps"
    bool operator==(const RaizAchada&) const = default;
};

// Searches from `pontos` (depth 0) down to three levels below them, within 1.2 seconds;
// gives every folder found, in the order found, including those found before time ran out.
std::vector<RaizAchada> procurarSteamApps(const QStringList& pontos);

namespace detail {

struct OpcoesDaBusca {
    std::int64_t orcamentoUs = 1'200'000;
    // Microseconds since the search started; a monotonic stopwatch when empty.
    std::function<std::int64_t()> relogioUs;
    // Set to the number of folders examined (for the benchmark).
    std::int64_t* visitadas = nullptr;
};

std::vector<RaizAchada> procurarSteamApps(const QStringList& pontos, const OpcoesDaBusca& opcoes);

}  // namespace detail

}  // namespace lumora
