#pragma once
// Game folders for the detection tests: real PE headers of chosen machine types, sizes made
// sparse so that large executables cost no disk.
#include <QByteArray>
#include <QList>
#include <QPair>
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

// One string table of a version resource: key and text pairs, in order.
using TabelaDeVersao = QList<QPair<QString, QString>>;

// `imagemPe(maquina)` with one ".rsrc" section whose resource tree holds one version resource
// (VS_VERSION_INFO with the given string tables, then a VarFileInfo). The section starts at
// file position 0x200 and address 0x1000; the tree's directories at 0x00, 0x18 and 0x30 of it,
// the data entry at 0x48 and the version block at 0x58.
QByteArray imagemComVersao(quint16 maquina, const QList<TabelaDeVersao>& tabelas);
inline constexpr int inicioDosRecursos = 0x200;
inline constexpr int entradaDaVersao = inicioDosRecursos + 0x48;
inline constexpr int blocoDaVersao = inicioDosRecursos + 0x58;

// The games tests' own pair, stricter than the Steam tests' (arvore.h): the path is cleaned and
// a failed write stops the test. Their own namespace keeps the two apart in the one library.
inline namespace arquivos_pe {
// Creates `base`/`relativo` with its parents; gives the full path.
QString pasta(const QString& base, const QString& relativo);
// Writes `conteudo` to `base`/`relativo`, parents created; gives the full path.
QString arquivo(const QString& base, const QString& relativo, const QByteArray& conteudo = {});
}  // namespace arquivos_pe
// An executable of `maquina` at `base`/`relativo`, `tamanho` bytes long (at least the headers).
QString exe(const QString& base, const QString& relativo, quint16 maquina, qint64 tamanho = 0);
// The same with a version resource.
QString exeComVersao(const QString& base, const QString& relativo, quint16 maquina,
                     const QList<TabelaDeVersao>& tabelas);

}  // namespace teste
