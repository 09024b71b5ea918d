// The Win32 bodies of core/base and core/sistema, run under Wine by scripts/check-windows --run.
// What Wine cannot show (reported as "não coberto" when met):
//  - OneDrive's cloud files, deduplicated files and other reparse points that are not links:
//    Wine makes none, so only the tag rule (tests/core/base) covers them;
//  - symbolic links and junctions where Wine's prefix cannot make them;
//  - network drives that stall: the drive kinds are checked as a table in tests/core/steam;
//  - PowerShell, Controlled Folder Access, Restart Manager's view of real holders, and
//    antivirus scanners: the retry is shown with a handle this driver holds itself.
#include <windows.h>

#include <string>
#include <thread>

#include "core/base/sistema_win32.h"
#include "core/sistema/atalho_win32.h"
#include "verificar.h"

using namespace lumora::win;
using ensaio_win::pastaDoEnsaio;

namespace {

bool gravar(const std::wstring& caminho, const std::string& bytes, bool seguirLink = true) {
    unsigned long erro = 0;
    HANDLE h = abrirParaGravar(caminho, seguirLink, erro);
    if (!h) return false;
    DWORD escritos = 0;
    const BOOL ok =
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &escritos, nullptr);
    CloseHandle(h);
    return ok && escritos == bytes.size();
}

std::string conteudo(const std::wstring& caminho) {
    std::string b;
    return lerArquivo(caminho, b) == 0 ? b : std::string("<erro>");
}

// An argument quoted the way the Windows C runtime splits a command line back (the rule
// QProcess follows): quotes escaped, backslashes before a quote doubled.
std::wstring citar(const std::wstring& a) {
    if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
    std::wstring s = L"\"";
    std::size_t barras = 0;
    for (wchar_t c : a) {
        if (c == L'\\') {
            ++barras;
        } else if (c == L'"') {
            s.append(barras + 1, L'\\');
            barras = 0;
        } else {
            barras = 0;
        }
        s += c;
    }
    s.append(barras, L'\\');
    return s + L"\"";
}

// Runs `linha` hidden and waits; the exit code, or -1 when it did not start.
long rodar(std::wstring linha) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, linha.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &si, &pi))
        return -1;
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD codigo = 0;
    GetExitCodeProcess(pi.hProcess, &codigo);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<long>(codigo);
}

std::wstring utf16(const std::string& bytes) {
    std::size_t inicio = bytes.size() >= 2 && bytes[0] == '\xff' && bytes[1] == '\xfe' ? 2 : 0;
    std::wstring s((bytes.size() - inicio) / 2, L'\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[inicio + 2 * i]) |
                                    static_cast<unsigned char>(bytes[inicio + 2 * i + 1]) << 8);
    return s;
}

}  // namespace

CASO(caminhoLongoComAcentos) {
    std::wstring pasta = pastaDoEnsaio(L"longo");
    // Past MAX_PATH by far, each folder with accents; created through the \\?\ form only.
    for (int i = 0; i < 12; ++i) {
        pasta += L"Configura\u00e7\u00f5es-de-instala\u00e7\u00e3o-" + std::to_wstring(i) + L"\\";
        VERIFICAR(CreateDirectoryW(caminhoLongo(pasta).c_str(), nullptr) ||
                  GetLastError() == ERROR_ALREADY_EXISTS);
    }
    const std::wstring arquivo = pasta + L"Cr\u00f4nicas \u00c1gua.txt";
    VERIFICAR(arquivo.size() > 400);
    VERIFICAR(caminhoLongo(arquivo).rfind(L"\\\\?\\", 0) == 0);
    // "..", doubled separators and "/" are normalised before the prefix turns parsing off.
    VERIFICAR(caminhoLongo(pasta + L"x\\..\\\\Cr\u00f4nicas \u00c1gua.txt") ==
              caminhoLongo(arquivo));
    const std::string bytes("\0\xc3\xa7 dados", 9);
    VERIFICAR(gravar(arquivo, bytes));
    VERIFICAR(conteudo(arquivo) == bytes);
    VERIFICAR(gravar(arquivo, "ab", false));  // not a link: truncated and written
    VERIFICAR(conteudo(arquivo) == "ab");
    VERIFICAR(!ehLink(arquivo));
    VERIFICAR(!ehLink(pasta));
    VERIFICAR(!pontoDeReparse(arquivo));
    VERIFICAR(pontoDeReparse(pasta + L"sumiu.txt"));  // unreadable counts as one
}

