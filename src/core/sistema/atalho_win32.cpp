/*
 * Creates and reads Windows shortcut files through the shell's link object, and finds two of the
 * user's known folders. Each shortcut call starts COM for its own length through ComNaThread and
 * keeps its interface pointers in Com holders, so they are released on every return. Every HRESULT
 * is turned into the single number the callers report through codigoDe.
 */
#include "core/sistema/atalho_win32.h"

#ifdef _WIN32

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

namespace lumora::win {

namespace {

// Example: 0x80070005 has the Win32 facility and becomes 5. An HRESULT from another facility, such
// as 0x80004002, is returned whole.
unsigned long codigoDe(HRESULT hr) {
    if (SUCCEEDED(hr)) return 0;
    if (HRESULT_FACILITY(hr) == FACILITY_WIN32) return HRESULT_CODE(hr);
    return static_cast<unsigned long>(hr);
}

// COM on this thread for the length of one call; a thread already in another mode keeps it.
class ComNaThread {
public:
    ComNaThread() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComNaThread() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComNaThread(const ComNaThread&) = delete;
    ComNaThread& operator=(const ComNaThread&) = delete;
    // RPC_E_CHANGED_MODE means COM is already running on this thread in another model, which is
    // still usable, so it counts as success. Because hr_ then holds a failure, the destructor
    // leaves that initialisation alone.
    HRESULT falha() const { return hr_ == RPC_E_CHANGED_MODE ? S_OK : hr_; }

private:
    HRESULT hr_;
};

template <typename T>
class Com {
public:
    Com() = default;
    ~Com() {
        if (p_) p_->Release();
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    T* operator->() const { return p_; }
    // Hands out the slot for a creating call to fill. The pointer it overwrites is not released,
    // so it is used only on an empty holder.
    T** saida() { return &p_; }

private:
    T* p_ = nullptr;
};

}  // namespace

unsigned long criarAtalho(const std::wstring& arquivo, const Atalho& a) {
    // Declared before the interface holders, so they are destroyed, and released, before
    // CoUninitialize runs.
    ComNaThread com;
    if (FAILED(com.falha())) return codigoDe(com.falha());
    Com<IShellLinkW> link;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(link.saida()));
    if (FAILED(hr)) return codigoDe(hr);
    hr = link->SetPath(a.alvo.c_str());
    if (SUCCEEDED(hr)) hr = link->SetArguments(a.argumentos.c_str());
    if (SUCCEEDED(hr)) hr = link->SetWorkingDirectory(a.pasta.c_str());
    // An empty icon sets nothing, and the shortcut then shows its target's icon.
    if (SUCCEEDED(hr) && !a.icone.empty()) hr = link->SetIconLocation(a.icone.c_str(), 0);
    if (FAILED(hr)) return codigoDe(hr);
    Com<IPersistFile> arquivoDoLink;
    hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(arquivoDoLink.saida()));
    if (FAILED(hr)) return codigoDe(hr);
    return codigoDe(arquivoDoLink->Save(arquivo.c_str(), TRUE));
}

unsigned long lerAtalho(const std::wstring& arquivo, Atalho& a) {
    ComNaThread com;
    if (FAILED(com.falha())) return codigoDe(com.falha());
    Com<IShellLinkW> link;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(link.saida()));
    if (FAILED(hr)) return codigoDe(hr);
    Com<IPersistFile> arquivoDoLink;
    hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(arquivoDoLink.saida()));
    if (SUCCEEDED(hr)) hr = arquivoDoLink->Load(arquivo.c_str(), STGM_READ);
    if (FAILED(hr)) return codigoDe(hr);
    // 32768 characters holds the longest extended-length path. A getter that fails leaves its
    // field empty instead of failing the whole read, so the result is still 0.
    wchar_t buf[32768];
    auto texto = [&buf](HRESULT r) { return SUCCEEDED(r) ? std::wstring(buf) : std::wstring(); };
    a.alvo = texto(link->GetPath(buf, 32768, nullptr, SLGP_RAWPATH));
    a.argumentos = texto(link->GetArguments(buf, 32768));
    a.pasta = texto(link->GetWorkingDirectory(buf, 32768));
    int indice = 0;
    a.icone = texto(link->GetIconLocation(buf, 32768, &indice));
    return 0;
}

std::wstring pastaEspecial(const std::wstring& nome) {
    // Any name other than "Desktop" selects the Programs folder.
    const KNOWNFOLDERID& id = nome == L"Desktop" ? FOLDERID_Desktop : FOLDERID_Programs;
    wchar_t* caminho = nullptr;
    std::wstring s;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &caminho)) && caminho)
        s = caminho;
    // Freed on every path, because CoTaskMemFree accepts the null left by a failed lookup.
    CoTaskMemFree(caminho);
    return s;
}

}  // namespace lumora::win

#endif
