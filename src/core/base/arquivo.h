#pragma once
// The one file and system-error layer: every reader and writer words an OS error through
// `erroDoSistema`, and reads whole files through `lerArquivo`.
#include <QByteArray>
#include <QString>

#include <optional>
#include <system_error>

namespace lumora {

// The causes the program tells apart when it words a failure.
enum class Causa { AcessoNegado, EmUso, DiscoCheio, NaoEncontrado, Outra };

struct ErroDeSistema {
    Causa causa = Causa::Outra;
    std::error_code codigo;  // as the system gave it (errno or GetLastError)

    // Windows' numbering for the causes the messages tell apart: 5, 32, 112, 2; else 0.
    int codigoDoWindows() const;
    // Portuguese words for the cause; for `Outra`, the system's own text decoded from the
    // local code page, never English strerror text.
    QString descricao() const;
};

// The one table from an OS error to its cause.
ErroDeSistema erroDoSistema(std::error_code ec);

struct Leitura {
    QByteArray bytes;
    std::optional<ErroDeSistema> erro;
    bool ok() const { return !erro; }
};

// The whole file. `caminho` may follow Windows' rules; it is converted to the native form.
Leitura lerArquivo(const QString& caminho);

// Creates `pasta` and its missing parents; an existing folder is fine.
std::optional<ErroDeSistema> criarPastas(const QString& pasta);

}  // namespace lumora
