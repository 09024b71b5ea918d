#pragma once
// Strict UTF-8 for the Steam readers: a file that is not valid UTF-8 is damaged, never guessed at.
#include <QByteArrayView>
#include <QString>

#include "core/base/falhas.h"

namespace lumora {

// Offset of the first byte that breaks UTF-8 (overlong forms, surrogates and cut sequences
// included), or -1 when the whole text is valid.
qsizetype primeiroByteInvalido(QByteArrayView bytes);
// Strict UTF-8; a byte-order mark stays in the text as U+FEFF. Throws ParseError (Format::Utf8),
// whose text says where.
QString decodificarUtf8(QByteArrayView bytes);
// The same without a leading byte-order mark: Steam's files are read this way, since some
// tools that edit them write one.
QString decodificarSemMarca(QByteArrayView bytes);

}  // namespace lumora
