#include "core/disco/disco.h"

#include <QRegularExpression>

#include "core/base/caminhos.h"

#include <cmath>

namespace lumora {

QString formatarBytes(std::int64_t n) {
    const double v = static_cast<double>(n);
    auto umaCasa = [](double x, const char* unidade) {
        return QString::number(x, 'f', 1).replace(u'.', u',') + u' ' + QLatin1String(unidade);
    };
    auto inteiro = [](double x, const char* unidade) {
        // std::round rounds halves away from zero.
        return QString::number(static_cast<long long>(std::round(x))) + u' ' +
               QLatin1String(unidade);
    };
    if (n >= (std::int64_t{1} << 40)) return umaCasa(v / 1099511627776.0, "TB");
    if (n >= (std::int64_t{1} << 30)) return umaCasa(v / 1073741824.0, "GB");
    if (n >= (std::int64_t{1} << 20)) return inteiro(v / 1048576.0, "MB");
    if (n >= 1024) return inteiro(v / 1024.0, "KB");
    return QString::number(n) + QStringLiteral(" B");
}

QString lerPastaPadrao() {
    QString base;
    if (qEnvironmentVariableIsSet("LOCALAPPDATA")) {
        base = qEnvironmentVariable("LOCALAPPDATA");
    } else if (qEnvironmentVariableIsSet("USERPROFILE")) {
        base = qEnvironmentVariable("USERPROFILE") + QStringLiteral("\\AppData\\Local");
    } else {
        // Neither is set outside Windows: the home folder stands in for the profile.
        base = qEnvironmentVariable("HOME") + QStringLiteral("\\AppData\\Local");
    }
    // Shown to the user as it is: in the separators of the system the setup runs on.
    return caminhoNativo(base + QStringLiteral("\\Programs\\lumora"));
}

QString pastaDeInstalacaoPadrao() {
    return lerPastaPadrao();
}

Sequencia<std::optional<QString>> lerEspacoLivre(const QString& pasta) {
    return espacoLivre(pasta);
}

}  // namespace lumora
