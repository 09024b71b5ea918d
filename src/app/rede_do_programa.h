#pragma once
// Where the program finds its network part (rede/rede.h): linked in on Windows; elsewhere the
// module lumora-rede.so in the executable's own folder, loaded once, by its full path only
// (never through a search path, where a planted library would load instead).
#include <QObject>
#include <QString>

#include <functional>

#include "rede/rede.h"

namespace lumora {

// The network part, loaded on the calling thread the first time; null when it cannot be
// loaded, with the reason, in Portuguese, in `erro`.
const rede::Rede* redeDoPrograma(QString* erro = nullptr);

// Loads the network part on a worker, then calls `pronta` on `contexto`'s thread (with null
// when it could not be loaded). Nothing is called once `contexto` is gone.
void carregarRedeAoFundo(QObject* contexto, std::function<void(const rede::Rede*)> pronta);

// The download's worker body, taken from the network part when the download starts.
void trabalharNaRede(const detail::InicioDoTrabalho& inicio,
                     const detail::RespostaDoTrabalho& resposta, std::stop_token parada);

namespace detail {
// Off Windows: loads the module at the absolute path `modulo` and checks that it is this
// build's network part; null with the reason in `erro` otherwise.
const rede::Rede* carregarRede(const QString& modulo, QString* erro);
}  // namespace detail

}  // namespace lumora
