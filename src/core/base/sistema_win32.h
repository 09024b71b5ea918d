#pragma once
// The Win32 bodies of the file layer and the tool runner, free of Qt so that
// scripts/check-windows --run builds them alone and runs them under Wine. Paths and texts
// cross this boundary as std::wstring; failures as Windows error codes (0 for success).
// The Qt-facing wrappers beside them (arquivo.cpp, arquivo_io.cpp, …) word the codes.
#include <cstdint>
#include <string>
#include <vector>

namespace lumora::win {

// ERROR_DIRECTORY: what a folder opened as a file gives here, on every Windows version.
inline constexpr unsigned long erroEhPasta = 267;

// True for a reparse point that names another place (symbolic link, junction, mount point):
// the name-surrogate bit of its tag. Cloud files (OneDrive), deduplicated and other
// reparse points are ordinary files and folders.
inline bool ehLinkPeloTag(std::uint32_t atributos, std::uint32_t tag) {
    constexpr std::uint32_t pontoDeReparse = 0x400;  // FILE_ATTRIBUTE_REPARSE_POINT
    constexpr std::uint32_t substitutoDeNome = 0x20000000;
    return (atributos & pontoDeReparse) != 0 && (tag & substitutoDeNome) != 0;
}

// True for a drive the disk search may probe (GetDriveTypeW's answer): fixed, removable,
// optical and RAM drives. Network drives (which stall while disconnected) and unknown kinds
// are left out.
inline bool unidadeProcuravel(unsigned tipo) {
    // DRIVE_REMOVABLE 2, DRIVE_FIXED 3, DRIVE_REMOTE 4, DRIVE_CDROM 5, DRIVE_RAMDISK 6
    return tipo == 2 || tipo == 3 || tipo == 5 || tipo == 6;
}

// A replace or rename is tried again on these for a while (antivirus, the search indexer and
// a running client hold files briefly): sharing violation, lock violation, access denied.
inline bool transitorio(unsigned long codigo) {
    return codigo == 5 || codigo == 32 || codigo == 33;
}

#ifdef _WIN32

// Absolute, normalised by GetFullPathNameW, with the \\?\ (or \\?\UNC\) prefix, so MAX_PATH
// does not apply. Text already prefixed is kept; a path Windows cannot normalise goes raw.
std::wstring caminhoLongo(const std::wstring& caminho);

// The system's own message for `codigo`, in the system's language, without the final dot.
std::wstring mensagem(unsigned long codigo);

// The whole file into `bytes`; a folder gives erroEhPasta, and a file larger than `limite`
// (checked before reading, and again as it grows) ERROR_FILE_TOO_LARGE.
unsigned long lerArquivo(const std::wstring& caminho, std::string& bytes,
                         unsigned long long limite = ~0ull);

// Opens `caminho` to write from the start (created or truncated). Without `seguirLink` a
// link in its place (see ehLinkPeloTag) is refused with ERROR_CANT_ACCESS_FILE and left as it
// is. Returns the handle, or null with `erro` set.
void* abrirParaGravar(const std::wstring& caminho, bool seguirLink, unsigned long& erro);

// True when `caminho` itself is a link (not followed).
bool ehLink(const std::wstring& caminho);
// True when `caminho` itself carries a reparse point of any kind (a link, a junction, a cloud
// file's placeholder), and when its attributes cannot be read.
bool pontoDeReparse(const std::wstring& caminho);

// Moves `origem` over `destino` (replacing it), flushed through. Retries sharing and
// access-denied failures with backoff for up to `prazoMs`. An access denied that comes from
// a file held open by another program is reported as in use (32).
unsigned long substituir(const std::wstring& origem, const std::wstring& destino,
                         int prazoMs = 3000);

// A cross-process exclusive lock on the first byte of `arquivo` (created when missing).
void* abrirTrava(const std::wstring& arquivo, unsigned long& erro);
// 0 when locked, ERROR_LOCK_VIOLATION (33) while another holder has it, else the error.
unsigned long tentarTravar(void* alca);
void fecharTrava(void* alca, bool travada);
// The same lock held by the handle alone, for a file that goes with it: while it is open no
// other handle opens `arquivo` (ERROR_SHARING_VIOLATION, 32), and the system removes the file
// when it is closed, by fecharTrava(alca, false) or by the holder's end. A link in its place
// is opened as itself, never followed.
void* abrirTravaQueSome(const std::wstring& arquivo, unsigned long& erro);

// Console output in code page `pagina` (GetOEMCP() for tools, GetACP() for the ANSI ones).
std::wstring decodificar(const std::string& bytes, unsigned pagina);
unsigned paginaOem();

// The system folder ("C:\Windows\System32"); empty when Windows does not give it.
std::wstring pastaDoSistema();

// The roots ("C:\") of the drives the disk search may probe, A to Z.
std::vector<std::wstring> unidades();

#endif

}  // namespace lumora::win
