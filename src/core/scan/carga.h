#pragma once
// The scan's load states, and the outcomes of pointing at a folder.
#include <QString>
#include <QStringList>

#include <array>
#include <variant>

#include "core/report/modelo.h"

namespace lumora {

// A phase has started; `texto` is one of `textosDasFases`.
struct Carregando {
    QString texto;
    bool operator==(const Carregando&) const = default;
};
// The report is ready. Always the last state. `notas`: what could not be read (a locked
// folder, a looping link, a damaged or oversized file), one line each, for the diagnostics.
struct Pronto {
    Revelacao revelacao;
    QStringList notas = {};
    bool operator==(const Pronto&) const = default;
};
// Neither Steam nor any installed game was found; the lines say why. Always the last state.
struct SemJogos {
    QStringList linhas;
    bool operator==(const SemJogos&) const = default;
};
// The scan failed; the error's text form. Always the last state.
struct Falhou {
    QString mensagem;
    bool operator==(const Falhou&) const = default;
};

using Carga = std::variant<Carregando, Pronto, SemJogos, Falhou>;

// The first screen recognises the phases by these exact texts, in this order.
inline const std::array<QString, 4>& textosDasFases() {
    static const std::array<QString, 4> textos = {
        QStringLiteral("Procurando seus jogos..."),
        QStringLiteral("Lendo sua biblioteca..."),
        QStringLiteral("Reconstruindo suas conquistas..."),
        QStringLiteral("Analisando sua jornada de jogador..."),
    };
    return textos;
}

// The path holds "steamapps": the screen scans again with it.
struct RaizDaSteam {
    QString raiz;
    bool operator==(const RaizDaSteam&) const = default;
};
// Accepted as a game and kept in the list.
struct JogoApontado {
    bool operator==(const JogoApontado&) const = default;
};
// Refused; the sentence to show.
struct NaoApontado {
    QString motivo;
    bool operator==(const NaoApontado&) const = default;
};

using Apontado = std::variant<RaizDaSteam, JogoApontado, NaoApontado>;

}  // namespace lumora
