#pragma once
// Functions of a system library bound on first use rather than at start-up. Off Windows every
// library the executable links is mapped and relocated before main, which costs the first
// frame page faults and symbol lookups for code it never calls; there such a library is opened
// by the name the linker would have recorded (found where the system's loader would have found
// it) and never unloaded. The Windows executable links them in: LUMORA_LIGAR takes the linked
// function there.
#include <QString>

namespace lumora::tardia {

// The library, or null with the reason in `erro`.
void* abrir(const char* soname, QString* erro);
// The symbol, or null with its name in `erro` (when `erro` is still empty).
void* simbolo(void* biblioteca, const char* nome, QString* erro);

}  // namespace lumora::tardia

// The library to bind from: `soname` (set at configure time, unused on Windows), or null with
// the reason in `erro`; always null on Windows, where LUMORA_LIGAR needs none.
#ifdef Q_OS_WIN
#define LUMORA_ABRIR(soname, erro) (static_cast<void>(erro), static_cast<void*>(nullptr))
#else
#define LUMORA_ABRIR(soname, erro) ::lumora::tardia::abrir((soname), (erro))
#endif

// tabela.nome = the function `nome` of library `h`, or of the program on Windows.
#ifdef Q_OS_WIN
#define LUMORA_LIGAR(tabela, h, erro, nome) \
    do {                                    \
        (void)(h);                          \
        (tabela).nome = &::nome;            \
    } while (false)
#else
#define LUMORA_LIGAR(tabela, h, erro, nome)              \
    (tabela).nome = reinterpret_cast<decltype(&::nome)>( \
        (h) ? ::lumora::tardia::simbolo((h), #nome, (erro)) : nullptr)
#endif
