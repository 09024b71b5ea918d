#pragma once
// File-system questions the store readers ask, with "not there" told apart from a real error.
// Paths may follow Windows' rules; they reach the file system through caminhoNativo.
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

#include "core/base/arquivo.h"

namespace lumora::lojas {

// The file system could not answer about `caminho`. The text form is the path, ": " and the
// error's words.
class FalhaDoSistema : public std::runtime_error {
public:
    FalhaDoSistema(const QString& caminho, const ErroDeSistema& erro);
    const QString& caminho() const { return caminho_; }
    const ErroDeSistema& erro() const { return erro_; }
    QString texto() const { return QString::fromUtf8(what()); }

private:
    QString caminho_;
    ErroDeSistema erro_;
};

// Links followed. False when nothing is there or it is something else; throws FalhaDoSistema
// for any other error (refused access, a link loop).
bool ePasta(const QString& caminho);
bool eArquivo(const QString& caminho);

struct Entrada {
    QString nome;
    QString caminho;       // the folder joined with `nome`
    bool arquivo = false;  // a plain file, not a link
    bool pasta = false;    // a directory, not a link
};

struct Listagem {
    std::vector<Entrada> entradas;  // in the order the system gives them
    std::optional<ErroDeSistema> erro;
};

// Direct entries of `pasta`, links not followed.
Listagem listar(const QString& pasta);

// `pasta` + this system's separator + `nome`.
QString juntar(const QString& pasta, const QString& nome);

}  // namespace lumora::lojas
