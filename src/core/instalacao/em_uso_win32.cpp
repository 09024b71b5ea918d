/*
 * Each public call runs one Restart Manager session. Sessao starts the session in its constructor
 * and ends it in its destructor, but only when the start succeeded. quemSegura lists the processes
 * holding the registered files, and fecharQuemSegura shuts them down. Both return success at once
 * for an empty list, and otherwise report the first failing Windows code.
 */
#ifdef _WIN32
#include "core/instalacao/em_uso_win32.h"

#include <windows.h>

#include <restartmanager.h>

namespace lumora::win {
namespace {

class Sessao {
public:
    Sessao() {
        WCHAR chave[CCH_RM_SESSION_KEY + 1] = {};
        // A failed start is kept in erro_ and returned by registrar, so callers see it as a
        // failure to register.
        erro_ = RmStartSession(&h_, 0, chave);
    }
    ~Sessao() {
        if (erro_ == ERROR_SUCCESS) RmEndSession(h_);
    }
    Sessao(const Sessao&) = delete;
    Sessao& operator=(const Sessao&) = delete;

    // Opens the session and registers the files, in batches: one call with tens of thousands
    // of names is refused.
    DWORD registrar(const std::vector<std::wstring>& arquivos) {
        if (erro_ != ERROR_SUCCESS) return erro_;
        constexpr std::size_t lote = 1000;
        std::vector<LPCWSTR> nomes;
        // With 2500 files, three calls register 1000, 1000 and 500 names. The pointers borrow the
        // strings in arquivos, which stay alive through every call.
        for (std::size_t i = 0; i < arquivos.size(); i += lote) {
            nomes.clear();
            for (std::size_t j = i; j < arquivos.size() && j < i + lote; ++j)
                nomes.push_back(arquivos[j].c_str());
            const DWORD r = RmRegisterResources(h_, static_cast<UINT>(nomes.size()), nomes.data(),
                                                0, nullptr, 0, nullptr);
            if (r != ERROR_SUCCESS) return r;
        }
        return ERROR_SUCCESS;
    }
    DWORD handle() const { return h_; }

private:
    DWORD h_ = 0;
    DWORD erro_ = ERROR_SUCCESS;
};

}  // namespace

std::vector<ProcessoQueSegura> quemSegura(const std::vector<std::wstring>& arquivos,
                                          unsigned long& erro) {
    erro = ERROR_SUCCESS;
    std::vector<ProcessoQueSegura> quem;
    if (arquivos.empty()) return quem;
    Sessao sessao;
    if (const DWORD r = sessao.registrar(arquivos); r != ERROR_SUCCESS) {
        erro = r;
        return quem;
    }
    std::vector<RM_PROCESS_INFO> info;
    UINT precisa = 0;
    UINT n = 0;
    DWORD motivo = 0;
    // This first call, without a buffer, learns the count in precisa. ERROR_SUCCESS here means no
    // process holds any file, and n stays 0.
    DWORD r = RmGetList(sessao.handle(), &precisa, &n, nullptr, &motivo);
    // The list may grow between the two calls.
    for (int tentativa = 0; r == ERROR_MORE_DATA && tentativa < 5; ++tentativa) {
        info.resize(precisa);
        n = precisa;
        r = RmGetList(sessao.handle(), &precisa, &n, info.data(), &motivo);
    }
    if (r != ERROR_SUCCESS) {
        erro = r;
        return quem;
    }
    // The loop is bounded by both counts, so the buffer is never read past its size.
    for (UINT i = 0; i < n && i < info.size(); ++i)
        quem.push_back({info[i].Process.dwProcessId, info[i].strAppName});
    return quem;
}

unsigned long fecharQuemSegura(const std::vector<std::wstring>& arquivos) {
    if (arquivos.empty()) return ERROR_SUCCESS;
    Sessao sessao;
    if (const DWORD r = sessao.registrar(arquivos); r != ERROR_SUCCESS) return r;
    // RmShutdown's code is returned unchanged, so 0 reaches em_uso.cpp as no failure.
    return RmShutdown(sessao.handle(), 0, nullptr);
}

}  // namespace lumora::win
#endif
