/*
 * Reads Steam's binary app cache and keeps, for each app entry, only the name and type found under
 * appinfo/common or under a top-level common, without building a tree. analisar picks the entry
 * start and the KeyValues offset from the version tag, and for the table version it first reads
 * the key-name string table. It then steps entry by entry using each entry's declared size and
 * hands the entry's KeyValues to LeitorDeKv. A parse error in one entry becomes a message, and the
 * walk resumes at the next entry. AppInfoBuilder gathers names in file order, and terminar merges
 * repeated app ids and builds the sorted index that AppInfo's lookups binary-search.
 */
#include "core/steam/appinfo.h"

#include "core/base/arquivo.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace lumora {

namespace {

// Version tags compared against the first four bytes of the file; any other value gives an
// unknown-version message and no names.
constexpr std::uint32_t versao27 = 0x07564427;
constexpr std::uint32_t versao28 = 0x07564428;
constexpr std::uint32_t versao29 = 0x07564429;
// Upper bound on the string table's declared count, checked before space is reserved for it.
constexpr std::uint32_t maxStrings = 0x400000;
// Nesting limit shared by the decoding walk and the skipping walk; a deeper block throws
// ParseError instead of recursing further.
constexpr int maxProfundidade = 32;
// A large library's cache is a few hundred MB; anything past this is not Steam's.
constexpr std::int64_t kMaiorAppInfo = std::int64_t{2} << 30;

// memcpy lets p be unaligned, and the value is converted from little-endian; the caller must
// already have checked that four bytes remain.
std::uint32_t u32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return qFromLittleEndian(v);
}

// Eight-byte counterpart of u32, used for the string table offset stored at byte 8 of a version-29
// header.
std::int64_t i64(const char* p) {
    std::int64_t v;
    std::memcpy(&v, p, 8);
    return qFromLittleEndian(v);
}

// Only four key names matter; every other key is walked past without being decoded.
enum class Chave : std::uint8_t { Outra, Appinfo, Common, Name, Type };

// The switch on length means each key costs at most two memcmp calls; the comparison is
// case-sensitive, so "Name" (length 4) fails both and maps to Outra.
Chave chaveDe(const char* p, std::size_t n) {
    switch (n) {
        case 7:
            return std::memcmp(p, "appinfo", 7) == 0 ? Chave::Appinfo : Chave::Outra;
        case 6:
            return std::memcmp(p, "common", 6) == 0 ? Chave::Common : Chave::Outra;
        case 4:
            if (std::memcmp(p, "name", 4) == 0) return Chave::Name;
            return std::memcmp(p, "type", 4) == 0 ? Chave::Type : Chave::Outra;
        default:
            return Chave::Outra;
    }
}

// The role of a block on the way to appinfo/common/name.
enum class Papel : std::uint8_t { Topo, Appinfo, Common, Outro };

// A name found in the file, not yet decoded.
struct Nome {
    // Points into the file's bytes rather than holding a copy, so it is valid only while they are;
    // analisar decodes it to QString within the same entry's step.
    const char* p = nullptr;
    std::size_t n = 0;
    // Only lerString sets this, so it separates a string that was read, even an empty one, from no
    // field at all; analisar still requires n > 0.
    bool presente = false;
};

// What one app's "common" block holds for us.
struct Comum {
    Nome nome;
    Nome tipo;
};

// Walks one app's KeyValues without building a tree: what the lookup needs is kept as the
// fields go by, with a later field of the same key replacing the earlier one.
class LeitorDeKv {
public:
    // A null tabela means keys are inline zero-terminated strings (versions 27 and 28); otherwise
    // each key is a four-byte index into the table. inicio is the first byte of the entry's
    // KeyValues.
    LeitorDeKv(const char* dados, qsizetype tamanho, const std::vector<Chave>* tabela,
               qsizetype inicio)
        : d_(dados), n_(tamanho), pos_(inicio), tabela_(tabela) {}

