/*
 * Classifies system error codes (POSIX errno values and Windows codes) into a few causes with
 * Portuguese descriptions, reads and memory-maps files under a size limit, and creates chains of
 * folders, with a Windows branch and a POSIX branch behind the same functions. Every failure goes
 * through erroDoSistema, which keeps the raw code and picks the cause by the code's category;
 * descricao later turns that into words. Each read, map and folder creation first asks the test
 * seam whether a failure is armed for its operation; ensaio::falharAProxima arms one per
 * operation, optionally after letting some calls pass. ArquivoMapeado owns its view and releases
 * it in soltar on destruction and on move-assignment.
 */
#include "core/base/arquivo.h"

#include <QFile>

#include "core/base/caminhos.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <mutex>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>

#include "core/base/sistema_win32.h"
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lumora {

namespace {

// POSIX numbering: the generic category everywhere, the system category off Windows.
Causa causaPosix(int v) {
    // Codes that some platforms lack are behind #ifdef. Anything unlisted becomes Causa::Outra,
    // which sends descricao on to palavrasPosix for its words.
    switch (v) {
        case EACCES:
        case EPERM:
#ifdef EROFS
        case EROFS:
#endif
            return Causa::AcessoNegado;
        case EBUSY:
#ifdef ETXTBSY
        case ETXTBSY:
#endif
            return Causa::EmUso;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return Causa::DiscoCheio;
        case ENOENT:
        case ENOTDIR:
            return Causa::NaoEncontrado;
        default:
            return Causa::Outra;
    }
}

}  // namespace

namespace detail {
// The Windows counterpart of causaPosix. Unlike causaPosix it sits in detail rather than the
// anonymous namespace, so other code can reach it.
Causa causaDoWindows(int v) {
    switch (v) {
        case 5:   // ERROR_ACCESS_DENIED
        case 19:  // ERROR_WRITE_PROTECT
            return Causa::AcessoNegado;
        case 32:  // ERROR_SHARING_VIOLATION
        case 33:  // ERROR_LOCK_VIOLATION
            return Causa::EmUso;
        case 39:   // ERROR_HANDLE_DISK_FULL
        case 112:  // ERROR_DISK_FULL
            return Causa::DiscoCheio;
        case 2:  // ERROR_FILE_NOT_FOUND
        case 3:  // ERROR_PATH_NOT_FOUND
            return Causa::NaoEncontrado;
        default:
            return Causa::Outra;
    }
}
}  // namespace detail

namespace {

// Off Windows the system category carries errno values, so only numeracaoPosix claims it there;
// this check can be true on Windows builds only.
bool numeracaoDoWindows(const std::error_code& ec) {
#ifdef Q_OS_WIN
    return ec.category() == std::system_category();
#else
    (void)ec;
    return false;
#endif
}

// With numeracaoDoWindows this splits every code into at most one numbering: generic is POSIX
// everywhere, and system is POSIX only off Windows.
bool numeracaoPosix(const std::error_code& ec) {
    if (ec.category() == std::generic_category()) return true;
#ifdef Q_OS_WIN
    return false;
#else
    return ec.category() == std::system_category();
#endif
}

// Our own words for the other errors a player may meet.
QString palavrasPosix(int v) {
    // An empty result means no words of our own, so descricao tries the next source. The four
    // causes with fixed words never get here, because descricao returns before the lookup.
    switch (v) {
        case EIO:
            return QStringLiteral("erro de leitura ou gravação no dispositivo");
        case ENAMETOOLONG:
            return QStringLiteral("o caminho é longo demais");
        case EISDIR:
            return QStringLiteral("é uma pasta, não um arquivo");
        case EEXIST:
            return QStringLiteral("já existe");
        case ELOOP:
            return QStringLiteral("há links em laço no caminho");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("arquivos abertos demais");
        case ENOMEM:
            return QStringLiteral("faltou memória");
        case EINVAL:
            return QStringLiteral("caminho ou operação inválida");
        case EFBIG:
        case EOVERFLOW:
            return QStringLiteral("o arquivo é grande demais");
        case ENXIO:
        case ENODEV:
            return QStringLiteral("o dispositivo não está disponível");
        case EXDEV:
            return QStringLiteral("origem e destino estão em discos diferentes");
        case ENOTEMPTY:
            return QStringLiteral("a pasta não está vazia");
        case EAGAIN:
            return QStringLiteral("o recurso está temporariamente indisponível");
#ifdef ESTALE
        case ESTALE:
            return QStringLiteral("a pasta de rede não está mais disponível");
#endif
        default:
            return {};
    }
}

// The wording matches palavrasPosix for the same situation, so a message reads alike on both
// platforms. Empty for any code not listed.
QString palavrasWindows(int v) {
    switch (v) {
        case 21:
            return QStringLiteral("a unidade não está pronta");
        case 53:
        case 67:
            return QStringLiteral("a pasta de rede não está disponível");
        case 206:
            return QStringLiteral("o caminho é longo demais");
        case 123:
            return QStringLiteral("o nome do arquivo ou da pasta é inválido");
        case 80:
        case 183:
            return QStringLiteral("já existe");
        case 1117:
            return QStringLiteral("erro de leitura ou gravação no dispositivo");
        case 267:  // what the Win32 layer gives for a folder opened as a file
            return QStringLiteral("é uma pasta, não um arquivo");
        case 8:
        case 14:
            return QStringLiteral("faltou memória");
        case 223:
            return QStringLiteral("o arquivo é grande demais");
        default:
            return {};
    }
}

#ifdef Q_OS_WIN
// The system's own message in the system's language (Portuguese on a Brazilian PC).
QString mensagemDoWindows(DWORD codigo) {
    return QString::fromStdWString(win::mensagem(codigo));
}
#endif

}  // namespace

// A representative Windows code for each cause, 0 for Outra. The return after the switch covers a
// value outside the enum.
int ErroDeSistema::codigoDoWindows() const {
    switch (causa) {
        case Causa::AcessoNegado:
            return 5;
        case Causa::EmUso:
            return 32;
        case Causa::DiscoCheio:
            return 112;
        case Causa::NaoEncontrado:
            return 2;
        case Causa::Outra:
            return 0;
    }
    return 0;
}

// Gets its text in stages: fixed words for the four known causes; for Outra, our POSIX or Windows
// words chosen by the code's category, then on Windows the system's message, and last a plain
// number. For example, generic EXDEV gives "origem e destino estão em discos diferentes", and an
// unlisted code 9999 gives "erro 9999 do sistema".
QString ErroDeSistema::descricao() const {
    switch (causa) {
        case Causa::AcessoNegado:
            return QStringLiteral("acesso negado");
        case Causa::EmUso:
            return QStringLiteral("o arquivo está em uso");
        case Causa::DiscoCheio:
            return QStringLiteral("o disco está cheio");
        case Causa::NaoEncontrado:
            return QStringLiteral("não encontrado");
        case Causa::Outra:
            break;
    }
    QString palavras;
    // The two checks never both hold for one code, so the second never overwrites words the first
    // found.
    if (numeracaoPosix(codigo)) palavras = palavrasPosix(codigo.value());
    if (numeracaoDoWindows(codigo)) {
        palavras = palavrasWindows(codigo.value());
#ifdef Q_OS_WIN
        if (palavras.isEmpty()) palavras = mensagemDoWindows(static_cast<DWORD>(codigo.value()));
#endif
    }
    if (!palavras.isEmpty()) return palavras;
    return QStringLiteral("erro %1 do sistema").arg(codigo.value());
}

// The code is kept exactly as given. A code of any other category leaves causa at the value
// ErroDeSistema starts with.
ErroDeSistema erroDoSistema(std::error_code ec) {
    ErroDeSistema e;
    e.codigo = ec;
    if (numeracaoPosix(ec))
        e.causa = causaPosix(ec.value());
    else if (numeracaoDoWindows(ec))
        e.causa = detail::causaDoWindows(ec.value());
    return e;
}

QString descreverErro(std::error_code ec) {
    return erroDoSistema(ec).descricao();
}

// Gives one canonical code per platform, so grandeDemais can recognise the condition by comparing
// codes alone.
ErroDeSistema erroGrandeDemais() {
#ifdef Q_OS_WIN
    return erroDoSistema({223, std::system_category()});  // ERROR_FILE_TOO_LARGE
#else
    return erroDoSistema({EFBIG, std::generic_category()});
#endif
}

// std::error_code equality compares both value and category, so the same number in another
// category does not match.
bool grandeDemais(const ErroDeSistema& erro) {
    return erro.codigo == erroGrandeDemais().codigo;
}

// A too-large file gets a message that starts with the reason; any other error reads "caminho:
// descrição".
QString notaDeLeitura(const QString& caminho, const ErroDeSistema& erro) {
    if (grandeDemais(erro)) return QStringLiteral("arquivo grande demais: ") + caminho;
    return caminho + QStringLiteral(": ") + erro.descricao();
}

// Half the maximum leaves room for the limite + 1 buffer the POSIX reader can allocate, which
// would overflow qsizetype at the full maximum.
Leitura lerArquivo(const Caminho& caminho) {
    return lerArquivo(caminho, std::numeric_limits<qsizetype>::max() / 2);
}

// --- test seam --------------------------------------------------------------------------

namespace {
// pendente has one slot per Operacao value, used as the index, and each slot holds a cause plus a
// count of calls to let pass. armadas counts the filled slots.
struct Ensaio {
    std::mutex mutex;
    std::atomic<int> armadas{0};  // fast path: no lock while nothing is pending
    std::optional<std::pair<Causa, int>> pendente[2];
};
Ensaio& ensaioGlobal() {
    static auto* e = new Ensaio;  // never destroyed: workers may still ask at exit
    return *e;
}
}  // namespace

namespace detail {

// Turns an injected cause into a real platform code, so injected failures go through the same
// classification and words as real ones. Outra becomes the device I/O error on both platforms.
std::error_code codigoDaCausa(Causa causa) {
#ifdef Q_OS_WIN
    switch (causa) {
        case Causa::AcessoNegado:
            return {5, std::system_category()};
        case Causa::EmUso:
            return {32, std::system_category()};
        case Causa::DiscoCheio:
            return {112, std::system_category()};
        case Causa::NaoEncontrado:
            return {2, std::system_category()};
        case Causa::Outra:
            break;
    }
    return {1117, std::system_category()};
#else
    switch (causa) {
        case Causa::AcessoNegado:
            return {EACCES, std::generic_category()};
        case Causa::EmUso:
            return {EBUSY, std::generic_category()};
        case Causa::DiscoCheio:
            return {ENOSPC, std::generic_category()};
        case Causa::NaoEncontrado:
            return {ENOENT, std::generic_category()};
        case Causa::Outra:
            break;
    }
    return {EIO, std::generic_category()};
#endif
}

// Each call on an armed slot first uses up one skip; once none are left, that call fails and
// clears the slot. For example, with pular = 2, calls 1 and 2 pass, call 3 fails and call 4
// passes. The acquire load lets the usual unarmed case skip the mutex.
std::optional<std::error_code> falhaEnsaiada(Operacao op) {
    Ensaio& e = ensaioGlobal();
    if (e.armadas.load(std::memory_order_acquire) == 0) return std::nullopt;
    std::lock_guard trava(e.mutex);
    auto& p = e.pendente[static_cast<int>(op)];
    if (!p) return std::nullopt;
    if (p->second > 0) {
        --p->second;
        return std::nullopt;
    }
    const Causa c = p->first;
    p.reset();
    e.armadas.fetch_sub(1, std::memory_order_release);
    return codigoDaCausa(c);
}

}  // namespace detail

namespace ensaio {

// Re-arming a slot that is already armed replaces its cause and count without raising armadas
// again, so the counter keeps matching the filled slots. A negative pular counts as 0.
void falharAProxima(Operacao op, Causa causa, int pular) {
    Ensaio& e = ensaioGlobal();
    std::lock_guard trava(e.mutex);
    auto& p = e.pendente[static_cast<int>(op)];
    if (!p) e.armadas.fetch_add(1, std::memory_order_release);
    p = std::make_pair(causa, pular < 0 ? 0 : pular);
}

// Empties every slot and resets the counter under the lock, so a later falhaEnsaiada sees nothing
// pending.
void limparFalhas() {
    Ensaio& e = ensaioGlobal();
    std::lock_guard trava(e.mutex);
    for (auto& p : e.pendente) p.reset();
    e.armadas.store(0, std::memory_order_release);
}

}  // namespace ensaio

// --- paths ------------------------------------------------------------------------------

namespace detail {

// Gets the length of the root prefix after turning '/' into '\'. Examples: "C:\x" gives 3, "C:x"
// gives 2, "\\srv\share\x" gives 12 (past "share\"), "\\?\C:\x" gives 7, "\x" gives 1, and a
// relative path gives 0.
qsizetype raizDoWindows(const QString& caminho) {
    QString c = caminho;
    c.replace(u'/', u'\\');
    // Length up to and including the separator after `partes` components from `inicio`.
    auto depoisDe = [&c](qsizetype inicio, int partes) -> qsizetype {
        qsizetype i = inicio;
        for (int k = 0; k < partes; ++k) {
            const qsizetype s = c.indexOf(u'\\', i);
            if (s < 0) return c.size();
            i = s + 1;
        }
        return i;
    };
    auto unidade = [&c](qsizetype i) {
        return c.size() >= i + 2 && c[i].isLetter() && c[i + 1] == u':';
    };
    // The prefix is 8 characters long, and the server and share that follow belong to the root.
    if (c.startsWith(QLatin1String("\\\\?\\UNC\\"), Qt::CaseInsensitive)) return depoisDe(8, 2);
    if (c.startsWith(QLatin1String("\\\\?\\")) || c.startsWith(QLatin1String("\\\\.\\"))) {
        // A device-prefixed drive root "\\?\C:\" is 7 characters long. A shorter text is taken
        // whole as the root.
        if (unidade(4)) return c.size() > 6 ? 7 : c.size();
        return depoisDe(4, 1);
    }
    if (c.startsWith(QLatin1String("\\\\"))) return depoisDe(2, 2);
    if (unidade(0)) return c.size() > 2 && c[2] == u'\\' ? 3 : 2;
    if (c.startsWith(u'\\')) return 1;
    return 0;
}

}  // namespace detail

#ifdef Q_OS_WIN

std::wstring caminhoLongo(const QString& caminho) {
    return win::caminhoLongo(caminho.toStdWString());
}

namespace {
std::error_code ultimoErro() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}
}  // namespace

