#pragma once
// Windows path rules applied to text, whatever the system the code runs on: backslash
// separators, drive letters, UNC shares.
#include <QString>

namespace lumora::win {

// Forward slashes become backslashes; repeated separators, "." and ".." are resolved; a
// trailing separator is dropped except after a drive root ("C:\\"). An empty path gives ".".
QString normalizar(const QString& caminho);

// `pasta` joined with `nome` by a backslash, normalised.
QString juntar(const QString& pasta, const QString& nome);

}  // namespace lumora::win