    // Walks one block from pos_ and returns what its role asks for. At Common that is the last
    // string "name" and "type"; at Appinfo it is the last "common" block's result; at Topo it is
    // appinfo/common when "appinfo" was last a block, else the top-level common. Only blocks on
    // that path are decoded, and the rest go to pularBloco.
    Comum bloco(int profundidade, Papel papel) {
        if (profundidade > maxProfundidade) falhar(QStringLiteral("aninhamento profundo demais"));
        Comum resultado;
        // Records whether the last "appinfo" field was a block; once the block ends, this decides
        // which of the two layouts is returned.
        bool appinfoEBloco = false;
        Comum viaAppinfo, viaCommon;
        while (pos_ < n_) {
            const auto tipo = static_cast<unsigned char>(d_[pos_++]);
            // Type 8 closes the block, and its byte is already consumed, so the caller continues
            // just past it. Reaching the end of the bytes also ends the block.
            if (tipo == 8) break;
            const Chave chave = lerNome();
            Comum valor;
            switch (tipo) {
                case 0: {
                    Papel filho = Papel::Outro;
                    // A "common" block counts at the top or directly under appinfo; a "common"
                    // nested any deeper is skipped.
                    if (papel == Papel::Topo && chave == Chave::Appinfo)
                        filho = Papel::Appinfo;
                    else if ((papel == Papel::Topo || papel == Papel::Appinfo) &&
                             chave == Chave::Common)
                        filho = Papel::Common;
                    if (filho == Papel::Outro)
                        pos_ = pularBloco(pos_, profundidade + 1);
                    else
                        valor = bloco(profundidade + 1, filho);
                    break;
                }
                case 1:
                    // The string is read whatever its key; only the role switch below decides
                    // whether it is kept.
                    valor.nome = lerString();
                    break;
                // Fixed-size values are stepped over without being decoded: four bytes for types
                // 2, 3, 4 and 6, eight for 7 and 10; pular fails if fewer bytes remain.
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
                    // An unknown type leaves the value's size unknown, so the rest of the entry
                    // cannot be walked and the whole entry fails.
                    falhar(QStringLiteral("tipo 0x") + QString::number(tipo, 16));
            }
            // A field with a wanted key replaces what an earlier one gave, even when it is of the
            // wrong kind: a string "name" followed by a block named "name" leaves no name.
            switch (papel) {
                case Papel::Topo:
                    if (chave == Chave::Appinfo) {
                        appinfoEBloco = tipo == 0;
                        viaAppinfo = tipo == 0 ? valor : Comum{};
                    } else if (chave == Chave::Common) {
                        viaCommon = tipo == 0 ? valor : Comum{};
                    }
                    break;
                case Papel::Appinfo:
                    if (chave == Chave::Common) resultado = tipo == 0 ? valor : Comum{};
                    break;
                case Papel::Common:
                    if (chave == Chave::Name) resultado.nome = tipo == 1 ? valor.nome : Nome{};
                    if (chave == Chave::Type) resultado.tipo = tipo == 1 ? valor.nome : Nome{};
                    break;
                case Papel::Outro:
                    break;
            }
        }
        // For {common{name "X"}, appinfo{common{name "Y"}}} the result is "Y". If the last
        // "appinfo" was a string rather than a block, the top-level "X" is used instead.
        if (papel == Papel::Topo) resultado = appinfoEBloco ? viaAppinfo : viaCommon;
        return resultado;
    }

private:
    // falhar reports at the reader's current position; falharEm takes an explicit position for
    // pularBloco, which keeps its position in a local.
    [[noreturn]] void falhar(QString mensagem) const { falharEm(std::move(mensagem), pos_); }
    [[noreturn]] static void falharEm(QString mensagem, qsizetype pos) {
        throw ParseError(ParseError::Format::AppInfo, std::move(mensagem), pos);
    }
    [[noreturn]] static void faltam(qsizetype pos) {
        falharEm(QStringLiteral("leitura além do fim do arquivo"), pos);
    }

    // Past the zero byte that ends a string at `p`, or the end of the file.
    qsizetype fimDaString(qsizetype p) const {
        // The first sixteen bytes are checked one by one before memchr takes the rest. With no
        // terminator the result is n_, so the caller's next read finds nothing left.
        const qsizetype curto = std::min<qsizetype>(n_, p + 16);
        for (qsizetype i = p; i < curto; ++i)
            if (d_[i] == 0) return i + 1;
        const auto* zero = static_cast<const char*>(
            std::memchr(d_ + curto, 0, static_cast<std::size_t>(n_ - curto)));
        return zero ? zero - d_ + 1 : n_;
    }

