#pragma once
// Guessing a game without a store's help: the folder that names it, the executable that starts
// it, and whether a file is a Windows executable at all. Everything here only reads the disk.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class QIODevice;

namespace lumora {

// The folder whose name is the game's title: `pasta` itself or the first ancestor that is not
// a technical folder ("bin", "Win64", ...). Absent at a drive root, at a container folder
// ("Games", "Program Files", ...) or after six technical folders in a row.
std::optional<QString> pastaQueDaNome(const QString& pasta);

// The executables below `pasta` that could start the game, best first; empty when none
// qualifies. The walk is bounded: 2,000 folder listings, four levels of subfolders, 512
// executables probed and 1.5 s; `notas` is told when it stopped early or a folder was refused.
QStringList executaveisDoJogo(const QString& pasta, QStringList* notas = nullptr);

// 32 or 64 for a Windows executable (i386; x64 or ARM64), absent for anything else.
std::optional<int> bitsDoExecutavel(const QString& arquivo);

namespace detail {

struct Candidato {
    QString caminho;
    std::int64_t pontos = 0;
};

// The ranking with its scores, and the number of folder listings the walk made.
// `notas`, when given, gains a line for a folder that could not be listed and one when a limit
// (folders listed, executables probed, time) stopped the walk early.
std::vector<Candidato> executaveisComPontos(const QString& pasta, int* listagens = nullptr,
                                            QStringList* notas = nullptr);

// The header probe over any readable device positioned anywhere; reads at most 70 bytes.
std::optional<int> bitsDoCabecalho(QIODevice& dispositivo);

// The engine's real "-shipping" executable beside or below a launcher, or absent.
std::optional<QString> shippingAoLado(const QString& executavel);

// Folder names that hold many programs and never name a game (lower-case name).
bool ePastaQueGuarda(const QString& nomeMinusculo);

// Path pieces with Windows' rules on Windows and the native ones elsewhere; results use the
// native separator. A root is its own parent.
QString normalizar(const QString& caminho);
QString absoluto(const QString& caminho);
QString paiDe(const QString& caminho);
QString nomeDe(const QString& caminho);
QString juntar(const QString& pasta, const QString& nome);
bool eRaiz(const QString& caminho);
// The file name without its last extension.
QString semExtensao(const QString& nomeDoArquivo);

}  // namespace detail

}  // namespace lumora
