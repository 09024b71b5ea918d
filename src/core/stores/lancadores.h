#pragma once
// Launchers and their helpers, which install themselves beside the games they manage.
#include <QRegularExpression>
#include <QString>

namespace lumora {

inline bool ehLancadorOuAuxiliar(const QString& titulo) {
    static const QRegularExpression padrao(
        QStringLiteral("^(riot client|ea app|ea desktop|origin|ubisoft connect|"
                       "ubisoft game launcher|uplay|battle\\.net|rockstar games launcher|"
                       "rockstar games social club|social club|launcher)$|redist|"
                       "directx|visual c\\+\\+|easyanticheat|battleye|punkbuster"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return padrao.match(titulo.trimmed()).hasMatch();
}

}  // namespace lumora
