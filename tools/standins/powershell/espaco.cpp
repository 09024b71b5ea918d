// "(Get-PSDrive -Name L).Free": the free bytes of the folder that LUMORA_DISCO_<L> names
// (else "/"). LUMORA_FALHA_ESPACO containing "powershell" makes it print an error instead,
// and "powershell-cai" makes it crash.
#include <QDir>
#include <QRegularExpression>
#include <QStorageInfo>

#include <cstdio>
#include <cstdlib>

#include "comandos.h"

bool tratarEspacoLivre(const QString& comando, int& codigo) {
    static const QRegularExpression forma(
        QStringLiteral("^\\(Get-PSDrive -Name ([A-Za-z])\\)\\.Free$"));
    const auto m = forma.match(comando.trimmed());
    if (!m.hasMatch()) return false;
    const QString letra = m.captured(1).toUpper();
    const QString pasta = qEnvironmentVariable(
        (QStringLiteral("LUMORA_DISCO_") + letra).toLatin1().constData(), QStringLiteral("/"));
    const QString falhas = qEnvironmentVariable("LUMORA_FALHA_ESPACO");
    if (falhas.contains(QLatin1String("powershell-cai"))) std::abort();
    const bool falhar = falhas.contains(QLatin1String("powershell"));
    if (falhar || !QDir(pasta).exists()) {
        // What the real tool prints for a drive it cannot find.
        std::printf("Get-PSDrive : Cannot find drive. A drive with the name '%s' does not exist.\n",
                    letra.toLatin1().constData());
        codigo = 1;
        return true;
    }
    std::printf("%lld\n", static_cast<long long>(QStorageInfo(pasta).bytesAvailable()));
    codigo = 0;
    return true;
}
