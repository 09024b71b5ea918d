#pragma once
// Shortcuts through the shell's own object (IShellLinkW), free of Qt so that
// scripts/check-windows --run runs it under Wine. No child process: PowerShell may be held to
// Constrained Language mode (AppLocker), and starting it costs about a second per shortcut.
#include <string>

namespace lumora::win {

#ifdef _WIN32

struct Atalho {
    std::wstring alvo;
    std::wstring argumentos;
    std::wstring pasta;  // working folder
    std::wstring icone;  // file holding the icon (index 0); empty: the target's
};

// Writes `arquivo` (a .lnk) for `a`; 0, or the failure as a Windows error code (the
// HRESULT itself when it carries none).
unsigned long criarAtalho(const std::wstring& arquivo, const Atalho& a);

// Reads back a .lnk written by criarAtalho (for checks).
unsigned long lerAtalho(const std::wstring& arquivo, Atalho& a);

// The user's folder for "Programs" (the Start menu's) or "Desktop"; empty when unknown.
std::wstring pastaEspecial(const std::wstring& nome);

#endif

}  // namespace lumora::win
