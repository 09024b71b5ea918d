#pragma once
// Shared by the registration tests: a temporary Windows profile and readers of what the
// stand-ins leave behind.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <utility>

namespace teste {

// Points LOCALAPPDATA, USERPROFILE, APPDATA, TEMP and LUMORA_REGISTRO into a fresh folder for
// its lifetime, and puts the previous values back afterwards.
class PerfilTemporario {
public:
    PerfilTemporario();
    ~PerfilTemporario();
    PerfilTemporario(const PerfilTemporario&) = delete;
    PerfilTemporario& operator=(const PerfilTemporario&) = delete;

    QString raiz() const { return dir_.path(); }
    QString local() const { return raiz() + QStringLiteral("/AppData/Local"); }
    QString registro() const { return raiz() + QStringLiteral("/registro.txt"); }
    QString atalhoDoMenu() const;
    QString atalhoDaAreaDeTrabalho() const;

private:
    QTemporaryDir dir_;
    QList<std::pair<QByteArray, std::optional<QByteArray>>> antes_;
};

struct ValorLido {
    QString nome, tipo, dado;
    bool operator==(const ValorLido&) const = default;
};

// The values of `chave` (long root form) in the stand-in registry file, in stored order.
QList<ValorLido> valoresDoRegistro(const QString& arquivo, const QString& chave);

// TargetPath and WorkingDirectory of a stand-in shortcut file.
QMap<QString, QString> lerAtalho(const QString& arquivo);

// A single-quoted PowerShell literal at the start of `texto`, read by PowerShell's rules
// (the typographic quotes U+2018..U+201B count as quotes); none when unterminated.
std::optional<QString> lerLiteralPowerShell(const QString& texto);

QByteArray lerArquivo(const QString& caminho);

// Runs chattr on `caminho`; true on success.
bool chattr(const QString& sinal, const QString& caminho);

}  // namespace teste
