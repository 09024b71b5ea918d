// The layer's questions about what is at a path and what a folder holds, and its results.
#include <QDir>

#include <filesystem>

#include "core/base/arquivo.h"
#include "core/base/arquivo_io.h"

namespace lumora {

namespace fs = std::filesystem;

namespace {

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

FalhaDoSistema::FalhaDoSistema(const Resultado& r) : FalhaDoSistema(r.caminho, r.erro.value()) {}

FalhaDoSistema::FalhaDoSistema(const Caminho& caminho, const ErroDeSistema& erro)
    : Erro(notaDeLeitura(caminho.texto(), erro)), caminho_(caminho), erro_(erro) {}

Consulta consultar(const Caminho& caminho) {
    Consulta r;
    r.caminho = caminho;
    const fs::path p = caminho.fs();
    std::error_code ec;
    const fs::file_status s = fs::status(p, ec);
    // A missing component is an answer, not an error.
    if (s.type() == fs::file_type::not_found) return r;
    if (ec) {
        r.erro = erroDoSistema(ec);
        return r;
    }
    r.tipo = tipoDe(s.type());
    if (r.tipo == TipoDeArquivo::Arquivo) {
        const std::uintmax_t t = fs::file_size(p, ec);
        if (!ec) r.tamanho = static_cast<std::int64_t>(t);
    }
    return r;
}

bool ePasta(const Caminho& caminho) {
    const Consulta c = consultar(caminho);
    c.exigir();
    return c.tipo == TipoDeArquivo::Pasta;
}

bool eArquivo(const Caminho& caminho) {
    const Consulta c = consultar(caminho);
    c.exigir();
    return c.tipo == TipoDeArquivo::Arquivo;
}

Caminho caminhoReal(const Caminho& caminho) {
    std::error_code ec;
    const fs::path real = fs::canonical(caminho.fs(), ec);
    if (!ec) return Caminho::deFs(real);
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(caminho.texto()).absolutePath()));
}

Listagem listar(const Caminho& pasta, const FiltroDePasta& filtro) {
    Listagem r;
    r.caminho = pasta;
    std::error_code ec;
    fs::directory_iterator it(pasta.fs(), ec);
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
        const NomeNativo nome = nomeDe(it->path());
        if (filtro) {
            const Escolha e = filtro({nome, tipo, link});
            if (e == Escolha::Pular) continue;
            if (e == Escolha::Parar) {
                r.parada = true;
                return r;
            }
        }
        if (link) {
            std::error_code ecl;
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
    Resultado r;
    r.caminho = destino;
    if (const std::error_code ec =
            arquivo::gravarPorCima(destino.nativo(), bytes, QStringLiteral(".novo")))
        r.erro = erroDoSistema(ec);
    return r;
}

Resultado renomear(const Caminho& origem, const Caminho& destino) {
    Resultado r;
    r.caminho = origem;
    if (const std::error_code ec = arquivo::substituirPor(origem.nativo(), destino.nativo()))
        r.erro = erroDoSistema(ec);
    return r;
}

Resultado remover(const Caminho& caminho) {
    Resultado r;
    r.caminho = caminho;
    if (auto f = detail::falhaEnsaiada(Operacao::Escrita)) {
        r.erro = erroDoSistema(*f);
        return r;
    }
    std::error_code ec;
    fs::remove(caminho.fs(), ec);
    if (ec && erroDoSistema(ec).causa != Causa::NaoEncontrado) r.erro = erroDoSistema(ec);
    return r;
}

}  // namespace lumora
