#pragma once
// Which processes hold files open, and asking them to close, through the Restart Manager.
// Windows only and Qt-free: paths and names cross as std::wstring, failures as Windows error
// codes (0 for success), as in core/base/sistema_win32.h; em_uso.cpp words them.
#ifdef _WIN32
#include <string>
#include <vector>

namespace lumora::win {

struct ProcessoQueSegura {
    unsigned long pid = 0;
    std::wstring nome;  // the application's name as the Restart Manager gives it
};

// The processes that hold any of `arquivos`; `erro` set when the Restart Manager failed.
std::vector<ProcessoQueSegura> quemSegura(const std::vector<std::wstring>& arquivos,
                                          unsigned long& erro);

// Asks the processes that hold any of `arquivos` to close (windows get their close message,
// services and consoles their stop), and waits for them. Nothing is forced.
unsigned long fecharQuemSegura(const std::vector<std::wstring>& arquivos);

}  // namespace lumora::win
#endif