    // A block that holds nothing the lookup wants (most of an entry's bytes): checked as
    // strictly as the rest, with the position kept in a register.
    qsizetype pularBloco(qsizetype p, int profundidade) const {
        if (profundidade > maxProfundidade)
            falharEm(QStringLiteral("aninhamento profundo demais"), p);
        const char* d = d_;
        const qsizetype n = n_;
        while (p < n) {
            const auto tipo = static_cast<unsigned char>(d[p++]);
            if (tipo == 8) break;
            // Keys are only checked here: a table index must be in range and an inline key string
            // is stepped over, and no name is compared.
            if (tabela_) {
                if (n - p < 4) faltam(p);
                if (u32(d + p) >= tabela_->size())
                    falharEm(QStringLiteral("índice fora da tabela"), p);
                p += 4;
            } else {
                p = fimDaString(p);
            }
            switch (tipo) {
                case 0:
                    p = pularBloco(p, profundidade + 1);
                    break;
                case 1:
                    // A string value with no terminator runs to the end of the file rather than
                    // failing, and the loop then stops because p reaches n.
                    p = fimDaString(p);
                    break;
                case 2:
                case 3:
                case 4:
                case 6:
                    if (n - p < 4) faltam(p);
                    p += 4;
                    break;
                case 7:
                case 10:
                    if (n - p < 8) faltam(p);
                    p += 8;
                    break;
                default:
                    falharEm(QStringLiteral("tipo 0x") + QString::number(tipo, 16), p);
            }
        }
        return p;
    }

    // Throws unless n bytes remain from pos_; pular and lerNome call it before every fixed-size
    // read.
    void precisar(qsizetype n) const {
        if (n_ - pos_ < n) falhar(QStringLiteral("leitura além do fim do arquivo"));
    }

    void pular(qsizetype n) {
        precisar(n);
        pos_ += n;
    }

    // Up to the zero byte, or to the end of the file. Most strings are short: a plain loop
    // finds their end before a call to memchr would have started.
    Nome lerString() {
        // The result always has presente set. "game\0" gives n 4 and advances pos_ by 5, while a
        // string with no terminator takes the rest of the file and leaves pos_ at n_.
        const char* inicio = d_ + pos_;
        const auto resto = static_cast<std::size_t>(n_ - pos_);
        const std::size_t curto = std::min<std::size_t>(resto, 16);
        for (std::size_t i = 0; i < curto; ++i) {
            if (inicio[i] == 0) {
                pos_ += static_cast<qsizetype>(i) + 1;
                return {inicio, i, true};
            }
        }
        const auto* zero = static_cast<const char*>(std::memchr(inicio, 0, resto));
        const std::size_t n = zero ? static_cast<std::size_t>(zero - inicio) : resto;
        pos_ += static_cast<qsizetype>(n) + (zero ? 1 : 0);
        return {inicio, n, true};
    }

    // Gives the key's Chave either from the inline string or from the precomputed table, so with a
    // table no key name is compared per entry.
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
    // The table begins with a four-byte count at offset; an offset that leaves fewer than four
    // bytes rejects the whole table.
    if (offset < 0 || offset > n - 4) return std::nullopt;
    const std::uint32_t quantas = u32(d + offset);
    if (quantas > maxStrings) return std::nullopt;
    std::vector<Chave> tabela;
    tabela.reserve(quantas);
    qsizetype pos = offset + 4;
    // Each of the counted strings must end with a zero inside the file, or the table is invalid;
    // each is stored only as its Chave.
    for (std::uint32_t i = 0; i < quantas; ++i) {
        const auto* zero =
            static_cast<const char*>(std::memchr(d + pos, 0, static_cast<std::size_t>(n - pos)));
        if (!zero) return std::nullopt;
        tabela.push_back(chaveDe(d + pos, static_cast<std::size_t>(zero - (d + pos))));
        pos = zero - d + 1;
    }
    return tabela;
}

