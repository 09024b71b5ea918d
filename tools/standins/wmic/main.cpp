// Stand-in for wmic on systems other than Windows: understands the one free-space query the
// setup program sends:  logicaldisk where DeviceID="L:" get FreeSpace /value
// The drive is the folder that LUMORA_DISCO_<L> names (else "/"); LUMORA_FALHA_ESPACO
// containing "wmic" makes it answer as for a drive that does not exist.
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    static const QRegularExpression disco(QStringLiteral("^DeviceID=\"([A-Za-z]):\"$"));
    const auto m = a.size() == 6 ? disco.match(a[2]) : QRegularExpressionMatch();
    if (a.size() != 6 || a[0].compare(QLatin1String("logicaldisk"), Qt::CaseInsensitive) != 0 ||
        a[1].compare(QLatin1String("where"), Qt::CaseInsensitive) != 0 || !m.hasMatch() ||
        a[3].compare(QLatin1String("get"), Qt::CaseInsensitive) != 0 ||
        a[4].compare(QLatin1String("FreeSpace"), Qt::CaseInsensitive) != 0 ||
        a[5].compare(QLatin1String("/value"), Qt::CaseInsensitive) != 0) {
        std::fputs("wmic (stand-in): consulta desconhecida\n", stderr);
        return 1;
    }
    const QString letra = m.captured(1).toUpper();
    const QString pasta = qEnvironmentVariable(
        (QStringLiteral("LUMORA_DISCO_") + letra).toLatin1().constData(), QStringLiteral("/"));
    if (qEnvironmentVariable("LUMORA_FALHA_ESPACO").contains(QLatin1String("wmic")) ||
        !QDir(pasta).exists()) {
        std::fputs("No Instance(s) Available.\r\n", stderr);
        return 0;
    }
    // The real tool's /value layout: blank lines around one Name=value line.
    std::printf("\r\r\n\r\r\nFreeSpace=%lld\r\r\n\r\r\n\r\r\n",
                static_cast<long long>(QStorageInfo(pasta).bytesAvailable()));
    return 0;
}