CASO(lerPastaComoArquivo) {
    const std::wstring pasta = pastaDoEnsaio(L"pasta");
    std::string b = "x";
    VERIFICAR(lerArquivo(pasta, b) == erroEhPasta);
    VERIFICAR(b.empty());
    VERIFICAR(lerArquivo(pasta + L"n\u00e3o-existe.txt", b) == ERROR_FILE_NOT_FOUND);
    VERIFICAR(lerArquivo(pasta + L"falta\\a.txt", b) == ERROR_PATH_NOT_FOUND);
}

CASO(substituirComNovaTentativa) {
    const std::wstring pasta = pastaDoEnsaio(L"substituir");
    const std::wstring alvo = pasta + L"jogos-adicionados.txt";
    const std::wstring novo = alvo + L".novo";
    VERIFICAR(gravar(alvo, "velho") && gravar(novo, "novo"));
    VERIFICAR(substituir(novo, alvo) == 0);
    VERIFICAR(conteudo(alvo) == "novo");
    VERIFICAR(GetFileAttributesW(novo.c_str()) == INVALID_FILE_ATTRIBUTES);

    // Held without delete sharing (as a scanner does) for a moment: the retry gets through.
    VERIFICAR(gravar(novo, "de novo"));
    HANDLE segurando = CreateFileW(alvo.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    VERIFICAR(segurando != INVALID_HANDLE_VALUE);
    std::thread soltar([segurando] {
        Sleep(400);
        CloseHandle(segurando);
    });
    const ULONGLONG inicio = GetTickCount64();
    VERIFICAR(substituir(novo, alvo) == 0);
    const ULONGLONG passou = GetTickCount64() - inicio;
    soltar.join();
    VERIFICAR(passou >= 300 && passou < 3000);
    VERIFICAR(conteudo(alvo) == "de novo");

    // Held throughout: "in use", not "access denied", once the time is up.
    VERIFICAR(gravar(novo, "terceiro"));
    HANDLE preso = CreateFileW(alvo.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               0, nullptr);
    const unsigned long e = substituir(novo, alvo, 300);
    VERIFICAR(e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION);
    CloseHandle(preso);
    VERIFICAR(conteudo(alvo) == "de novo");
    VERIFICAR(conteudo(novo) == "terceiro");

    // A failure that is not passing (no source) is not retried.
    const ULONGLONG antes = GetTickCount64();
    VERIFICAR(substituir(pasta + L"sem-origem", alvo) == ERROR_FILE_NOT_FOUND);
    VERIFICAR(GetTickCount64() - antes < 1000);
}

CASO(travaEntreAlcas) {
    const std::wstring arquivo = pastaDoEnsaio(L"trava") + L"jogos-adicionados.txt.trava";
    unsigned long erro = 0;
    void* a = abrirTrava(arquivo, erro);
    void* b = abrirTrava(arquivo, erro);
    VERIFICAR(a && b);
    if (!a || !b) return;
    VERIFICAR(tentarTravar(a) == 0);
    VERIFICAR(tentarTravar(b) == ERROR_LOCK_VIOLATION);
    fecharTrava(a, true);
    VERIFICAR(tentarTravar(b) == 0);
    fecharTrava(b, true);
}

// The lock whose file goes: held by the handle alone, and the file gone once it is closed.
CASO(travaQueSomeComAAlca) {
    const std::wstring arquivo = pastaDoEnsaio(L"trava-some") + L"pacote.trava";
    unsigned long erro = 0;
    void* a = abrirTravaQueSome(arquivo, erro);
    VERIFICAR(a != nullptr);
    if (!a) return;
    VERIFICAR(GetFileAttributesW(arquivo.c_str()) != INVALID_FILE_ATTRIBUTES);
    VERIFICAR(abrirTravaQueSome(arquivo, erro) == nullptr);
    VERIFICAR(erro == ERROR_SHARING_VIOLATION);
    fecharTrava(a, false);
    VERIFICAR(GetFileAttributesW(arquivo.c_str()) == INVALID_FILE_ATTRIBUTES);
    void* b = abrirTravaQueSome(arquivo, erro);
    VERIFICAR(b != nullptr);
    fecharTrava(b, false);
}

CASO(mensagemEmPortugues) {
    const std::wstring negado = mensagem(ERROR_ACCESS_DENIED);
    VERIFICAR(!negado.empty());
    VERIFICAR(negado.find(L"negado") != std::wstring::npos);
    VERIFICAR(negado.back() != L'.' && negado.back() != L'\n');
    VERIFICAR(mensagem(ERROR_DISK_FULL).find(L"cheio") != std::wstring::npos);
    VERIFICAR(mensagem(ERROR_FILE_NOT_FOUND).find(L"n\u00e3o encontrado") != std::wstring::npos);
}

CASO(saidaDeFerramentas) {
    VERIFICAR(paginaOem() == 850);
    VERIFICAR(GetACP() == 1252);
    // "Configuração" as the console writes it in 850 and as ANSI tools do in 1252.
    VERIFICAR(decodificar("Configura\x87\xc6o", 850) == L"Configura\u00e7\u00e3o");
    VERIFICAR(decodificar("Configura\xe7\xe3o", 1252) == L"Configura\u00e7\u00e3o");
    VERIFICAR(decodificar("", 850).empty());
}

CASO(pastaDoSistemaEUnidades) {
    const std::wstring sistema = pastaDoSistema();
    VERIFICAR(sistema.size() > 3 && sistema[1] == L':');
    VERIFICAR(GetFileAttributesW((sistema + L"\\reg.exe").c_str()) != INVALID_FILE_ATTRIBUTES);
    bool temC = false;
    for (const std::wstring& u : unidades()) {
        VERIFICAR(u.size() == 3 && u[1] == L':' && u[2] == L'\\');
        VERIFICAR(unidadeProcuravel(GetDriveTypeW(u.c_str())));
        temC = temC || u == L"C:\\";
    }
    VERIFICAR(temC);
}

CASO(regIdaEVolta) {
    // The uninstall values as registration writes them, through the system's reg.exe.
    const std::wstring reg = pastaDoSistema() + L"\\reg.exe";
    const std::wstring chave = L"HKCU\\Software\\lumora-ensaio\\Uninstall\\lumora";
    const std::wstring pasta = L"C:\\Users\\Jo\u00e3o Ara\u00fajo\\Jogos [SSD]\\lumora";
    const std::wstring desinstalar =
        L"powershell.exe -NoProfile -ExecutionPolicy Bypass -WindowStyle Hidden -File \"" + pasta +
        L"\\desinstalar.ps1\"";
    auto add = [&](const wchar_t* nome, const wchar_t* tipo, const std::wstring& dado) {
        return rodar(citar(reg) + L" add " + citar(chave) + L" /v " + nome + L" /t " + tipo +
                     L" /d " + citar(dado) + L" /f");
    };
    VERIFICAR(add(L"InstallLocation", L"REG_SZ", pasta) == 0);
    VERIFICAR(add(L"UninstallString", L"REG_SZ", desinstalar) == 0);
    VERIFICAR(add(L"EstimatedSize", L"REG_DWORD", L"377450") == 0);
    VERIFICAR(add(L"Pasta", L"REG_EXPAND_SZ", L"%LOCALAPPDATA%\\Programs") == 0);

    const std::wstring saida = pastaDoEnsaio(L"reg") + L"exportado.reg";
    VERIFICAR(rodar(citar(reg) + L" export " + citar(chave) + L" " + citar(saida) + L" /y") == 0);
    std::string bytes;
    VERIFICAR(lerArquivo(saida, bytes) == 0);
    const std::wstring texto = utf16(bytes);
    auto tem = [&texto](const std::wstring& s) { return texto.find(s) != std::wstring::npos; };
    VERIFICAR(
        tem(L"\"InstallLocation\"=\"C:\\\\Users\\\\Jo\u00e3o Ara\u00fajo\\\\Jogos [SSD]"
            L"\\\\lumora\""));
    VERIFICAR(
        tem(L"\"UninstallString\"=\"powershell.exe -NoProfile -ExecutionPolicy Bypass "
            L"-WindowStyle Hidden -File \\\"C:\\\\Users\\\\Jo\u00e3o Ara\u00fajo\\\\"
            L"Jogos [SSD]\\\\lumora\\\\desinstalar.ps1\\\"\""));
    VERIFICAR(tem(L"\"EstimatedSize\"=dword:0005c26a"));
    VERIFICAR(tem(L"\"Pasta\"=hex(2):"));  // kept unexpanded, as UTF-16 bytes
    rodar(citar(reg) + L" delete " + citar(L"HKCU\\Software\\lumora-ensaio") + L" /f");
}

CASO(atalhoPeloShell) {
    const std::wstring jogos = pastaDoEnsaio(L"atalho") + L"Jogos \u00c1gua";
    const std::wstring pasta = jogos + L"\\lumora";
    VERIFICAR(CreateDirectoryW(jogos.c_str(), nullptr) && CreateDirectoryW(pasta.c_str(), nullptr));
    const std::wstring exe = pasta + L"\\lumora_app.exe";
    VERIFICAR(gravar(exe, "MZ"));
    Atalho a;
    a.alvo = exe;
    a.argumentos = L"--de-novo \"com espa\u00e7o\"";
    a.pasta = pasta;
    a.icone = exe;
    const std::wstring lnk = pasta + L"\\lumora.lnk";
    VERIFICAR(criarAtalho(lnk, a) == 0);
    Atalho lido;
    VERIFICAR(lerAtalho(lnk, lido) == 0);
    VERIFICAR(lido.alvo == a.alvo);
    VERIFICAR(lido.argumentos == a.argumentos);
    VERIFICAR(lido.pasta == a.pasta);
    VERIFICAR(lido.icone == a.icone);
    // A folder that cannot hold it gives a code, not a crash or a success.
    VERIFICAR(criarAtalho(pasta + L"\\n\u00e3o-existe\\lumora.lnk", a) != 0);
    VERIFICAR(!pastaEspecial(L"Programs").empty());
    VERIFICAR(!pastaEspecial(L"Desktop").empty());
}

CASO(linksNaoSaoSeguidos) {
    const std::wstring pasta = pastaDoEnsaio(L"links");
    const std::wstring alvo = pasta + L"alvo.txt";
    const std::wstring link = pasta + L"link.txt";
    VERIFICAR(gravar(alvo, "do jogador"));
    // Wine 8 answers CreateSymbolicLinkW with success and makes nothing.
    if (!CreateSymbolicLinkW(link.c_str(), alvo.c_str(), 0x2 /* unprivileged create */) ||
        GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
        ensaio_win::naoCoberto("links simbólicos: o Wine não os cria");
        return;
    }
    VERIFICAR(ehLink(link));
    VERIFICAR(pontoDeReparse(link));
    unsigned long erro = 0;
    VERIFICAR(abrirParaGravar(link, false, erro) == nullptr);
    VERIFICAR(erro == ERROR_CANT_ACCESS_FILE);
    VERIFICAR(conteudo(alvo) == "do jogador");
}
