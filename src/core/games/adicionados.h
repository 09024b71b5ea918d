#pragma once
// Games the player points at by hand: whether a path is one game, the list file that keeps the
// accepted paths, and each listed path turned back into a game on every scan.
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

#include "core/stores/jogo_instalado.h"

namespace lumora {

// Accepted: the game the path stands for.
struct Adicionado {
    JogoInstalado jogo;
};
// Refused, with the sentence shown to the player.
struct Recusado {
    QString motivo;
};
using Adicao = std::variant<Adicionado, Recusado>;

// "jogos-adicionados.txt" in LOCALAPPDATA's "lumora" folder, else in HOME's
// ".local/share/lumora"; absent when neither variable is set.
std::optional<QString> arquivoDeAdicionados();

// The listed paths, trimmed, without empty lines; empty when the file does not exist. Any other
// failure to read throws FalhaDoSistema.
QStringList lerAdicionados(const QString& arquivo);

// The evaluation alone; writes nothing.
Adicao avaliarCaminho(const QString& caminho);

// Evaluates `caminho` and, when it is a game the list does not hold yet, appends it to the
// list. Additions from any thread or process are serialised, so none is lost.
Adicao adicionarJogo(const QString& arquivo, const QString& caminho);

// The game of store `adicionado` that a listed path stands for; absent when the path is
// neither a file nor a folder any more. `notas`, when given, is told what could not be read
// below it and when the executable search stopped early.
std::optional<JogoInstalado> jogoDoCaminho(const QString& caminho, QStringList* notas = nullptr);

// The first game of another store whose folder holds (or is) the game's folder or executable.
std::optional<JogoInstalado> lojaQueJaConhece(const JogoInstalado& jogo,
                                              const QList<JogoInstalado>& jogos);

// The distinct game folders strictly below `pasta` that the executables stand for, sorted by
// name ignoring case; empty when any of them is `pasta` itself or lies outside it.
QStringList jogosDentroDe(const QString& pasta, const QStringList& executaveis);

namespace detail {

// Writes the lines through the sibling ".novo", flushed, then renamed over the list. Throws
// FalhaDoSistema.
void gravar(const QString& arquivo, const QStringList& linhas);

// The identity of an added game in the list: its executable, else its folder.
QString chaveDoAdicionado(const JogoInstalado& jogo);

// The refusal for a folder that holds several games.
QString variosJogos(const QStringList& pastas);

}  // namespace detail

}  // namespace lumora