// Accepts only the canonical decimal form of a 32-bit id. "440" gives 440, while "0440", "+440",
// "" and "4294967296" (over 0xFFFFFFFF) are refused, so an id written any other way is never
// found.
bool decimalCanonico(QStringView s, std::uint32_t& valor) {
    if (s.isEmpty() || s.size() > 10 || (s.size() > 1 && s.front() == u'0')) return false;
    // The 64-bit accumulator holds up to ten digits, which can exceed 32 bits, until the range
    // check after the loop.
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

// Fills AppInfo's private fields directly. terminar and so both move the result out, so the
// builder is spent after either call.
class AppInfoBuilder {
public:
    AppInfo info;

    void nome(std::uint32_t appId, QString nome, QString tipo) {
        info.names_.push_back({appId, std::move(nome), std::move(tipo)});
    }

    // An app id met again keeps its first place and takes the later name. Names are gathered
    // first and merged once: Steam writes each app once, so this is one ordered check.
    AppInfo terminar() {
        auto& nomes = info.names_;
        auto& indice = info.index_;
        indice.clear();
        indice.reserve(nomes.size());
        for (std::size_t i = 0; i < nomes.size(); ++i) indice.emplace_back(nomes[i].appId, i);
        // When ids are strictly increasing, the index built in file order is already sorted and
        // nothing needs merging.
        const auto crescente = [&] {
            return std::adjacent_find(indice.begin(), indice.end(), [](auto& a, auto& b) {
                       return a.first >= b.first;
                   }) == indice.end();
        };
        if (crescente()) return std::move(info);
        // Sorting the pairs orders equal ids by position, so each run of one id starts with its
        // first occurrence.
        std::sort(indice.begin(), indice.end());
        std::vector<bool> repetido(nomes.size());
        // In each run, every later occurrence is marked, and the last one's name and type move
        // into the first. Ids 10, 5, 10 at positions 0, 1, 2 sort to (5,1), (10,0), (10,2);
        // position 2 is marked, and position 0 takes its name and type.
        for (std::size_t a = 0; a < indice.size();) {
            std::size_t b = a + 1;
            while (b < indice.size() && indice[b].first == indice[a].first)
                repetido[indice[b++].second] = true;
            if (b - a > 1) {
                AppName& fica = nomes[indice[a].second];
                AppName& ultima = nomes[indice[b - 1].second];
                fica.name = std::move(ultima.name);
                fica.type = std::move(ultima.type);
            }
            a = b;
        }
        // Compaction keeps file order, and the index is rebuilt because positions moved. The
        // example above ends with names for 10 and 5 and index (5,1), (10,0).
        std::size_t fica = 0;
        for (std::size_t i = 0; i < nomes.size(); ++i)
            if (!repetido[i]) nomes[fica++] = std::move(nomes[i]);
        nomes.resize(fica);
        indice.clear();
        for (std::size_t i = 0; i < nomes.size(); ++i) indice.emplace_back(nomes[i].appId, i);
        std::sort(indice.begin(), indice.end());
        return std::move(info);
    }

    // Returns what was gathered plus one final message. It builds no index, so the result's name
    // and type lookups find nothing.
    AppInfo so(QString mensagem) {
        info.messages_.append(std::move(mensagem));
        return std::move(info);
    }

    void reservar(std::size_t n) { info.names_.reserve(n); }
    void mensagem(QString m) { info.messages_.append(std::move(m)); }
    qsizetype mensagens() const { return info.messages_.size(); }
};

// lower_bound on (id, 0) lands on the first pair with that id if there is one. An entry that has
// only a type gives absent here.
std::optional<QString> AppInfo::name(QStringView appId) const {
    std::uint32_t id = 0;
    if (!decimalCanonico(appId, id)) return std::nullopt;
    const auto it =
        std::lower_bound(index_.begin(), index_.end(), std::make_pair(id, std::size_t{0}));
    if (it == index_.end() || it->first != id || names_[it->second].name.isEmpty())
        return std::nullopt;
    return names_[it->second].name;
}

// Same search as name but returns the entry itself; type relies on it.
const AppName* AppInfo::find(QStringView appId) const {
    std::uint32_t id = 0;
    if (!decimalCanonico(appId, id)) return nullptr;
    const auto it =
        std::lower_bound(index_.begin(), index_.end(), std::make_pair(id, std::size_t{0}));
    if (it == index_.end() || it->first != id) return nullptr;
    return &names_[it->second];
}

std::optional<QString> AppInfo::type(QStringView appId) const {
    const AppName* a = find(appId);
    if (!a || a->type.isEmpty()) return std::nullopt;
    return a->type;
}

namespace {

// When so is given it must be sorted, because it is searched with binary_search.
AppInfo analisar(QByteArrayView bytes, const std::vector<std::uint32_t>* so) {
    AppInfoBuilder b;
    const char* d = bytes.data();
    const qsizetype n = bytes.size();
    // The sixteen bytes cover the version tag and the eight-byte table offset at byte 8, both read
    // before any other bounds check.
    if (n < 16) return b.so(QStringLiteral("appinfo.vdf truncado"));

    // Where entries begin and where an entry's KeyValues begin differ by version.
    const std::uint32_t versao = u32(d);
    // These defaults are version 28's: entries from byte 8 and KeyValues 68 bytes into an entry.
    // Version 27 uses 48; version 29 starts entries at byte 16 and adds the string table.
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

    // Reserves one name per 512 bytes of file as a starting capacity; the vector still grows past
    // it.
    b.reservar(static_cast<std::size_t>(n / 512));
    qsizetype pos = inicio;
    // Each entry starts with a four-byte app id and a four-byte size of what follows, so the next
    // entry is at pos + 8 + size. An entry at 16 with size 1000 is followed by one at 1024.
    while (n - pos >= 8) {
        const std::uint32_t appId = u32(d + pos);
        // An app id of zero ends the list of entries.
        if (appId == 0) break;
        const qsizetype proxima = pos + 8 + static_cast<qsizetype>(u32(d + pos + 4));
        // Once a size reaches past the file, or the KeyValues would start at or past its end, no
        // later entry can be located, so the walk stops with one message.
        if (proxima > n || pos + kv >= n) {
            b.mensagem(QStringLiteral("appinfo.vdf: entrada ") + QString::number(appId) +
                       QStringLiteral(" com tamanho inconsistente"));
            break;
        }
        try {
            // The next entry's position comes from the declared size, not from where the reader
            // stops.
            LeitorDeKv leitor(d, n, tabela ? &*tabela : nullptr, pos + kv);
            const Comum comum = leitor.bloco(0, Papel::Topo);
            const bool temNome = comum.nome.presente && comum.nome.n > 0;
            const bool temTipo = comum.tipo.presente && comum.tipo.n > 0;
            // Entries with neither a name nor a type are left out, as are ids missing from so.
            if ((temNome || temTipo) && (!so || std::binary_search(so->begin(), so->end(), appId)))
                b.nome(
                    appId,
                    temNome ? QString::fromUtf8(comum.nome.p, static_cast<qsizetype>(comum.nome.n))
                            : QString(),
                    temTipo ? QString::fromUtf8(comum.tipo.p, static_cast<qsizetype>(comum.tipo.n))
                            : QString());
        } catch (const ParseError& f) {
            // At most five messages are kept. The failed entry is dropped, and the walk continues
            // because its size was read before parsing began.
            if (b.mensagens() < 5)
                b.mensagem(QStringLiteral("appinfo.vdf: appid ") + QString::number(appId) +
                           QStringLiteral(": ") + f.text());
        }
        pos = proxima;
    }
    return b.terminar();
}

AppInfo ler(const QString& file, const std::vector<std::uint32_t>* so) {
    // The file is opened with kMaiorAppInfo, 2 << 30 bytes (2 GiB), as its size limit; a file over
    // that limit gets its own message from notaDeLeitura.
    const ArquivoMapeado arquivo = mapearArquivo(file, kMaiorAppInfo);
    if (const auto& erro = arquivo.resultado().erro) {
        // A missing cache is not a problem: the result has neither names nor messages.
        if (erro->causa == Causa::NaoEncontrado) return AppInfo::empty();
        if (grandeDemais(*erro)) return AppInfoBuilder().so(notaDeLeitura(file, *erro));
        return AppInfoBuilder().so(QStringLiteral("appinfo.vdf ilegível: ") + erro->descricao());
    }
    const QByteArrayView bytes = arquivo.bytes();
#if defined(Q_OS_LINUX) && defined(MADV_SEQUENTIAL)
    // Read ahead as the walk goes, and only as far as it goes: a cache damaged near its start
    // costs the pages before the damage, not the whole file.
    if (!bytes.isEmpty())
        (void)madvise(const_cast<char*>(bytes.data()), static_cast<std::size_t>(bytes.size()),
                      MADV_SEQUENTIAL);
#endif
    // arquivo outlives analisar, whose Nome values point into its bytes; the returned AppInfo
    // holds only QString copies.
    return analisar(bytes, so);
}

}  // namespace

// No filtering; the bytes must start at the version tag.
AppInfo parseAppInfo(QByteArrayView bytes) {
    return analisar(bytes, nullptr);
}

AppInfo readAppInfo(const QString& file) {
    return ler(file, nullptr);
}

// appIds is taken by value and sorted in place so that analisar's binary_search works on it.
AppInfo readAppInfo(const QString& file, std::vector<std::uint32_t> appIds) {
    std::sort(appIds.begin(), appIds.end());
    return ler(file, &appIds);
}

}  // namespace lumora
