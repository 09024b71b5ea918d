#pragma once
// Subcommands of lumora-inspect register themselves here, one file each.
#include <QStringList>

namespace inspect {

// Exit codes: 0 done, 1 refused input (the program's own failure text on stderr), 2 bad usage.
struct Comando {
    const char* nome;
    const char* uso;  // arguments, for the usage text
    int (*rodar)(const QStringList& args);
};

bool registrar(const Comando& c);

// Prints the failure text on standard error and gives 1.
int recusar(const QString& texto);
// Prints the usage of one command on standard error and gives 2.
int usoErrado(const char* nome);

}  // namespace inspect

#define LUMORA_COMANDO(nome, uso, funcao) \
    [[maybe_unused]] static const bool registrado_##funcao = inspect::registrar({nome, uso, funcao})
