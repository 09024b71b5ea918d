#pragma once
// Game folders for the detection tests: real PE headers of chosen machine types, sizes made
// sparse so that large executables cost no disk.
#include <QByteArray>
#include <QString>

namespace teste {

enum Maquina : quint16 {
    i386 = 0x014C,
    x64 = 0x8664,
    arm64 = 0xAA64,
    armnt = 0x01C4,  // 32-bit ARM: a real image the program does not run
};

// The headers of a minimal valid image (DOS stub header, PE signature, file header and the
// optional header of the word size that goes with `maquina`), no sections.
QByteArray imagemPe(quint16 maquina);

// Creates `base`/`relativo` with its parents; gives the full path.
QString pasta(const QString& base, const QString& relativo);
// Writes `conteudo` to `base`/`relativo`, parents created; gives the full path.
QString arquivo(const QString& base, const QString& relativo, const QByteArray& conteudo = {});
// An executable of `maquina` at `base`/`relativo`, `tamanho` bytes long (at least the headers).
QString exe(const QString& base, const QString& relativo, quint16 maquina, qint64 tamanho = 0);

}  // namespace teste
