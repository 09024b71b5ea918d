// The layer's questions about what is at a path and what a folder holds, and its results.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <filesystem>

#include "core/base/arquivo.h"
#include "core/base/arquivo_io.h"

#ifdef Q_OS_WIN
#include "core/base/sistema_win32.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace lumora {

namespace fs = std::filesystem;

namespace {

// Only regular files and folders get a type of their own; a symlink, fifo, socket, device or
// unknown type all become Outro, and not_found becomes Nada.
TipoDeArquivo tipoDe(fs::file_type t) {
    switch (t) {
        case fs::file_type::regular:
            return TipoDeArquivo::Arquivo;
        case fs::file_type::directory:
            return TipoDeArquivo::Pasta;
        case fs::file_type::not_found:
            return TipoDeArquivo::Nada;
        default:
            return TipoDeArquivo::Outro;
    }
}

// The last component of a listed path, without a copy.
NomeNativo nomeDe(const fs::path& caminho) {
    // The view points into the path's own string, so it is valid only while that path lives. In
    // listar that is the iterator's current entry, until the next increment. "/a/b/c.txt" gives
    // "c.txt"; a name with no separator comes back whole.
    const NomeNativo inteiro(caminho.native());
#ifdef Q_OS_WIN
    const auto corte = inteiro.find_last_of(L"\\/");
#else
    const auto corte = inteiro.find_last_of('/');
#endif
    return corte == NomeNativo::npos ? inteiro : inteiro.substr(corte + 1);
}

}  // namespace

QString Resultado::nota() const {
    return erro ? notaDeLeitura(caminho.texto(), *erro) : QString();
}

void Resultado::exigir() const {
    if (erro) throw FalhaDoSistema(*this);
}

// `r` must carry an error: value() throws std::bad_optional_access on a successful result. exigir
// only calls this when `erro` is set.
FalhaDoSistema::FalhaDoSistema(const Resultado& r) : FalhaDoSistema(r.caminho, r.erro.value()) {}

FalhaDoSistema::FalhaDoSistema(const Caminho& caminho, const ErroDeSistema& erro)
    : Erro(notaDeLeitura(caminho.texto(), erro)), caminho_(caminho), erro_(erro) {}

Consulta consultar(const Caminho& caminho) {
    Consulta r;
    r.caminho = caminho;
    const fs::path p = caminho.fs();
    std::error_code ec;
    // fs::status follows links, so a link's answer is its target's type.
    const fs::file_status s = fs::status(p, ec);
    // A missing component is an answer, not an error.
    if (s.type() == fs::file_type::not_found) return r;
    if (ec) {
        r.erro = erroDoSistema(ec);
        return r;
    }
    r.tipo = tipoDe(s.type());
    if (r.tipo == TipoDeArquivo::Arquivo) {
        // If the size cannot be read, the failure is silent and `tamanho` stays 0 while `tipo` is
        // still Arquivo.
        const std::uintmax_t t = fs::file_size(p, ec);
        if (!ec) r.tamanho = static_cast<std::int64_t>(t);
    }
    return r;
}

bool ePasta(const Caminho& caminho) {
    // A missing path does not throw here: consultar sets no error for it, so the answer is simply
    // false.
    const Consulta c = consultar(caminho);
    c.exigir();
    return c.tipo == TipoDeArquivo::Pasta;
}

bool eArquivo(const Caminho& caminho) {
    const Consulta c = consultar(caminho);
    c.exigir();
    return c.tipo == TipoDeArquivo::Arquivo;
}