// A nonzero return from win::lerArquivo is a Windows error code; zero means bytes holds the whole
// file.
Leitura lerArquivo(const Caminho& arquivo, std::int64_t limite) {
    const QString& caminho = arquivo.texto();
    Leitura r;
    r.caminho = arquivo;
    if (detail::falhaEnsaiada(Operacao::Leitura, r.erro)) return r;
    std::string bytes;
    if (const unsigned long e =
            win::lerArquivo(caminho.toStdWString(), bytes, static_cast<unsigned long long>(limite)))
        r.erro = e == 223 ? erroGrandeDemais()
                          : erroDoSistema({static_cast<int>(e), std::system_category()});
    else
        r.bytes = QByteArray::fromStdString(bytes);
    return r;
}

void ArquivoMapeado::soltar() {
    if (base_) UnmapViewOfFile(base_);
    base_ = nullptr;
    dados_ = nullptr;
    tamanho_ = 0;
}

// The share flags let other processes read, write or delete the file while it is mapped. A
// zero-length file ends with no error and no view, so dados_ stays null and tamanho_ stays 0.
ArquivoMapeado mapearArquivo(const Caminho& arquivo, std::int64_t limite) {
    const QString& caminho = arquivo.texto();
    ArquivoMapeado m;
    m.resultado_.caminho = arquivo;
    if (detail::falhaEnsaiada(Operacao::Leitura, m.resultado_.erro)) return m;
    HANDLE h = CreateFileW(caminhoLongo(caminho).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        m.resultado_.erro = erroDoSistema(ultimoErro());
        return m;
    }
    LARGE_INTEGER t;
    if (!GetFileSizeEx(h, &t)) {
        m.resultado_.erro = erroDoSistema(ultimoErro());
    } else if (t.QuadPart > limite) {
        m.resultado_.erro = erroGrandeDemais();
    } else if (t.QuadPart > 0) {
        HANDLE mapa = CreateFileMappingW(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (!mapa) {
            m.resultado_.erro = erroDoSistema(ultimoErro());
        } else {
            void* v = MapViewOfFile(mapa, FILE_MAP_READ, 0, 0, 0);
            if (!v) m.resultado_.erro = erroDoSistema(ultimoErro());
            CloseHandle(mapa);  // the view keeps the mapping alive
            if (v) {
                m.base_ = v;
                m.dados_ = static_cast<const char*>(v);
                m.tamanho_ = t.QuadPart;
            }
        }
    }
    CloseHandle(h);
    return m;
}

namespace {
// Returns at once if the full path already exists. Otherwise it walks from the root creating each
// component, ignoring ones that already exist. For example, "C:\a\b" has root 3 and creates
// "C:\a", then "C:\a\b". The final check catches a file standing where the folder should be.
std::optional<ErroDeSistema> criarNoWindows(const QString& pasta) {
    const std::wstring longo = caminhoLongo(pasta);
    QString c = QString::fromStdWString(longo);
    while (c.size() > 1 && c.endsWith(u'\\')) c.chop(1);
    const qsizetype raiz = detail::raizDoWindows(c);
    // From the deepest existing folder down: most calls find the parent already there.
    const DWORD a = GetFileAttributesW(c.toStdWString().c_str());
    if (a != INVALID_FILE_ATTRIBUTES) {
        if (a & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
        // Something that is not a folder holds the name, so this returns the code palavrasWindows
        // words as "já existe".
        return erroDoSistema({183, std::system_category()});
    }
    qsizetype i = raiz;
    while (i <= c.size()) {
        qsizetype s = c.indexOf(u'\\', i);
        if (s < 0) s = c.size();
        // Skipping empty components handles doubled separators and the trailing end of the path,
        // where s equals i.
        if (s > i) {
            const std::wstring parte = c.left(s).toStdWString();
            if (!CreateDirectoryW(parte.c_str(), nullptr)) {
                const DWORD e = GetLastError();
                if (e != ERROR_ALREADY_EXISTS)
                    return erroDoSistema({static_cast<int>(e), std::system_category()});
            }
        }
        i = s + 1;
    }
    const DWORD fim = GetFileAttributesW(c.toStdWString().c_str());
    if (fim == INVALID_FILE_ATTRIBUTES) return erroDoSistema(ultimoErro());
    if (!(fim & FILE_ATTRIBUTE_DIRECTORY)) return erroDoSistema({183, std::system_category()});
    return std::nullopt;
}
}  // namespace

// An armed failure replaces the real creation entirely.
Resultado criarPastas(const Caminho& pasta) {
    Resultado r{pasta, {}};
    if (!detail::falhaEnsaiada(Operacao::Escrita, r.erro)) r.erro = criarNoWindows(pasta.texto());
    return r;
}

#else

namespace {
std::error_code ultimoErro() {
    return {errno, std::generic_category()};
}

// On POSIX, open with O_RDONLY succeeds on a directory, so the fstat check turns that case into
// EISDIR. The descriptor is closed on every failure path.
int abrirParaLer(const QString& caminho, std::error_code& ec) {
    const int fd =
        ::open(QFile::encodeName(caminhoNativo(caminho)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ec = ultimoErro();
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ec = ultimoErro();
    } else if (S_ISDIR(st.st_mode)) {
        ec = {EISDIR, std::generic_category()};
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

bool mkdirUm(const QByteArray& c, int& e) {
    // The mode 0777 is further reduced by the process umask.
    if (::mkdir(c.constData(), 0777) == 0) return true;
    e = errno;
    return false;
}

// Tries the folder directly; on ENOENT it creates the parent recursively, then retries. For
// example, "/a/b/c" with only "/a" present fails, creates "/a/b", then "/a/b/c". EEXIST counts as
// success only when a directory stands there, which also covers another process creating it first.
std::optional<ErroDeSistema> criarPosix(const QString& pasta) {
    const QByteArray c = QFile::encodeName(pasta);
    int e = 0;
    if (mkdirUm(c, e)) return std::nullopt;
    if (e == ENOENT) {
        QString p = pasta;
        while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
        const qsizetype i = p.lastIndexOf(u'/');
        // A parent at index 0 is the filesystem root, so "/a" never recurses.
        if (i > 0) {
            if (auto falha = criarPosix(p.left(i))) return falha;
        }
        if (mkdirUm(c, e)) return std::nullopt;
    }
    if (e == EEXIST) {
        struct stat st;
        if (::stat(c.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return std::nullopt;
    }
    return erroDoSistema({e, std::generic_category()});
}
}  // namespace

// Preallocates to the reported size, then grows in 64 KiB steps capped at limite + 1, so reading
// one byte past the limit reveals an oversize file. For example, with limite 100 and a file that
// reports size 0 but holds 150 bytes, the buffer becomes 101, all 101 are read, and feito > 100
// gives erroGrandeDemais.
Leitura lerArquivo(const Caminho& arquivo, std::int64_t limite) {
    const QString& caminho = arquivo.texto();
    Leitura r;
    r.caminho = arquivo;
    if (detail::falhaEnsaiada(Operacao::Leitura, r.erro)) return r;
    std::error_code ec;
    const int fd = abrirParaLer(caminho, ec);
    if (fd < 0) {
        r.erro = erroDoSistema(ec);
        return r;
    }
    struct stat st;
    // A failed fstat is not fatal here: the file is still read, starting from an empty buffer.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        if (st.st_size > limite) {
            ::close(fd);
            r.erro = erroGrandeDemais();
            return r;
        }
        r.bytes.resize(static_cast<qsizetype>(st.st_size));
    }
    qsizetype feito = 0;
    for (;;) {
        // Files that report no size (/proc) or grow while read are read to their end.
        if (feito == r.bytes.size())
            r.bytes.resize(
                static_cast<qsizetype>(std::min<std::int64_t>(feito + 65536, limite) + 1));
        const ssize_t n =
            ::read(fd, r.bytes.data() + feito, static_cast<std::size_t>(r.bytes.size() - feito));
        if (n < 0) {
            // A read interrupted by a signal is retried rather than reported.
            if (errno == EINTR) continue;
            r.erro = erroDoSistema(ultimoErro());
            break;
        }
        if (n == 0) break;
        feito += n;
        if (feito > limite) {
            r.erro = erroGrandeDemais();
            break;
        }
    }
    ::close(fd);
    // On any error the caller gets no partial bytes; on success the buffer shrinks to what was
    // read.
    r.bytes.resize(r.erro ? 0 : feito);
    return r;
}

void ArquivoMapeado::soltar() {
    // munmap needs the mapped length, which is why tamanho_ must always equal the size given to
    // mmap.
    if (base_) ::munmap(base_, static_cast<std::size_t>(tamanho_));
    base_ = nullptr;
    dados_ = nullptr;
    tamanho_ = 0;
}

// A zero-length file is not mapped, because mmap rejects a length of 0; it ends with no error and
// a null view.
ArquivoMapeado mapearArquivo(const Caminho& arquivo, std::int64_t limite) {
    const QString& caminho = arquivo.texto();
    ArquivoMapeado m;
    m.resultado_.caminho = arquivo;
    if (detail::falhaEnsaiada(Operacao::Leitura, m.resultado_.erro)) return m;
    std::error_code ec;
    const int fd = abrirParaLer(caminho, ec);
    if (fd < 0) {
        m.resultado_.erro = erroDoSistema(ec);
        return m;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        m.resultado_.erro = erroDoSistema(ultimoErro());
    } else if (st.st_size > limite) {
        m.resultado_.erro = erroGrandeDemais();
    } else if (st.st_size > 0) {
        void* v =
            ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (v == MAP_FAILED) {
            m.resultado_.erro = erroDoSistema(ultimoErro());
        } else {
            m.base_ = v;
            m.dados_ = static_cast<const char*>(v);
            m.tamanho_ = st.st_size;
        }
    }
    ::close(fd);  // the mapping stays valid
    return m;
}

Resultado criarPastas(const Caminho& pasta) {
    Resultado r{pasta, {}};
    if (detail::falhaEnsaiada(Operacao::Escrita, r.erro)) return r;
    // An empty path is reported as not found instead of being passed to mkdir.
    if (pasta.vazio())
        r.erro = erroDoSistema({ENOENT, std::generic_category()});
    else
        r.erro = criarPosix(pasta.nativo());
    return r;
}

#endif

ArquivoMapeado::~ArquivoMapeado() {
    soltar();
}

// The moved-from object is left with a null base_, so its destructor unmaps nothing; the view has
// exactly one owner.
ArquivoMapeado::ArquivoMapeado(ArquivoMapeado&& outro) noexcept
    : dados_(std::exchange(outro.dados_, nullptr)),
      tamanho_(std::exchange(outro.tamanho_, 0)),
      base_(std::exchange(outro.base_, nullptr)),
      resultado_(std::move(outro.resultado_)) {}

ArquivoMapeado& ArquivoMapeado::operator=(ArquivoMapeado&& outro) noexcept {
    // The self check keeps soltar from unmapping the very view about to be taken over.
    if (this != &outro) {
        soltar();
        dados_ = std::exchange(outro.dados_, nullptr);
        tamanho_ = std::exchange(outro.tamanho_, 0);
        base_ = std::exchange(outro.base_, nullptr);
        resultado_ = std::move(outro.resultado_);
    }
    return *this;
}

}  // namespace lumora
