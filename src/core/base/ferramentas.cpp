/*
 * Runs system console tools as child processes and turns what they print into text.
 * caminhoDaFerramenta picks the file to start: the test folder first, then the Windows system
 * folder, elsewhere a file beside the executable or the bare name. rodarProcesso starts it, waits
 * within a time limit, and decodes standard output and error in the console's code page through
 * decodificarDoConsole. ensaio::trocarFerramentas sets a process-wide folder under a mutex and an
 * atomic cap on every wait, and both of these override the normal path and limit.
 * expandirVariaveis stands apart and replaces %NAME% from the environment it is given.
 */
#include "core/base/ferramentas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#ifdef Q_OS_WIN
#include "core/base/sistema_win32.h"
#endif

namespace lumora {

namespace {

// Code page 850 (DOS Latin 1), bytes 0x80 to 0xFF.
constexpr char16_t pagina850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  //
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  //
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  //
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  //
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  //
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  //
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  //
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  //
};

// Each byte maps to exactly one UTF-16 unit, so the result has the input's length. Bytes below
// 0x80 pass through as ASCII, and the others index the table at b - 0x80, so byte 0x80 takes entry
// 0.
QString de850(QByteArrayView bytes) {
    // Leaving the string uninitialized is fine because the loop writes every position.
    QString texto(bytes.size(), Qt::Uninitialized);
    QChar* d = texto.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *d++ = QChar(b < 0x80 ? char16_t{b} : pagina850[b - 0x80]);
    }
    return texto;
}

#ifdef Q_OS_WIN
// The system folder ("C:\Windows\System32"), or empty when Windows does not give it: then no
// tool is started rather than one found relative to the current drive's root.
QString pastaDoSistema() {
    return QString::fromStdWString(win::pastaDoSistema());
}
#endif

// The mutex guards pastaDoEnsaio. The limit is atomic so rodarProcesso can read it without taking
// the lock.
std::mutex travaDoEnsaio;
QString pastaDoEnsaio;
std::atomic<int> limiteDoEnsaio{0};

// Gives an empty string when no test folder is set, and caminhoDaFerramenta then falls through to
// the usual lookup.
QString ferramentaDoEnsaio(const QString& nome) {
    std::lock_guard trava(travaDoEnsaio);
    return pastaDoEnsaio.isEmpty() ? QString() : QDir(pastaDoEnsaio).filePath(nome);
}

}  // namespace

namespace ensaio {
// An empty folder or a limit of 0 turns each override off again.
void trocarFerramentas(const QString& pasta, int limiteMs) {
    std::lock_guard trava(travaDoEnsaio);
    pastaDoEnsaio = pasta;
    limiteDoEnsaio = limiteMs;
}
}  // namespace ensaio

// The 0 returned off Windows makes decodificarDoConsole use the locale's 8-bit encoding.
unsigned paginaDoConsole() {
#ifdef Q_OS_WIN
    return win::paginaOem();
#else
    return 0;
#endif
}

// Example with A=C: and an unknown X: "%A%\x" becomes "C:\x", and "%X%A%" becomes "%XC:" because
// X's closing "%" then opens A. A lone "%" and an empty "%%" are copied unchanged.
QString expandirVariaveis(const QString& valor, const QProcessEnvironment& ambiente) {
    QString r;
    r.reserve(valor.size());
    qsizetype i = 0;
    while (i < valor.size()) {
        const qsizetype abre = valor.indexOf(u'%', i);
        const qsizetype fecha = abre < 0 ? -1 : valor.indexOf(u'%', abre + 1);
        // No complete pair is left, so the rest is copied as written, including any lone "%".
        if (fecha < 0) {
            r += QStringView(valor).mid(i);
            break;
        }
        r += QStringView(valor).mid(i, abre - i);
        const QString nome = valor.mid(abre + 1, fecha - abre - 1);
        if (!nome.isEmpty() && ambiente.contains(nome)) {
            r += ambiente.value(nome);
            i = fecha + 1;
        } else {
            // Unknown: kept, and its closing "%" may open the next name.
            r += QStringView(valor).mid(abre, fecha - abre);
            i = fecha;
        }
    }
    return r;
}

// Page 850 is checked first, so it decodes the same way on every system.
QString decodificarDoConsole(QByteArrayView bytes, unsigned pagina) {
    if (pagina == 850) return de850(bytes);
#ifdef Q_OS_WIN
    if (pagina != 0 && !bytes.isEmpty()) {
        const std::wstring largo = win::decodificar(bytes.toByteArray().toStdString(), pagina);
        // An empty answer from Windows, even for input that was not empty, falls back to the
        // locale's encoding.
        if (!largo.empty()) return QString::fromStdWString(largo);
    }
#endif
    return QString::fromLocal8Bit(bytes);
}

QString caminhoDaFerramenta(const QString& nome) {
    if (const QString ensaiada = ferramentaDoEnsaio(nome); !ensaiada.isEmpty()) return ensaiada;
#ifdef Q_OS_WIN
    const QString sistema = pastaDoSistema();
    // An empty path here makes rodarProcesso refuse to run the tool.
    if (sistema.isEmpty()) return {};
    if (nome == QLatin1String("powershell"))
        return sistema + QStringLiteral("\\WindowsPowerShell\\v1.0\\powershell.exe");
    if (nome == QLatin1String("wmic")) return sistema + QStringLiteral("\\wbem\\WMIC.exe");
    // For example, "reg" becomes the system folder followed by "\reg.exe".
    return sistema + u'\\' + nome + QStringLiteral(".exe");
#else
    // applicationDirPath needs a QCoreApplication, so without one only the bare name is returned.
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
    if (programa.isEmpty()) {
        r.falha = QStringLiteral("não achei a pasta de sistema do Windows");
        return r;
    }
    // The cap only ever shortens a wait. For example, a limit of 60000 ms with a cap of 1000 gives
    // 1000 ms.
    if (const int teto = limiteDoEnsaio; teto > 0) limiteMs = std::min(limiteMs, teto);
    // Messages use the name without folder or extension, so ".../WMIC.exe" shows as "WMIC".
    const QString nome = QFileInfo(programa).completeBaseName();
    QProcess p;
    p.setProgram(programa);
    p.setArguments(argumentos);
    p.start();
    // The limit applies separately to starting and to finishing, so the whole wait can reach twice
    // limiteMs.
    if (!p.waitForStarted(limiteMs)) {
        r.falha = QStringLiteral("não consegui iniciar ") + nome;
        return r;
    }
    // Closing stdin lets a tool that reads input see end-of-file instead of hanging until the time
    // limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(limiteMs)) {
        p.kill();
        // After kill, a short wait lets the killed child be collected before QProcess is
        // destroyed.
        p.waitForFinished(2000);
        r.esgotado = true;
        r.falha =
            nome +
            QStringLiteral(" não terminou em %1 s e foi encerrado").arg((limiteMs + 999) / 1000);
        return r;
    }
    // A crash counts as a failure even though the process had started.
    if (p.exitStatus() != QProcess::NormalExit) {
        r.falha = nome + QStringLiteral(" parou sem terminar");
        return r;
    }
    // iniciou is set only here, so a non-zero exit code still counts as started.
    r.iniciou = true;
    r.codigo = p.exitCode();
    const unsigned pagina = paginaDoConsole();
    r.saida = decodificarDoConsole(p.readAllStandardOutput(), pagina);
    r.erro = decodificarDoConsole(p.readAllStandardError(), pagina);
    return r;
}

}  // namespace lumora
