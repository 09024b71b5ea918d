/*
 * Implements the Win32 bodies declared in sistema_win32.h. Every entry that takes a path first
 * runs it through caminhoLongo, so later opens, moves and locks use the normalised extended-length
 * form. Failures come back as Windows error codes, with 0 for success; functions that return a
 * handle return null and set `erro` instead. Link checks share one path: abrirOProprio opens the
 * name itself, ehLinkAberto reads its attribute tag, and ehLinkPeloTag decides. Locks are handles
 * from abrirTrava or abrirTravaQueSome, taken with tentarTravar and released with fecharTrava.
 */
#include "core/base/sistema_win32.h"

#ifdef _WIN32

#include <windows.h>

#include <algorithm>

namespace lumora::win {

namespace {

// rfind starting at position 0 can only match at index 0, so this is a prefix test that never
// scans the rest of the string.
bool comPrefixo(const std::wstring& s, const wchar_t* prefixo) {
    return s.rfind(prefixo, 0) == 0;
}

// Opens `c` itself (a link is not followed) for no data access: enough to ask what it is.
HANDLE abrirOProprio(const std::wstring& c, DWORD acesso) {
    // Full sharing keeps a file that others hold open from failing with a sharing violation.
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a folder as well.
    return CreateFileW(c.c_str(), acesso, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool ehLinkAberto(HANDLE h) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    // A failed query counts as not a link.
    if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info)) return false;
    return ehLinkPeloTag(info.FileAttributes, info.ReparseTag);
}

// After an access denied: is it another program holding the file without delete sharing?
// Asking for delete access alone answers with a sharing violation then.
unsigned long motivoDaRecusa(const std::wstring& origem, const std::wstring& destino) {
    // The destination is probed before the source. The first path that cannot be opened for DELETE
    // with a sharing or lock violation decides the answer. A path that opens, or fails for another
    // reason, is passed over; when neither path explains the refusal, the access denied stands.
    for (const std::wstring* c : {&destino, &origem}) {
        HANDLE h = abrirOProprio(*c, DELETE);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            continue;
        }
        const DWORD e = GetLastError();
        if (e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION) return e;
    }
    return ERROR_ACCESS_DENIED;
}

}  // namespace

std::wstring caminhoLongo(const std::wstring& caminho) {
    std::wstring bruto = caminho;
    std::replace(bruto.begin(), bruto.end(), L'/', L'\\');
    if (comPrefixo(bruto, L"\\\\?\\")) return bruto;
    // GetFullPathNameW returns the length without the terminating zero when the text fits, and the
    // size needed with it when it does not. So n >= size means the buffer was too small and the
    // call must be retried.
    std::wstring cheio(MAX_PATH, L'\0');
    DWORD n =
        GetFullPathNameW(bruto.c_str(), static_cast<DWORD>(cheio.size()), cheio.data(), nullptr);
    if (n >= cheio.size()) {
        // The second try uses exactly the size asked for. The result is checked again below
        // because the answer can differ between the two calls.
        cheio.assign(n, L'\0');
        n = GetFullPathNameW(bruto.c_str(), static_cast<DWORD>(cheio.size()), cheio.data(),
                             nullptr);
    }
    // Without a normalised form the raw text goes unprefixed: Windows then parses it itself.
    if (n == 0 || n >= cheio.size()) return bruto;
    cheio.resize(n);
    if (comPrefixo(cheio, L"\\\\.\\")) return cheio;  // devices stay as they are
    // A UNC path such as \\server\share becomes \\?\UNC\server\share: its own two leading
    // backslashes are dropped.
    if (comPrefixo(cheio, L"\\\\")) return L"\\\\?\\UNC\\" + cheio.substr(2);
    if (cheio.size() >= 3 && cheio[1] == L':' && cheio[2] == L'\\') return L"\\\\?\\" + cheio;
    return cheio;
}

std::wstring mensagem(unsigned long codigo) {
    wchar_t* texto = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its pointer
    // through the buffer argument, hence the cast of &texto. That memory is freed with LocalFree.
    // Language 0 lets the system choose.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, codigo, 0, reinterpret_cast<wchar_t*>(&texto), 0, nullptr);
    std::wstring s;
    if (n && texto) s.assign(texto, n);
    if (texto) LocalFree(texto);
    while (!s.empty() && (s.back() == L'.' || iswspace(s.back()))) s.pop_back();
    return s;
}

