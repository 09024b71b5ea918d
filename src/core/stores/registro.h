#pragma once
// One `reg export` of the 32-bit software hive, read once and shared by every store that keeps
// its installs in the registry (EA app, Ubisoft Connect, Rockstar Games).
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumora {

// The keys of a .reg export below a few prefixes, with their string values. Keys and value
// names are looked up without regard to case; other value types (numbers, binary data) and
// keys outside the prefixes are dropped while reading, so a large export costs one pass.
class RegistroExportado {
public:
    // `prefixos` are full key paths ("HKEY_LOCAL_MACHINE\\SOFTWARE\\…"); an empty list keeps
    // every key.
    static RegistroExportado ler(const QString& texto, const QStringList& prefixos = {});

    bool existe(const QString& chave) const;
    // The value's text; absent when the key or the value is missing or not a string.
    std::optional<QString> valor(const QString& chave, const QString& nome) const;
    // Full paths of the direct subkeys, in the order the export lists them.
    QStringList subchaves(const QString& chave) const;
    // The keys at and below `chave` written back as .reg text with their string values, for a
    // reader that parses an export of its own key.
    QString comoReg(const QString& chave) const;

private:
    struct Chave {
        QString caminho;
        QHash<QString, QString> valores;  // lower-case name -> value
    };
    QList<Chave> chaves_;
    QHash<QString, qsizetype> porCaminho_;  // lower-case path -> index
};

// "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node", where the 32-bit launchers write.
QString chaveDeSoftware32();

// The prefixes the registry readers need, for RegistroExportado::ler: the GOG client's key
// too, so the sweep starts one `reg` for all of them.
QStringList prefixosDasLojas();

// One export of chaveDeSoftware32() through `reg`, kept to the stores' prefixes. Absent when
// the tool fails (an empty registry, a missing hive).
std::optional<RegistroExportado> exportarRegistroDasLojas();

}  // namespace lumora
