#include "core/base/ferramentas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace lumora {

QString caminhoDaFerramenta(const QString& nome) {
#ifdef Q_OS_WIN
    wchar_t buf[MAX_PATH];
    const UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    const QString sistema = QString::fromWCharArray(buf, static_cast<int>(n));
    if (nome == QLatin1String("powershell"))
        return sistema + QStringLiteral("\\WindowsPowerShell\\v1.0\\powershell.exe");
    if (nome == QLatin1String("wmic")) return sistema + QStringLiteral("\\wbem\\WMIC.exe");
    return sistema + u'\\' + nome + QStringLiteral(".exe");
#else
    if (QCoreApplication::instance()) {
        const QString ao = QDir(QCoreApplication::applicationDirPath()).filePath(nome);
        if (QFileInfo(ao).isExecutable()) return ao;
    }
    return nome;
#endif
}

ResultadoDoProcesso rodarProcesso(const QString& programa, const QStringList& argumentos,
                                  int limiteMs) {
    ResultadoDoProcesso r;
    QProcess p;
    p.setProgram(programa);
    p.setArguments(argumentos);
    p.start();
    if (!p.waitForStarted(limiteMs)) return r;
    p.closeWriteChannel();
    if (!p.waitForFinished(limiteMs)) {
        p.kill();
        p.waitForFinished(2000);
        return r;
    }
    r.iniciou = p.exitStatus() == QProcess::NormalExit;
    r.codigo = p.exitCode();
    r.saida = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.erro = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

}  // namespace lumora
