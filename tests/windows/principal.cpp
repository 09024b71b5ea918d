// The Win32 driver's entry: runs every registered case and exits non-zero on any failure.
#include <windows.h>

#include <cstdio>

#include "verificar.h"

namespace ensaio_win {

namespace {
// Counts failed checks over the whole run; main reads it before and after each case to tell which
// cases failed.
int falhas = 0;
const char* casoAtual = "";
}  // namespace

// A function-local static, so CASO registrations made by other files' static initializers find the
// list already built, whatever their order.
std::vector<Caso>& casos() {
    static std::vector<Caso> lista;
    return lista;
}

void falhou(const char* arquivo, int linha, const char* condicao) {
    ++falhas;
    std::printf("FALHOU %s (%s:%d): %s\n", casoAtual, arquivo, linha, condicao);
}

void naoCoberto(const char* oque) {
    std::printf("  não coberto aqui (%s): %s\n", casoAtual, oque);
}

std::wstring pastaDoEnsaio(const wchar_t* nome) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    std::wstring base = std::wstring(temp, n) + L"lumora-ensaio-\u00e7\u00e3o\\";
    // The result is not checked, because the shared base folder may already exist from an earlier
    // run.
    CreateDirectoryW(base.c_str(), nullptr);
    std::wstring pasta = base + nome + L"-" + std::to_wstring(GetTickCount64()) + L"\\";
    CreateDirectoryW(pasta.c_str(), nullptr);
    return pasta;
}

}  // namespace ensaio_win

int main() {
    using namespace ensaio_win;
    int n = 0;
    for (const Caso& c : casos()) {
        casoAtual = c.nome;
        // A case passes only if its body adds no failure to falhas.
        const int antes = falhas;
        c.corpo();
        std::printf("%s %s\n", falhas == antes ? "ok    " : "FALHOU", c.nome);
        ++n;
    }
    std::printf("%d casos, %d falhas\n", n, falhas);
    std::fflush(stdout);
    return falhas == 0 ? 0 : 1;
}
