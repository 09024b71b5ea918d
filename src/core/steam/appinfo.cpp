#include "core/steam/appinfo.h"

#include "core/base/arquivo.h"
#include "core/base/caminhos.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/steam/arquivos.h"

namespace lumora {

namespace {

constexpr std::uint32_t versao27 = 0x07564427;
constexpr std::uint32_t versao28 = 0x07564428;
constexpr std::uint32_t versao29 = 0x07564429;
constexpr std::uint32_t maxStrings = 0x400000;
constexpr int maxProfundidade = 32;

std::uint32_t u32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return qFromLittleEndian(v);
}

std::int64_t i64(const char* p) {
    std::int64_t v;
    std::memcpy(&v, p, 8);
    return qFromLittleEndian(v);
}

// Only three key names matter; every other key is walked past without being decoded.
enum class Chave : std::uint8_t { Outra, Appinfo, Common, Name };

Chave chaveDe(const char* p, std::size_t n) {
    switch (n) {
        case 7:
            return std::memcmp(p, "appinfo", 7) == 0 ? Chave::Appinfo : Chave::Outra;
        case 6:
            return std::memcmp(p, "common", 6) == 0 ? Chave::Common : Chave::Outra;
        case 4:
            return std::memcmp(p, "name", 4) == 0 ? Chave::Name : Chave::Outra;
        default:
            return Chave::Outra;
    }
}

// The role of a block on the way to appinfo/common/name.
enum class Papel : std::uint8_t { Topo, Appinfo, Common, Outro };

// A name found in the file, not yet decoded.
struct Nome {
    const char* p = nullptr;
    std::size_t n = 0;
    bool presente = false;
};

struct FalhaDeFormato {
    QString mensagem;
    qsizetype posicao;
    QString texto() const {
        return mensagem + QStringLiteral(" (offset ") + QString::number(posicao) + u')';
    }
};

// Walks one app's KeyValues without building a tree: what the lookup needs is kept as the
// fields go by, with a later field of the same key replacing the earlier one.
class LeitorDeKv {
public:
    LeitorDeKv(const char* dados, qsizetype tamanho, const std::vector<Chave>* tabela,
               qsizetype inicio)
        : d_(dados), n_(tamanho), pos_(inicio), tabela_(tabela) {}

    Nome bloco(int profundidade, Papel papel) {
        if (profundidade > maxProfundidade) falhar(QStringLiteral("aninhamento profundo demais"));
        Nome resultado;
        bool appinfoEBloco = false;
        Nome viaAppinfo, viaCommon;
        while (pos_ < n_) {
            const auto tipo = static_cast<unsigned char>(d_[pos_++]);
            if (tipo == 8) break;
            const Chave chave = lerNome();
            Nome valor;
            switch (tipo) {
                case 0: {
                    Papel filho = Papel::Outro;
                    if (papel == Papel::Topo && chave == Chave::Appinfo)
                        filho = Papel::Appinfo;
                    else if ((papel == Papel::Topo || papel == Papel::Appinfo) &&
                             chave == Chave::Common)
                        filho = Papel::Common;
                    valor = bloco(profundidade + 1, filho);
                    break;
                }
                case 1:
                    valor = lerString();
                    break;
                case 2:
                case 3:
                case 4:
                case 6:
                    pular(4);
                    break;
                case 7:
                case 10:
                    pular(8);
                    break;
                default:
                    falhar(QStringLiteral("tipo 0x") + QString::number(tipo, 16));
            }
            switch (papel) {
                case Papel::Topo:
                    if (chave == Chave::Appinfo) {
                        appinfoEBloco = tipo == 0;
                        viaAppinfo = tipo == 0 ? valor : Nome{};
                    } else if (chave == Chave::Common) {
                        viaCommon = tipo == 0 ? valor : Nome{};
                    }
                    break;
                case Papel::Appinfo:
                    if (chave == Chave::Common) resultado = tipo == 0 ? valor : Nome{};
                    break;
                case Papel::Common:
                    if (chave == Chave::Name) resultado = tipo == 1 ? valor : Nome{};
                    break;
                case Papel::Outro:
                    break;
            }
        }
        if (papel == Papel::Topo) resultado = appinfoEBloco ? viaAppinfo : viaCommon;
        return resultado;
    }

private:
    [[noreturn]] void falhar(QString mensagem) const {
        throw FalhaDeFormato{std::move(mensagem), pos_};
    }

    void precisar(qsizetype n) const {
        if (n_ - pos_ < n) falhar(QStringLiteral("leitura além do fim do arquivo"));
    }

    void pular(qsizetype n) {
        precisar(n);
        pos_ += n;
    }

    // Up to the zero byte, or to the end of the file.
    Nome lerString() {
        const char* inicio = d_ + pos_;
        const auto resto = static_cast<std::size_t>(n_ - pos_);
        const auto* zero = static_cast<const char*>(std::memchr(inicio, 0, resto));
        const std::size_t n = zero ? static_cast<std::size_t>(zero - inicio) : resto;
        pos_ += static_cast<qsizetype>(n) + (zero ? 1 : 0);
        return {inicio, n, true};
    }

    Chave lerNome() {
        if (!tabela_) {
            const Nome s = lerString();
            return chaveDe(s.p, s.n);
        }
        precisar(4);
        const std::uint32_t i = u32(d_ + pos_);
        if (i >= tabela_->size()) falhar(QStringLiteral("índice fora da tabela"));
        pos_ += 4;
        return (*tabela_)[i];
    }

