#pragma once
// A file-backed registry for the stand-ins of Windows' tools on other systems.
//
// Where it lives: the file named by the environment variable LUMORA_REGISTRO; when that is
// unset, "$HOME/.lumora-registro". A missing file is an empty registry.
//
// Format: UTF-8 text, one record per line (LF or CRLF), fields separated by one TAB:
//
//     KEY                          a key that exists (it may have no values)
//     KEY<TAB>NAME<TAB>TYPE<TAB>DATA   one value of that key
//
// KEY is a full path such as "HKEY_CURRENT_USER\Software\Valve\Steam"; the short roots HKCU,
// HKLM, HKCR, HKU and HKCC are accepted and stored in their long form. Keys compare without
// regard to case; a key exists when it or any key below it has a line. NAME is empty for the
// default value. TYPE is REG_SZ, REG_EXPAND_SZ or REG_DWORD. DATA is the rest of the line,
// taken literally (backslashes included); a REG_DWORD's DATA is the number in decimal or
// with a "0x" prefix in hexadecimal. Empty lines and lines starting with "#" are ignored.
// Values keep the order in which they were first written; subkeys are listed sorted without
// regard to case, as the real registry does.
//
// Writes replace the whole file through a sibling file and a rename, so a reader never sees
// half a file.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace standins {

struct ValorRegistro {
    QString nome;  // empty: the default value
    QString tipo;  // REG_SZ, REG_EXPAND_SZ, REG_DWORD
    QString dado;  // as stored; for REG_DWORD the number as written
};

struct ChaveRegistro {
    QString caminho;  // long root form, case as first written
    std::vector<ValorRegistro> valores;
};

class RegistroFalso {
public:
    // The file's path from the environment.
    static QString caminhoPadrao();

    // Reads the file; a missing file gives an empty registry. False on a read error (the
    // text is in `erro`).
    bool carregar(const QString& arquivo, QString* erro = nullptr);
    // Writes the whole registry to `arquivo` through a sibling file and a rename.
    bool salvar(const QString& arquivo, QString* erro = nullptr) const;

    // "HKCU\\A\\B" → "HKEY_CURRENT_USER\\A\\B"; absent when the root is not a known one.
    static std::optional<QString> normalizarChave(const QString& chave);

    // True when the key itself or any key below it exists.
    bool existe(const QString& chaveNormal) const;
    // The key's own record (absent when it only exists through a subkey).
    const ChaveRegistro* chave(const QString& chaveNormal) const;
    // Direct subkeys' full paths, sorted without regard to case.
    QStringList subchaves(const QString& chaveNormal) const;
    // The full path as first written (for keys only known through a subkey, rebuilt from it).
    QString grafia(const QString& chaveNormal) const;

    // Sets a value (replacing one of the same name, compared without regard to case),
    // creating the key as needed.
    void definir(const QString& chaveNormal, const ValorRegistro& valor);
    void criarChave(const QString& chaveNormal);

    const std::vector<ChaveRegistro>& chaves() const { return chaves_; }

private:
    ChaveRegistro* achar(const QString& chaveNormal);
    std::vector<ChaveRegistro> chaves_;
};

// REG_DWORD data as written ("5", "0x1f") → the number; absent when it is not one.
std::optional<quint32> lerDword(const QString& dado);

}  // namespace standins