unsigned long lerArquivo(const std::wstring& caminho, std::string& bytes,
                         unsigned long long limite) {
    bytes.clear();
    const std::wstring c = caminhoLongo(caminho);
    // Full sharing lets a file that other programs are writing, renaming or deleting still be
    // read.
    HANDLE h =
        CreateFileW(c.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        // A folder opened as a file is refused as access denied, which it is not.
        if (e == ERROR_ACCESS_DENIED) {
            const DWORD a = GetFileAttributesW(c.c_str());
            if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return erroEhPasta;
        }
        return e;
    }
    DWORD erro = 0;
    LARGE_INTEGER t;
    if (!GetFileSizeEx(h, &t)) {
        erro = GetLastError();
    } else if (static_cast<unsigned long long>(t.QuadPart) > limite) {
        erro = ERROR_FILE_TOO_LARGE;
    } else if (static_cast<unsigned long long>(t.QuadPart) > bytes.max_size() / 2) {
        erro = ERROR_NOT_ENOUGH_MEMORY;
    } else {
        bytes.resize(static_cast<std::size_t>(t.QuadPart));
        std::size_t feito = 0;
        for (;;) {
            // A full buffer before end-of-file means the file grew since GetFileSizeEx. Another 64
            // KiB is added, and reading continues until ReadFile reports 0 bytes. An empty file
            // also takes this path on its first pass.
            if (feito == bytes.size()) bytes.resize(feito + 65536);  // grew meanwhile
            const std::size_t falta = bytes.size() - feito;
            // ReadFile counts in a DWORD, so each call asks for at most 1 GiB.
            const DWORD parte = static_cast<DWORD>(std::min<std::size_t>(falta, 1u << 30));
            DWORD lidos = 0;
            if (!ReadFile(h, bytes.data() + feito, parte, &lidos, nullptr)) {
                erro = GetLastError();
                break;
            }
            if (lidos == 0) break;
            feito += lidos;
            if (feito > limite) {
                erro = ERROR_FILE_TOO_LARGE;
                break;
            }
        }
        // Trims the unused growth slack down to the bytes actually read.
        bytes.resize(feito);
    }
    CloseHandle(h);
    // On any error the caller gets an empty `bytes`, never a partial file.
    if (erro) bytes.clear();
    return erro;
}

void* abrirParaGravar(const std::wstring& caminho, bool seguirLink, unsigned long& erro) {
    const std::wstring c = caminhoLongo(caminho);
    if (seguirLink) {
        // CREATE_ALWAYS follows a link and truncates its target. Only reading is shared while the
        // handle is open.
        HANDLE h = CreateFileW(c.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            erro = GetLastError();
            return nullptr;
        }
        return h;
    }
    // Opened as itself, checked, and only then truncated: a link is left untouched.
    HANDLE h = CreateFileW(c.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        erro = GetLastError();
        return nullptr;
    }
    // OPEN_ALWAYS truncates nothing on open. The old length is cut by SetEndOfFile only after the
    // path is known not to be a link.
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info)) {
        erro = GetLastError();
    } else if (ehLinkPeloTag(info.FileAttributes, info.ReparseTag)) {
        erro = ERROR_CANT_ACCESS_FILE;
    } else if (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // Another kind (a cloud file): written through its filter, as any other program does.
        CloseHandle(h);
        // With seguirLink true the call opens the path normally and returns without recursing
        // again.
        return abrirParaGravar(caminho, true, erro);
    } else if (!SetEndOfFile(h)) {
        erro = GetLastError();
    } else {
        return h;
    }
    CloseHandle(h);
    return nullptr;
}

bool ehLink(const std::wstring& caminho) {
    // A path that cannot be opened counts as not a link.
    HANDLE h = abrirOProprio(caminhoLongo(caminho), FILE_READ_ATTRIBUTES);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool link = ehLinkAberto(h);
    CloseHandle(h);
    return link;
}

bool pontoDeReparse(const std::wstring& caminho) {
    const DWORD atributos = GetFileAttributesW(caminhoLongo(caminho).c_str());
    // Unreadable attributes (a missing file, denied access) also answer true.
    return atributos == INVALID_FILE_ATTRIBUTES || (atributos & FILE_ATTRIBUTE_REPARSE_POINT);
}