Datas datasDe(const Caminho& caminho) {
    Datas r;
    r.caminho = caminho;
    const QFileInfo info(caminho.nativo());
    // QFileInfo follows links, so a dangling link also lands here. The generic ENOENT maps to
    // NaoEncontrado through the table.
    if (!info.exists()) {
        r.erro = erroDoSistema(std::make_error_code(std::errc::no_such_file_or_directory));
        return r;
    }
    r.modificado = info.lastModified().toUTC();
    r.nascimento = info.birthTime();
    // If the birth time is unknown, the entry's last metadata change stands in. If both are
    // unknown it stays invalid, and toUTC keeps it invalid.
    if (!r.nascimento.isValid()) r.nascimento = info.metadataChangeTime();
    r.nascimento = r.nascimento.toUTC();
    return r;
}

Consulta consultarSemSeguir(const Caminho& caminho) {
    Consulta r;
    r.caminho = caminho;
#ifdef Q_OS_WIN
    // Symbolic links, junctions and mount points; a OneDrive folder is not a link.
    r.link = win::ehLink(caminho.nativo().toStdWString());
    const QFileInfo i(caminho.nativo());
    r.tipo = !i.exists()  ? TipoDeArquivo::Nada
             : i.isDir()  ? TipoDeArquivo::Pasta
             : i.isFile() ? TipoDeArquivo::Arquivo
                          : TipoDeArquivo::Outro;
    if (r.tipo == TipoDeArquivo::Arquivo) r.tamanho = i.size();
#else
    // One lstat for the common case (not a link): the unpack asks this of every entry.
    const QByteArray nome = QFile::encodeName(caminho.nativo());
    struct stat st {};
    // An entry that cannot be looked at returns with tipo Nada and no error, as the header
    // promises.
    if (::lstat(nome.constData(), &st) != 0) return r;
    r.link = S_ISLNK(st.st_mode);
    // A dangling link fails this stat and returns with `link` true and tipo Nada, so existe() is
    // still true.
    if (r.link && ::stat(nome.constData(), &st) != 0) return r;
    r.tipo = S_ISREG(st.st_mode)   ? TipoDeArquivo::Arquivo
             : S_ISDIR(st.st_mode) ? TipoDeArquivo::Pasta
                                   : TipoDeArquivo::Outro;
    if (r.tipo == TipoDeArquivo::Arquivo) r.tamanho = static_cast<std::int64_t>(st.st_size);
#endif
    return r;
}

bool arquivoSemDesvio(const Caminho& caminho) {
#ifdef Q_OS_WIN
    const Consulta c = consultarSemSeguir(caminho);
    return !c.link && c.arquivo() && !win::pontoDeReparse(caminho.nativo().toStdWString());
#else
    struct stat st {};
    // lstat does not follow, so a link reads as S_ISLNK and is never taken as a plain file.
    return ::lstat(QFile::encodeName(caminho.nativo()).constData(), &st) == 0 &&
           S_ISREG(st.st_mode);
#endif
}

Posse pastaSoDoUsuario(const Caminho& pasta) {
    Posse r;
    r.caminho = pasta;
#ifndef Q_OS_WIN
    const QByteArray nome = QFile::encodeName(pasta.nativo());
    struct stat st {};
    // lstat, not stat: a link in the folder's place is judged as a link and refused at the Dono
    // step below.
    if (::lstat(nome.constData(), &st) != 0) {
        r.erro = erroDoSistema({errno, std::generic_category()});
        return r;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        r.etapa = Posse::Etapa::Dono;
        r.erro = erroDoSistema(std::make_error_code(std::errc::permission_denied));
        return r;
    }
    // chmod is tried only when group or other bits are set, and its failure counts only if others
    // can write. Example: mode 0755 has bits in 077, so chmod is tried; if it fails, 0755 & 022 is
    // 0 and no error is set. Mode 0775 has 020 set, so it fails at Permissoes with chmod's errno.
    if ((st.st_mode & 077) != 0 && ::chmod(nome.constData(), 0700) != 0 &&
        (st.st_mode & 022) != 0) {
        r.etapa = Posse::Etapa::Permissoes;
        r.erro = erroDoSistema({errno, std::generic_category()});
    }
#endif
    return r;
}

