/*
 * Answers the store readers' file-system questions through std::filesystem. Paths are first turned
 * into native form. Status queries tell an absent path apart from a failing one and throw
 * FalhaDoSistema only for a failure. A directory listing comes back whole or not at all.
 */
#include "core/stores/arquivos_io.h"

#include <QDir>
#include <QFile>

#include <filesystem>

#include "core/base/caminhos.h"

namespace lumora::lojas {

namespace fs = std::filesystem;

namespace {

// On Windows the native path is wide text. Elsewhere it is encoded with the local file-name
// encoding. deFs undoes each conversion.
fs::path paraFs(const QString& caminho) {
#ifdef Q_OS_WIN
    return fs::path(caminhoNativo(caminho).toStdWString());
#else
    return fs::path(QFile::encodeName(caminhoNativo(caminho)).toStdString());
#endif
}

QString deFs(const fs::path& caminho) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(caminho.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(caminho.native()));
#endif
}

fs::file_type tipo(const QString& caminho) {
    std::error_code ec;
    // fs::status follows links, so a link is judged by its target. On a not_found error the type
    // returned is not_found, which both ePasta and eArquivo read as false.
    const fs::file_status s = fs::status(paraFs(caminho), ec);
    // A missing component is an answer, not an error.
    if (ec && s.type() != fs::file_type::not_found)
        throw FalhaDoSistema(caminho, erroDoSistema(ec));
    return s.type();
}

}  // namespace

FalhaDoSistema::FalhaDoSistema(const QString& caminho, const ErroDeSistema& erro)
    : std::runtime_error(notaDeLeitura(caminho, erro).toStdString()),
      caminho_(caminho),
      erro_(erro) {}

bool ePasta(const QString& caminho) {
    return tipo(caminho) == fs::file_type::directory;
}

bool eArquivo(const QString& caminho) {
    return tipo(caminho) == fs::file_type::regular;
}

Listagem listar(const QString& pasta) {
    Listagem r;
    std::error_code ec;
    fs::directory_iterator it(paraFs(pasta), ec);
    for (const fs::directory_iterator fim; !ec && it != fim; it.increment(ec)) {
        std::error_code ect;
        // symlink_status leaves links unfollowed. When it fails, the entry is still listed, with
        // both flags false.
        const fs::file_type t = it->symlink_status(ect).type();
        const QString nome = deFs(it->path().filename());
        r.entradas.push_back({nome, juntar(pasta, nome), !ect && t == fs::file_type::regular,
                              !ect && t == fs::file_type::directory});
    }
    // An error while iterating throws away what was already gathered, so a caller never sees a
    // partial listing.
    if (ec) {
        r.entradas.clear();
        r.erro = erroDoSistema(ec);
    }
    return r;
}

QString juntar(const QString& pasta, const QString& nome) {
    if (pasta.isEmpty()) return nome;
    const QChar ultimo = pasta.back();
    // A trailing separator of either kind is reused as it is, so "C:\\Games\\" with "x" gives
    // "C:\\Games\\x".
    if (ultimo == u'\\' || ultimo == u'/') return pasta + nome;
    return pasta + QDir::separator() + nome;
}

}  // namespace lumora::lojas
