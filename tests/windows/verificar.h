#pragma once
// A tiny check harness for the Win32 driver (no Qt under Wine): CASO registers a case,
// VERIFICAR records a failed condition and goes on.
#include <string>
#include <vector>

namespace ensaio_win {

struct Caso {
    const char* nome;
    void (*corpo)();
};
std::vector<Caso>& casos();
void falhou(const char* arquivo, int linha, const char* condicao);
// Prints a line about what this run could not show (what Wine lacks).
void naoCoberto(const char* oque);
// A fresh folder of this run below the user's temporary folder, with accents in its name.
std::wstring pastaDoEnsaio(const wchar_t* nome);

struct Registro {
    Registro(const char* nome, void (*corpo)()) { casos().push_back({nome, corpo}); }
};

}  // namespace ensaio_win

#define CASO(nome)                                                   \
    static void nome();                                              \
    static const ensaio_win::Registro registro_##nome(#nome, &nome); \
    static void nome()

#define VERIFICAR(cond)                                             \
    do {                                                            \
        if (!(cond)) ensaio_win::falhou(__FILE__, __LINE__, #cond); \
    } while (0)