Aberto abrirParaLer(const Caminho& caminho) {
    Aberto r;
    // Looking first means a fifo or device is refused before open, which could block on it.
    // Missing gives ENOENT; anything else that is not a plain file gives EINVAL.
    const Consulta c = consultar(caminho);
    r.caminho = caminho;
    r.erro = c.erro;
    if (!c.ok()) return r;
    if (!c.arquivo()) {
        r.erro = erroDoSistema(std::make_error_code(c.tipo == TipoDeArquivo::Nada
                                                        ? std::errc::no_such_file_or_directory
                                                        : std::errc::invalid_argument));
        return r;
    }
    auto f = std::make_unique<QFile>(caminho.nativo());
    if (!f->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        // Only a permissions failure keeps its cause; every other open failure is worded as
        // io_error.
        r.erro = erroDoSistema(std::make_error_code(f->error() == QFileDevice::PermissionsError
                                                        ? std::errc::permission_denied
                                                        : std::errc::io_error));
        return r;
    }
    r.dispositivo = std::move(f);
    return r;
}

// GetDiskFreeSpaceExW on Windows, statvfs elsewhere, through QStorageInfo.
std::optional<std::int64_t> bytesLivres(const Caminho& pasta) {
    // The install folder usually does not exist yet: its nearest existing folder is on the
    // same drive.
    QString c = QDir::cleanPath(QDir::fromNativeSeparators(pasta.nativo()));
    // Without an absolute path there is no drive to ask about.
    if (c.isEmpty() || QDir::isRelativePath(c)) return std::nullopt;
    // The loop walks up to the nearest existing folder. Example: "/opt/jogo/novo" with only /opt
    // present tries /opt/jogo, then /opt. At the root, path() returns the same text, so the loop
    // ends with no answer instead of spinning.
    while (!QFileInfo(c).isDir()) {
        const QString acima = QFileInfo(c).path();
        if (acima == c) return std::nullopt;
        c = acima;
    }
    const QStorageInfo disco(c);
    if (!disco.isValid() || !disco.isReady()) return std::nullopt;
    const qint64 n = disco.bytesAvailable();
    // A negative count means the size is unknown.
    if (n < 0) return std::nullopt;
    return n;
}

PastaTemporaria::PastaTemporaria(const QString& prefixo) {
    const QString temp = QDir::tempPath();
    // `pasta_` stays null and `caminho_` stays empty, so ok() is false.
    if (temp.isEmpty() || QDir::isRelativePath(temp)) return;
    pasta_ =
        std::make_unique<QTemporaryDir>(QDir(temp).filePath(prefixo + QStringLiteral("-XXXXXX")));
    if (pasta_->isValid()) caminho_ = QDir::toNativeSeparators(pasta_->path());
}

// The destructor is defined here because unique_ptr needs QTemporaryDir complete, and the header
// only declares it.
PastaTemporaria::~PastaTemporaria() = default;

Caminho caminhoReal(const Caminho& caminho) {
    std::error_code ec;
    // canonical needs the path to exist; otherwise the lexical fallback below is used.
    const fs::path real = fs::canonical(caminho.fs(), ec);
    if (!ec) return Caminho::deFs(real);
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(caminho.texto()).absolutePath()));
}

