#pragma once
// The installed game as every store reader reports it, and the one order of the merged list.
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace lumora {

enum class Loja {
    steam,
    epic,
    gog,
    xbox,
    adicionado,
    riot,
    ea,
    ubisoft,
    battlenet,
    rockstar,
    amazon,
    itch
};

// The store's name as shown to the user.
QString rotulo(Loja loja);

struct JogoInstalado {
    QString titulo;
    Loja loja = Loja::steam;
    QString pasta;                      // as the store gave it; compare only through chaveDoCaminho
    std::optional<QString> executavel;  // only when the file existed when the store was read
    QDateTime nascimento;               // creation time of `pasta`
    bool operator==(const JogoInstalado&) const = default;
};

// Lower case, backslashes, no trailing separator except after a drive root ("c:\\"). Nothing
// is resolved: two paths are the same place exactly when their keys are equal.
QString chaveDoCaminho(const QString& caminho);

// Newest first, then titles by UTF-16 code units; of the records that share a place the first
// one stays. A game added by hand with an executable is identified by that executable.
QList<JogoInstalado> ordenarSemRepetir(const QList<JogoInstalado>& jogos);

}  // namespace lumora
