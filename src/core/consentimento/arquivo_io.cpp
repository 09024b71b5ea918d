/*
 * Creates folder chains and replaces files by writing a temporary and renaming it, with a Win32
 * body on Windows and a POSIX body elsewhere. Both bodies return std::error_code instead of
 * throwing. gravarPorCima writes every byte to destino+sufixo, flushes it to disk, closes it, and
 * only then moves it over the destination; on any failure the temporary is deleted. descreverErro
 * and falhaAoGravar turn the codes into Portuguese text.
 */
#include "core/consentimento/arquivo_io.h"

#include <QFile>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace lumora::gravacao {

#ifdef Q_OS_WIN

namespace {

std::error_code ultimoErro() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

std::wstring largo(const QString& s) {
    return s.toStdWString();
}

}  // namespace

std::error_code criarPastas(const QString& pasta) {
    QString atual;
    // Slashes become backslashes, and each prefix is created in turn: C:\a\b makes C:\a and then
    // C:\a\b.
    const QStringList partes = QString(pasta).replace(u'/', u'\\').split(u'\\');
    for (qsizetype i = 0; i < partes.size(); ++i) {
        atual += (i ? QStringLiteral("\\") : QString()) + partes[i];
        // Empty parts (from leading or doubled separators) and a drive part ending in a colon are
        // skipped. A folder that already exists is not an error.
        if (partes[i].isEmpty() || atual.endsWith(u':')) continue;
        if (!CreateDirectoryW(largo(atual).c_str(), nullptr)) {
            const DWORD e = GetLastError();
            if (e != ERROR_ALREADY_EXISTS) return {static_cast<int>(e), std::system_category()};
        }
    }
    return {};
}

std::error_code gravarPorCima(const QString& destino, const QByteArray& bytes,
                              const QString& sufixo) {
    const std::wstring temp = largo(destino + sufixo);
    // Share mode 0 keeps other handles off the temporary while it is written. CREATE_ALWAYS
    // overwrites a temporary left by an earlier attempt.
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return ultimoErro();
    qsizetype feito = 0;
    std::error_code erro;
    while (feito < bytes.size() && !erro) {
        DWORD escritos = 0;
        // Chunks of at most 1 MiB keep each count within a DWORD.
        const DWORD pedaco = static_cast<DWORD>(std::min<qsizetype>(bytes.size() - feito, 1 << 20));
        if (!WriteFile(h, bytes.constData() + feito, pedaco, &escritos, nullptr))
            erro = ultimoErro();
        feito += escritos;
    }
    // The flush puts the data on disk before the move makes the destination name point at it.
    if (!erro && !FlushFileBuffers(h)) erro = ultimoErro();
    if (!CloseHandle(h) && !erro) erro = ultimoErro();
    if (!erro && !MoveFileExW(temp.c_str(), largo(destino).c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        erro = ultimoErro();
    if (erro) DeleteFileW(temp.c_str());
    return erro;
}

#else

namespace {

std::error_code errnoAtual() {
    return {errno, std::generic_category()};
}

}  // namespace

std::error_code criarPastas(const QString& pasta) {
    const QByteArray nativo = QFile::encodeName(pasta);
    QByteArray atual;
    const QList<QByteArray> partes = nativo.split('/');
    for (qsizetype i = 0; i < partes.size(); ++i) {
        if (i) atual += '/';
        atual += partes[i];
        if (partes[i].isEmpty()) continue;
        // The mode 0777 is reduced by the process umask. EEXIST on a part is accepted whatever
        // that part is.
        if (::mkdir(atual.constData(), 0777) != 0 && errno != EEXIST) return errnoAtual();
    }
    struct stat st {};
    // This final check makes an existing non-folder at `pasta` an error instead of a silent
    // success.
    if (::stat(nativo.constData(), &st) != 0) return errnoAtual();
    if (!S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::not_a_directory);
    return {};
}

std::error_code gravarPorCima(const QString& destino, const QByteArray& bytes,
                              const QString& sufixo) {
    const QByteArray temp = QFile::encodeName(destino + sufixo);
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errnoAtual();
    std::error_code erro;
    qsizetype feito = 0;
    // write may accept fewer bytes than asked, so the loop continues from where it stopped. EINTR
    // retries the same call.
    while (feito < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + feito, static_cast<size_t>(bytes.size() - feito));
        if (n < 0) {
            if (errno == EINTR) continue;
            erro = errnoAtual();
            break;
        }
        feito += n;
    }
    // fsync puts the data on disk before the rename makes the destination name point at it.
    if (!erro && ::fsync(fd) != 0) erro = errnoAtual();
    if (::close(fd) != 0 && !erro) erro = errnoAtual();
    // rename replaces the destination in one step when both names are on the same filesystem.
    if (!erro && ::rename(temp.constData(), QFile::encodeName(destino).constData()) != 0)
        erro = errnoAtual();
    if (erro) ::unlink(temp.constData());
    return erro;
}

#endif

QString descreverErro(const std::error_code& erro) {
#ifdef Q_OS_WIN
    // On Windows the value is a system error code. Three codes get short phrases; any other falls
    // through to the system's message.
    switch (erro.value()) {
        case 5:
            return QStringLiteral("acesso negado");
        case 32:
            return QStringLiteral("arquivo em uso");
        case 112:
            return QStringLiteral("disco cheio");
        default:
            break;
    }
#else
    // Several errno values share each phrase; a read-only filesystem (EROFS), for one, reads as
    // access denied.
    switch (erro.value()) {
        case EACCES:
        case EPERM:
        case EROFS:
            return QStringLiteral("acesso negado");
        case ETXTBSY:
        case EBUSY:
            return QStringLiteral("arquivo em uso");
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("disco cheio");
        default:
            break;
    }
#endif
    // The message comes in the local 8-bit encoding. trimmed() removes whitespace at either end.
    return QString::fromLocal8Bit(erro.message()).trimmed();
}

QString falhaAoGravar(const QString& caminho, const std::error_code& erro) {
    // The numeric code follows the worded reason, so a short phrase such as "disco cheio" still
    // names the exact error.
    return QStringLiteral("não consegui gravar %1: %2 (código %3)")
        .arg(caminho, descreverErro(erro))
        .arg(erro.value());
}

}  // namespace lumora::gravacao
