#pragma once
// Windows' own tools (reg, powershell, wmic), run as child processes with an argument list.
#include <QString>
#include <QStringList>

namespace lumora {

// Where to start a tool from. On Windows: its full path in the system folder, never a bare
// name (a setup program runs from Downloads, where anyone may drop a reg.exe). Elsewhere:
// the stand-in beside this program's executable when there is one, otherwise the bare name.
QString caminhoDaFerramenta(const QString& nome);

struct ResultadoDoProcesso {
    bool iniciou = false;  // false: the program could not be started (or timed out)
    int codigo = -1;       // exit code
    QString saida;         // standard output, decoded in the system's code page
    QString erro;          // standard error, likewise
};

// Runs `programa` (a path or a bare name) and waits up to `limiteMs` for it.
ResultadoDoProcesso rodarProcesso(const QString& programa, const QStringList& argumentos,
                                  int limiteMs = 60000);

}  // namespace lumora