unsigned long substituir(const std::wstring& origem, const std::wstring& destino, int prazoMs) {
    const std::wstring de = caminhoLongo(origem);
    const std::wstring para = caminhoLongo(destino);
    // The wait starts at 10 ms and doubles up to 400 ms: 10, 20, 40, 80, 160, 320, 400, and so on.
    // Each sleep is cut to the time left before prazoMs.
    const ULONGLONG inicio = GetTickCount64();
    DWORD espera = 10;
    for (;;) {
        if (MoveFileExW(de.c_str(), para.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        const DWORD e = GetLastError();
        if (!transitorio(e)) return e;
        const ULONGLONG passou = GetTickCount64() - inicio;
        // A prazoMs of 0 or less allows a single attempt. At the deadline, an access denied is
        // reclassified by motivoDaRecusa.
        if (prazoMs <= 0 || passou >= static_cast<ULONGLONG>(prazoMs))
            return e == ERROR_ACCESS_DENIED ? motivoDaRecusa(de, para) : e;
        Sleep(static_cast<DWORD>(std::min<ULONGLONG>(espera, prazoMs - passou)));
        espera = std::min<DWORD>(espera * 2, 400);
    }
}

void* abrirTrava(const std::wstring& arquivo, unsigned long& erro) {
    // Full sharing lets every holder open the file, so exclusion comes only from the one-byte lock
    // in tentarTravar.
    HANDLE h = CreateFileW(caminhoLongo(arquivo).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        erro = GetLastError();
        return nullptr;
    }
    return h;
}

void* abrirTravaQueSome(const std::wstring& arquivo, unsigned long& erro) {
    // Share mode 0 is the lock itself: a second open fails while this handle lives.
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of its target.
    HANDLE h = CreateFileW(
        caminhoLongo(arquivo).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        erro = GetLastError();
        return nullptr;
    }
    return h;
}

unsigned long tentarTravar(void* alca) {
    // A zeroed OVERLAPPED means offset 0, so the lock covers one byte from there.
    // LOCKFILE_FAIL_IMMEDIATELY returns instead of waiting.
    OVERLAPPED ov{};
    if (LockFileEx(alca, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov))
        return 0;
    const DWORD e = GetLastError();
    return e == ERROR_IO_PENDING ? ERROR_LOCK_VIOLATION : e;
}

void fecharTrava(void* alca, bool travada) {
    if (!alca) return;
    if (travada) {
        OVERLAPPED ov{};
        // Releases the same byte at offset 0 that tentarTravar locked. The handle is closed either
        // way.
        UnlockFileEx(alca, 0, 1, 0, &ov);
    }
    CloseHandle(alca);
}

std::wstring decodificar(const std::string& bytes, unsigned pagina) {
    if (bytes.empty()) return {};
    // MultiByteToWideChar takes an int length, so at most 0x7fffffff bytes are converted.
    const int tamanho = static_cast<int>(std::min<std::size_t>(bytes.size(), 0x7fffffff));
    // The first call, with a null buffer, only measures the result. The second call fills a string
    // of exactly that many wide characters.
    const int n = MultiByteToWideChar(pagina, 0, bytes.data(), tamanho, nullptr, 0);
    if (n <= 0) return {};
    std::wstring largo(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(pagina, 0, bytes.data(), tamanho, largo.data(), n);
    return largo;
}

unsigned paginaOem() {
    return GetOEMCP();
}

std::wstring pastaDoSistema() {
    std::wstring buf(MAX_PATH + 1, L'\0');
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        const UINT n = GetSystemDirectoryW(buf.data(), static_cast<UINT>(buf.size()));
        if (n == 0) return {};
        // On overflow the result is the size needed, terminating zero included.
        if (n < buf.size()) return buf.substr(0, n);
        // An n at least the buffer size is the size needed. The buffer is resized to it and the
        // call is made once more.
        buf.assign(n, L'\0');
    }
    return {};
}

std::vector<std::wstring> unidades() {
    std::vector<std::wstring> lista;
    const DWORD mascara = GetLogicalDrives();
    // Bit i of the mask is drive 'A' + i: bit 0 is A:, and bit 2 is C:.
    for (int i = 0; i < 26; ++i) {
        if (!(mascara & (1u << i))) continue;
        std::wstring raiz = L"A:\\";
        raiz[0] = static_cast<wchar_t>(L'A' + i);
        // GetDriveTypeW answers from the drive's kind, without reaching a network server.
        if (unidadeProcuravel(GetDriveTypeW(raiz.c_str()))) lista.push_back(raiz);
    }
    return lista;
}

}  // namespace lumora::win

#endif
