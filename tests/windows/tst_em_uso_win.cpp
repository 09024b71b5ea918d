// The Restart Manager body of core/instalacao (who holds the install's files), under Wine.
// Wine's rstrtmgr (8.0 in Debian 12) is a stub: RmStartSession, RmRegisterResources and
// RmGetList succeed and RmGetList always lists no process. So this run shows that the session,
// the batched registration and the two-call list go through without an error, and that a free
// file has no holder; that a held file names its holder only Windows itself can show, and the
// case below asserts each system's answer.
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/instalacao/em_uso_win32.h"
#include "verificar.h"

using ensaio_win::pastaDoEnsaio;

namespace {

bool noWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

HANDLE criar(const std::wstring& caminho) {
    return CreateFileW(caminho.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

CASO(restartManagerArquivoLivre) {
    const std::wstring arquivo = pastaDoEnsaio(L"em-uso") + L"lumora_app.exe";
    HANDLE h = criar(arquivo);
    VERIFICAR(h != INVALID_HANDLE_VALUE);
    CloseHandle(h);
    unsigned long erro = 1;
    const auto quem = lumora::win::quemSegura({arquivo}, erro);
    std::printf("  RmGetList, arquivo livre: %zu processos, código %lu\n", quem.size(), erro);
    VERIFICAR(erro == 0);
    VERIFICAR(quem.empty());
    // Nothing to close: a clean end, and the file is still there.
    VERIFICAR(lumora::win::fecharQuemSegura({arquivo}) == 0);
    VERIFICAR(GetFileAttributesW(arquivo.c_str()) != INVALID_FILE_ATTRIBUTES);
    // No file at all: nothing to ask the Restart Manager.
    erro = 1;
    VERIFICAR(lumora::win::quemSegura({}, erro).empty());
    VERIFICAR(erro == 0);
}

CASO(restartManagerArquivoSegurado) {
    const std::wstring arquivo = pastaDoEnsaio(L"segurado") + L"lumora_app.exe";
    HANDLE h = criar(arquivo);
    VERIFICAR(h != INVALID_HANDLE_VALUE);
    unsigned long erro = 1;
    const auto quem = lumora::win::quemSegura({arquivo}, erro);
    std::printf("  RmGetList, arquivo aberto por este processo: %zu processos, código %lu\n",
                quem.size(), erro);
    VERIFICAR(erro == 0);
    if (noWine()) {
        // Wine's RmGetList lists nobody, held or not.
        VERIFICAR(quem.empty());
        ensaio_win::naoCoberto("quem segura um arquivo: o RmGetList do Wine não lista ninguém");
    } else {
        VERIFICAR(quem.size() == 1);
        VERIFICAR(!quem.empty() && quem.front().pid == GetCurrentProcessId());
    }
    CloseHandle(h);
}
