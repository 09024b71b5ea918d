#pragma once
// A stand-in scan for tests that walk past the first screen.
#include "ui/tela.h"

namespace lumora {

// A scan that finds nothing to tell at once, so the call to action shows.
inline OperacoesDaLeitura leituraImediata() {
    OperacoesDaLeitura o;
    o.carregar = [](const std::optional<QString>&) {
        return Sequencia<Carga>::de({Pronto{Revelacao::semFatos(
            Vazio{MotivoDoVazio::semPartidas, QStringLiteral("Nada"), QString()}, {}, 0, 0)}});
    };
    o.apontarPasta = [](const QString&) { return Sequencia<Apontado>::vazia(); };
    o.escolherPasta = [](QWidget*) { return std::optional<QString>(); };
    return o;
}

}  // namespace lumora