Listagem listar(const Caminho& pasta, const FiltroDePasta& filtro) {
    Listagem r;
    r.caminho = pasta;
    std::error_code ec;
    fs::directory_iterator it(pasta.fs(), ec);
    // The first iteration error ends the loop, and the entries already pushed are kept. A
    // per-entry error (`ect`) only leaves that entry as Outra and not a link.
    for (const fs::directory_iterator fim; !ec && it != fim; it.increment(ec)) {
        std::error_code ect;
        TipoDeArquivo tipo = TipoDeArquivo::Outro;
#ifdef Q_OS_WIN
        // Junctions have a type of their own here: neither a folder nor a link.
        const fs::file_type t = it->symlink_status(ect).type();
        const bool link = !ect && t == fs::file_type::symlink;
        if (!ect && !link) tipo = tipoDe(t);
#else
        // The type comes from the listing itself, with no extra system call.
        const bool link = it->is_symlink(ect) && !ect;
        if (!ect && !link) {
            if (it->is_directory(ect) && !ect)
                tipo = TipoDeArquivo::Pasta;
            else if (!ect && it->is_regular_file(ect) && !ect)
                tipo = TipoDeArquivo::Arquivo;
        }
#endif
        // `nome` views the iterator's path; it is used before the next increment, so it stays
        // valid.
        const NomeNativo nome = nomeDe(it->path());
        if (filtro) {
            // The filter runs before any link is followed or any name is converted, so skipped
            // entries cost no extra call. Parar returns without setting `erro`.
            const Escolha e = filtro({nome, tipo, link});
            if (e == Escolha::Pular) continue;
            if (e == Escolha::Parar) {
                r.parada = true;
                return r;
            }
        }
        if (link) {
            std::error_code ecl;
            // Only kept links are followed: a dangling one becomes Nada, and another error becomes
            // Outro.
            const fs::file_type alvo = fs::status(it->path(), ecl).type();
            tipo = alvo == fs::file_type::not_found ? TipoDeArquivo::Nada
                   : ecl                            ? TipoDeArquivo::Outro
                                                    : tipoDe(alvo);
        }
        const QString texto = deCaminhoFs(fs::path(nome));
        r.entradas.push_back({texto, pasta / texto, tipo, link});
    }
    if (ec) r.erro = erroDoSistema(ec);
    return r;
}

Resultado substituirArquivo(const Caminho& destino, const QByteArray& bytes) {
    Resultado r = arquivo::gravarPorCima(destino.nativo(), bytes, QStringLiteral(".novo"));
    // The answer always names `destino`, whatever path the helper reported.
    r.caminho = destino;
    return r;
}

Resultado renomear(const Caminho& origem, const Caminho& destino) {
    Resultado r = arquivo::substituirPor(origem.nativo(), destino.nativo());
    r.caminho = origem;
    return r;
}

Resultado remover(const Caminho& caminho) {
    Resultado r;
    r.caminho = caminho;
    // The test seam is asked first, so a chosen failure returns before the disk is touched.
    if (detail::falhaEnsaiada(Operacao::Escrita, r.erro)) return r;
    std::error_code ec;
    fs::remove(caminho.fs(), ec);
    // A missing path is success. A non-empty folder fails with the system's error.
    if (ec && erroDoSistema(ec).causa != Causa::NaoEncontrado) r.erro = erroDoSistema(ec);
    return r;
}

namespace {
void removerEntrada(const QFileInfo& i) {
    // On Windows, QFile::remove fails for a folder link or junction, so rmdir removes just the
    // link and leaves its target alone.
    if (i.isSymLink() || i.isJunction() || !i.isDir()) {
        // A link to a folder (or a junction) goes as a folder on Windows: only the link.
        if (!QFile::remove(i.filePath())) QDir().rmdir(i.filePath());
        return;
    }
    const QFileInfoList filhos =
        QDir(i.filePath())
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Unsorted);
    for (const QFileInfo& f : filhos) removerEntrada(f);
    QDir().rmdir(i.filePath());
}
}  // namespace

Resultado removerTudo(const Caminho& caminho) {
    Resultado r;
    r.caminho = caminho;
    const QFileInfo i(caminho.nativo());
    // A dangling link has exists() false but isSymLink() true, so it is still removed.
    if (!i.exists() && !i.isSymLink()) return r;
    removerEntrada(i);
    const QFileInfo depois(caminho.nativo());
    // Whatever the real cause of the leftover, it is reported as ENOTEMPTY.
    if (depois.exists() || depois.isSymLink())
        r.erro = erroDoSistema(std::make_error_code(std::errc::directory_not_empty));
    return r;
}

}  // namespace lumora