    const char* d_;
    qsizetype n_;
    qsizetype pos_;
    const std::vector<Chave>* tabela_;
};

// The key names of the table, as far as the walk needs them; absent when the table is invalid.
std::optional<std::vector<Chave>> lerTabela(const char* d, qsizetype n, std::int64_t offset) {
    if (offset < 0 || offset > n - 4) return std::nullopt;
    const std::uint32_t quantas = u32(d + offset);
    if (quantas > maxStrings) return std::nullopt;
    std::vector<Chave> tabela;
    tabela.reserve(quantas);
    qsizetype pos = offset + 4;
    for (std::uint32_t i = 0; i < quantas; ++i) {
        const auto* zero =
            static_cast<const char*>(std::memchr(d + pos, 0, static_cast<std::size_t>(n - pos)));
        if (!zero) return std::nullopt;
        tabela.push_back(chaveDe(d + pos, static_cast<std::size_t>(zero - (d + pos))));
        pos = zero - d + 1;
    }
    return tabela;
}

bool decimalCanonico(QStringView s, std::uint32_t& valor) {
    if (s.isEmpty() || s.size() > 10 || (s.size() > 1 && s.front() == u'0')) return false;
    std::uint64_t v = 0;
    for (const QChar c : s) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c.unicode() - u'0');
    }
    if (v > 0xFFFFFFFFull) return false;
    valor = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace

class AppInfoBuilder {
public:
    AppInfo info;

    void nome(std::uint32_t appId, QString nome) {
        const auto it = info.index_.constFind(appId);
        if (it != info.index_.constEnd()) {
            info.names_[*it].name = std::move(nome);
            return;
        }
        info.index_.insert(appId, info.names_.size());
        info.names_.push_back({appId, std::move(nome)});
    }

    AppInfo so(QString mensagem) {
        info.messages_.append(std::move(mensagem));
        return std::move(info);
    }

    void mensagem(QString m) { info.messages_.append(std::move(m)); }
    qsizetype mensagens() const { return info.messages_.size(); }
};

std::optional<QString> AppInfo::name(QStringView appId) const {
    std::uint32_t id = 0;
    if (!decimalCanonico(appId, id)) return std::nullopt;
    const auto it = index_.constFind(id);
    if (it == index_.constEnd()) return std::nullopt;
    return names_[*it].name;
}

AppInfo parseAppInfo(QByteArrayView bytes) {
    AppInfoBuilder b;
    const char* d = bytes.data();
    const qsizetype n = bytes.size();
    if (n < 16) return b.so(QStringLiteral("appinfo.vdf truncado"));

    // Where entries begin and where an entry's KeyValues begin differ by version.
    const std::uint32_t versao = u32(d);
    qsizetype inicio = 8;
    qsizetype kv = 68;
    std::optional<std::vector<Chave>> tabela;
    switch (versao) {
        case versao27:
            kv = 48;
            break;
        case versao28:
            break;
        case versao29:
            inicio = 16;
            tabela = lerTabela(d, n, i64(d + 8));
            if (!tabela) return b.so(QStringLiteral("appinfo.vdf: tabela de strings inválida"));
            break;
        default:
            return b.so(QStringLiteral("appinfo.vdf: versão desconhecida 0x") +
                        QString::number(versao, 16));
    }

    qsizetype pos = inicio;
    while (n - pos >= 8) {
        const std::uint32_t appId = u32(d + pos);
        if (appId == 0) break;
        const qsizetype proxima = pos + 8 + static_cast<qsizetype>(u32(d + pos + 4));
        if (proxima > n || pos + kv >= n) {
            b.mensagem(QStringLiteral("appinfo.vdf: entrada ") + QString::number(appId) +
                       QStringLiteral(" com tamanho inconsistente"));
            break;
        }
        try {
            LeitorDeKv leitor(d, n, tabela ? &*tabela : nullptr, pos + kv);
            const Nome nome = leitor.bloco(0, Papel::Topo);
            if (nome.presente && nome.n > 0)
                b.nome(appId, QString::fromUtf8(nome.p, static_cast<qsizetype>(nome.n)));
        } catch (const FalhaDeFormato& f) {
            if (b.mensagens() < 5)
                b.mensagem(QStringLiteral("appinfo.vdf: appid ") + QString::number(appId) +
                           QStringLiteral(": ") + f.texto());
        }
        pos = proxima;
    }
    return std::move(b.info);
}

AppInfo readAppInfo(const QString& file) {
    const auto ilegivel = [](const ErroDeSistema& e) {
        return AppInfoBuilder().so(QStringLiteral("appinfo.vdf ilegível: ") + e.descricao());
    };
    const QString nativo = caminhoNativo(file);
    std::error_code ec;
    const auto tipo = std::filesystem::status(steamfs::paraFs(nativo), ec).type();
    if (tipo == std::filesystem::file_type::not_found) return AppInfo::empty();
    if (ec) return ilegivel(erroDoSistema(ec));

    QFile f(nativo);
    if (f.open(QIODevice::ReadOnly)) {
        const qint64 tamanho = f.size();
        if (tamanho < 16) return AppInfoBuilder().so(QStringLiteral("appinfo.vdf truncado"));
        if (const uchar* p = f.map(0, tamanho))
            return parseAppInfo(QByteArrayView(reinterpret_cast<const char*>(p), tamanho));
    }
    // Not mappable (or not openable, whose cause the whole read words): read it whole.
    const Leitura l = lerArquivo(file);
    if (!l.ok()) return ilegivel(*l.erro);
    return parseAppInfo(l.bytes);
}

}  // namespace lumora
