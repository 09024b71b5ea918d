#include "core/base/arquivo.h"

#include "core/base/caminhos.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

namespace lumora {

int ErroDeSistema::codigoDoWindows() const {
    switch (causa) {
        case Causa::AcessoNegado: return 5;
        case Causa::EmUso: return 32;
        case Causa::DiscoCheio: return 112;
        case Causa::NaoEncontrado: return 2;
        case Causa::Outra: return 0;
    }
    return 0;
}

QString ErroDeSistema::descricao() const {
    switch (causa) {
        case Causa::AcessoNegado: return QStringLiteral("acesso negado");
        case Causa::EmUso: return QStringLiteral("o arquivo está em uso");
        case Causa::DiscoCheio: return QStringLiteral("o disco está cheio");
        case Causa::NaoEncontrado: return QStringLiteral("não encontrado");
        case Causa::Outra: break;
    }
    return QStringLiteral("erro %1 do sistema").arg(codigo.value());
}

ErroDeSistema erroDoSistema(std::error_code ec) {
    ErroDeSistema e;
    e.codigo = ec;
    const int v = ec.value();
    switch (v) {
        case EACCES:
        case EPERM:
        case EROFS: e.causa = Causa::AcessoNegado; break;
        case ETXTBSY:
        case EBUSY: e.causa = Causa::EmUso; break;
#ifdef EDQUOT  // not in the Windows C library
        case EDQUOT:
#endif
        case ENOSPC: e.causa = Causa::DiscoCheio; break;
        case ENOENT:
        case ENOTDIR: e.causa = Causa::NaoEncontrado; break;
        default: e.causa = Causa::Outra;
    }
    return e;
}

Leitura lerArquivo(const QString& caminho) {
    Leitura r;
    QFile f(caminhoNativo(caminho));
    errno = 0;
    if (!f.open(QIODevice::ReadOnly)) {
        r.erro = erroDoSistema({errno ? errno : EIO, std::generic_category()});
        return r;
    }
    r.bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) r.erro = erroDoSistema({EIO, std::generic_category()});
    return r;
}

std::optional<ErroDeSistema> criarPastas(const QString& pasta) {
    errno = 0;
    if (QDir().mkpath(caminhoNativo(pasta))) return std::nullopt;
    return erroDoSistema({errno ? errno : EIO, std::generic_category()});
}

}  // namespace lumora
