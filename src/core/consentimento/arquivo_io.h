#pragma once
// A thin file layer for the few writes whose failures are worded by the system's error code
// (access denied, file in use, disk full): QFile would hide the code.
#include <QByteArray>
#include <QString>

#include "core/base/caminhos.h"

#include <optional>
#include <system_error>

namespace lumora::gravacao {

using ::lumora::caminhoNativo;

// Creates `pasta` (native) with any missing parents.
std::error_code criarPastas(const QString& pasta);

// Writes `bytes` to `destino` (native) through the sibling `destino + sufixo`: the sibling
// is replaced, written, flushed to disk and renamed over `destino`. A reader of `destino`
// sees the old file or the new one, never half of one. On failure the sibling is removed and
// `destino` is left as it was.
std::error_code gravarPorCima(const QString& destino, const QByteArray& bytes,
                              const QString& sufixo);

// "acesso negado", "arquivo em uso", "disco cheio", or the system's own text for the code.
QString descreverErro(const std::error_code& erro);

// The failure text of a write: "não consegui gravar PATH: DESCRIPTION (código N)".
QString falhaAoGravar(const QString& caminho, const std::error_code& erro);

}  // namespace lumora::gravacao
