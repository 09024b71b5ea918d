#pragma once
// Which processes hold files open, and asking them to close, through the Restart Manager.
// Windows only and Qt-free: paths and names cross as std::wstring.
#ifdef _WIN32
#include <string>
#include <system_error>
#include <vector>

namespace lumora::win {

struct ProcessoQueSegura {
    unsigned long pid = 0;
    std::wstring nome;  // the application's name as the Restart Manager gives it
};

// The processes that hold any of `arquivos`; `ec` set when the Restart Manager failed.
std::vector<ProcessoQueSegura> quemSegura(const std::vector<std::wstring>& arquivos,
                                          std::error_code& ec);

// Asks the processes that hold any of `arquivos` to close (windows get their close message,
// services and consoles their stop), and waits for them. Nothing is forced.
std::error_code fecharQuemSegura(const std::vector<std::wstring>& arquivos);

}  // namespace lumora::win
#endif
