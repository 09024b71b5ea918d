#pragma once
// Windows' own tools (reg, powershell, wmic), run as child processes with an argument list.
#include <QByteArrayView>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace lumora {

// Where to start a tool from. On Windows: its full path in the system folder, never a bare
// name (a setup program runs from Downloads, where anyone may drop a reg.exe); empty when
// Windows does not give its system folder, and rodarProcesso then refuses to start it.
// Elsewhere: the stand-in beside this program's executable when there is one, otherwise the
// bare name.
QString caminhoDaFerramenta(const QString& nome);

struct ResultadoDoProcesso {
    bool iniciou = false;   // false: the program could not be started (or timed out)
    int codigo = -1;        // exit code
    QString saida;          // standard output, decoded in the console's code page
    QString erro;           // standard error, likewise
    QString falha;          // when iniciou is false: why, as a sentence
    bool esgotado = false;  // it ran past its time limit and was killed
};

// Runs `programa` (a path or a bare name) and waits up to `limiteMs` for it; a program still
// running then is killed.
ResultadoDoProcesso rodarProcesso(const QString& programa, const QStringList& argumentos,
                                  int limiteMs = 60000);

// The code page console programs write in: the OEM one on Windows (850 on a Brazilian PC,
// not the ANSI 1252 of the rest of the system); 0 elsewhere, meaning the locale's encoding.
unsigned paginaDoConsole();
// Text written by a console program in code page `pagina`. 850 is decoded from a table of its
// own on every system; 0 means the locale's 8-bit encoding; other pages go through Windows
// (elsewhere: the locale's encoding).
QString decodificarDoConsole(QByteArrayView bytes, unsigned pagina);

// A REG_EXPAND_SZ value ("%ProgramFiles%\\Steam") with each %NAME% of `ambiente` replaced, as
// Windows' ExpandEnvironmentStrings does: an unknown name, an empty "%%" and a lone "%" stay
// as written.
QString expandirVariaveis(const QString& valor, const QProcessEnvironment& ambiente);

// A seam for tests, process-wide: a tool that never answers is tested in a second, not in the
// real limit.
namespace ensaio {
// Tools are started from `pasta` (empty: the usual place), and no child is waited for longer
// than `limiteMs` (0: each caller's own limit).
void trocarFerramentas(const QString& pasta, int limiteMs);
}  // namespace ensaio

}  // namespace lumora
