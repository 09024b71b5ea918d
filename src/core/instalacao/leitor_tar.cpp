/*
 * Unpacks a tar stream that arrives in chunks of any size, writing regular files and folders under
 * one destination folder. `consumir` is a state machine. It fills a 512-byte header, and
 * `abrirEntrada` then checks the header's sum and resolves its name, which may come from a
 * preceding "L" or "x" entry. It then checks each path part and any existing links, and opens the
 * output file or makes the folder. The data bytes that follow go to that file and the hash, or to
 * a metadata buffer, and then the padding is skipped. `fecharEntrada` closes and reports the file,
 * and turns finished metadata into the name used by the next header.
 */
#include "core/instalacao/leitor_tar.h"

#include <algorithm>
#include <cstring>

#include "core/base/arquivo.h"
#include "core/instalacao/resumo.h"

namespace lumora {

// The error text is the path followed by the system error's description, or by `mensagem` when
// there is no system error.
ErroDeArquivo::ErroDeArquivo(QString caminho, std::optional<ErroDeSistema> erro, QString mensagem)
    : Erro(caminho + QStringLiteral(": ") + (erro ? erro->descricao() : mensagem)),
      caminho_(std::move(caminho)),
      erro_(std::move(erro)),
      mensagem_(std::move(mensagem)) {}

}  // namespace lumora

namespace lumora::detail {
namespace {

// Headers, and the padded length of each entry's data, come in units of this size.
constexpr int tamanhoDoBloco = 512;

// Numeric header field: octal digits after any leading non-digits; base-256 is refused.
std::int64_t numero(const unsigned char* campo, int tamanho) {
    // A set high bit marks the base-256 encoding used for values too big for octal.
    if (campo[0] & 0x80)
        throw ErroDeFormato(QStringLiteral("arquivo grande demais para o formato"));
    std::int64_t valor = 0;
    bool viuDigito = false;
    // Leading spaces or NULs are skipped, and reading stops at the first non-digit after a digit:
    // "00000001750 " gives 1000. A field with no digits gives 0.
    for (int i = 0; i < tamanho; ++i) {
        const unsigned char c = campo[i];
        if (c >= '0' && c <= '7') {
            valor = valor * 8 + (c - '0');
            viuDigito = true;
        } else if (viuDigito) {
            break;
        }
    }
    return valor;
}

// A NUL-terminated field as text (malformed UTF-8 becomes the replacement character).
QString texto(const unsigned char* campo, int tamanho) {
    // A field that fills its whole width has no NUL, and then all of it is taken.
    const void* nul = std::memchr(campo, 0, static_cast<std::size_t>(tamanho));
    const auto n = nul ? static_cast<const unsigned char*>(nul) - campo : tamanho;
    return QString::fromUtf8(reinterpret_cast<const char*>(campo), n);
}

QString ateNul(const QByteArray& dados) {
    // Text after the first NUL is dropped; data with no NUL is taken whole.
    const qsizetype i = dados.indexOf('\0');
    return QString::fromUtf8(i < 0 ? dados : dados.left(i));
}

// Windows reads these names as devices, with or without an extension.
bool ehDispositivo(const QString& parte) {
    // Only the text before the first dot counts, with trailing spaces removed: "con.txt" and "NUL
    // .log" both become device names.
    QString base = parte.section(u'.', 0, 0);
    while (base.endsWith(u' ')) base.chop(1);
    base = base.toUpper();
    if (base == QLatin1String("CON") || base == QLatin1String("PRN") ||
        base == QLatin1String("AUX") || base == QLatin1String("NUL") ||
        base == QLatin1String("CONIN$") || base == QLatin1String("CONOUT$"))
        return true;
    // Only four-letter names of the form COM or LPT plus one digit are ports.
    if (base.size() != 4 ||
        !(base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
        return false;
    // The superscript digits count too: Windows reads "COM¹" as a port.
    const char16_t n = base[3].unicode();
    return (n >= u'1' && n <= u'9') || n == u'\u00B9' || n == u'\u00B2' || n == u'\u00B3';
}

// A part Windows would not take literally: ".." climbs, ":" names a drive or a data stream,
// trailing dots and spaces are dropped (so "..." or ". ." climb too), NUL ends the name.
bool parteInsegura(const QString& parte) {
    return parte == QLatin1String("..") || parte.contains(u':') || parte.contains(QChar(0)) ||
           parte.endsWith(u'.') || parte.endsWith(u' ') || ehDispositivo(parte);
}

}  // namespace

LeitorTar::LeitorTar(QString destino) : destino_(std::move(destino)) {}

LeitorTar::~LeitorTar() {
    // Closes a half-written file without reporting errors; the file itself is not removed here.
    abortar();
}

void LeitorTar::aoFechar(std::function<void(const QString&, std::int64_t, const QString&)> f) {
    aoFechar_ = std::move(f);
    // The hasher is made only when a callback wants digests, and `sha_` is kept if the callback is
    // later cleared.
    if (aoFechar_ && !sha_) sha_ = std::make_unique<Sha256>();
}

void LeitorTar::abortar() {
    (void)arquivoAberto_.fechar();
}

// Each pass handles one state in order: data still owed to the current entry, then padding, then
// header bytes. A header split across chunks is carried over in `noCabecalho_`. Bytes after the
// end-of-archive block are ignored.
void LeitorTar::consumir(const char* dados, std::size_t n) {
    std::size_t pos = 0;
    while (pos < n && !fim_) {
        const std::size_t resta = n - pos;
        if (restante_ > 0) {
            const std::size_t k = static_cast<std::size_t>(
                std::min<std::int64_t>(restante_, static_cast<std::int64_t>(resta)));
            // With no open file (a filtered file, or an entry that is not a file), the data is
            // read past, and only "L"/"x" entries keep it.
            if (arquivoAberto_.aberta()) {
                // The limit covers all files together and is checked before writing. With a limit
                // of 1000, 900 already written and a 200-byte piece, 200 > 100, so the partial
                // file is removed and the unpack fails.
                if (static_cast<std::int64_t>(k) > limite_ - bytesGravados_) {
                    abortar();
                    remover(caminhoAberto_);
                    throw ErroDeFormato(QStringLiteral("maior do que o publicado"));
                }
                if (const Resultado r = arquivoAberto_.gravar(dados + pos, k); !r.ok())
                    falharNaGravacao(r);
                if (sha_) sha_->somar(dados + pos, k);
                bytesGravados_ += static_cast<std::int64_t>(k);
                tamanhoAberto_ += static_cast<std::int64_t>(k);
            }
            if (metadados_) metadados_->append(dados + pos, static_cast<qsizetype>(k));
            restante_ -= static_cast<std::int64_t>(k);
            pos += k;
            // The entry is closed as soon as its last data byte arrives, before its padding is
            // skipped.
            if (restante_ == 0) fecharEntrada();
        } else if (enchimento_ > 0) {
            const std::size_t k = static_cast<std::size_t>(
                std::min<std::int64_t>(enchimento_, static_cast<std::int64_t>(resta)));
            enchimento_ -= static_cast<std::int64_t>(k);
            pos += k;
        } else {
            const std::size_t k =
                std::min(static_cast<std::size_t>(tamanhoDoBloco - noCabecalho_), resta);
            std::memcpy(cabecalho_.data() + noCabecalho_, dados + pos, k);
            noCabecalho_ += static_cast<int>(k);
            pos += k;
            if (noCabecalho_ == tamanhoDoBloco) {
                noCabecalho_ = 0;
                abrirEntrada();
            }
        }
    }
}

void LeitorTar::conferirSoma() const {
    // The sum of all header bytes, with the eight sum bytes counted as spaces (32 each), must
    // equal the stored octal value.
    const std::int64_t guardada = numero(cabecalho_.data() + 148, 8);
    std::int64_t soma = 0;
    for (int i = 0; i < tamanhoDoBloco; ++i)
        soma += (i >= 148 && i < 156) ? 32 : cabecalho_[static_cast<std::size_t>(i)];
    if (soma != guardada) throw ErroDeFormato(QStringLiteral("cabeçalho com soma errada"));
}

QString LeitorTar::nomeDoCabecalho() const {
    const QString nome = texto(cabecalho_.data(), 100);
    // Only ustar headers have the prefix field, which is joined before the name with "/".
    if (texto(cabecalho_.data() + 257, 5) != QLatin1String("ustar")) return nome;
    const QString prefixo = texto(cabecalho_.data() + 345, 155);
    return prefixo.isEmpty() ? nome : prefixo + u'/' + nome;
}

// The owner's execute bit of the entry's octal mode; an unreadable mode counts as not set.
bool LeitorTar::modoExecutavel() const {
    // Leading spaces or NULs are skipped, and reading stops at one after the digits. "0000755"
    // gives 0755, whose 0100 bit is set; "0000644" does not set it.
    unsigned modo = 0;
    for (int i = 100; i < 108; ++i) {
        const unsigned char c = cabecalho_[static_cast<std::size_t>(i)];
        if (c == 0 || c == ' ') {
            if (modo != 0) break;
            continue;
        }
        if (c < '0' || c > '7') return false;
        modo = (modo << 3) | (c - '0');
    }
    return (modo & 0100) != 0;
}

void LeitorTar::abrirEntrada() {
    // A single all-zero block ends the archive, and `consumir` stops reading.
    if (std::all_of(cabecalho_.begin(), cabecalho_.end(), [](unsigned char c) { return c == 0; })) {
        fim_ = true;
        return;
    }
    conferirSoma();
    const std::int64_t tamanho = numero(cabecalho_.data() + 124, 12);
    const char tipo = static_cast<char>(cabecalho_[156]);
    QString nome;
    // A name from a preceding "L" or "x" entry replaces the header's own name, and is used once.
    if (nomePendente_) {
        nome = *nomePendente_;
        nomePendente_.reset();
    } else {
        nome = nomeDoCabecalho();
    }
    restante_ = tamanho;
    // Pads the data to the next block: size 1000 leaves 1000 % 512 = 488, so 24 bytes; size 1024
    // gives (512 − 0) % 512 = 0.
    enchimento_ = (tamanhoDoBloco - tamanho % tamanhoDoBloco) % tamanhoDoBloco;

    // Types '\0', '0' and '7' are written as files. Any other type gets no file, and its data is
    // read past through `restante_`.
    if (tipo == '\0' || tipo == '0' || tipo == '7') {
        const QStringList partes = partesSeguras(nome, false);
        const QString caminho = destino_ + arquivo::separador + partes.join(arquivo::separador);
        // A refused file makes no folder and no record, and its data is read past.
        if (filtro_ && !filtro_(partes.join(u'\\'))) {
            if (tamanho == 0) fecharEntrada();
            return;
        }
        semLinks(partes, nome);
        criarPastaDe(caminho);
        if (const Resultado r = arquivoAberto_.abrir(caminho, modoExecutavel(), false); !r.ok()) {
            // An open refused with too many link levels is reported as a path outside the
            // destination.
            if (r.erro->codigo == std::errc::too_many_symbolic_link_levels)
                throw ErroDeFormato(QStringLiteral("caminho fora do destino: ") + nome);
            throw ErroDeArquivo(r);
        }
        // Recorded only after the file is open, so the record lists what was actually created.
        anotar(partes, false);
        caminhoAberto_ = caminho;
        relativoAberto_ = partes.join(u'\\');
        tamanhoAberto_ = 0;
        atual_ = nome.startsWith(QLatin1String("./")) ? nome.mid(2) : nome;
    } else if (tipo == '5') {
        const QStringList partes = partesSeguras(nome, true);
        const QString caminho =
            partes.isEmpty() ? destino_
                             : destino_ + arquivo::separador + partes.join(arquivo::separador);
        semLinks(partes, nome);
        if (const Resultado r = criarPastas(caminho); !r.ok()) throw ErroDeArquivo(caminho, r.erro);
        anotar(partes, true);
    } else if (tipo == 'L' || tipo == 'x') {
        // The entry is buffered whole, so it is capped at `limiteDeMetadados` (1 MiB).
        if (tamanho > limiteDeMetadados)
            throw ErroDeFormato(QStringLiteral("cabeçalho estendido grande demais"));
        metadados_.emplace();
        metadados_->reserve(static_cast<qsizetype>(tamanho));
        tipoDosMetadados_ = tipo;
    }
    // A zero-size entry has no data bytes to bring `restante_` to zero in `consumir`, so it is
    // closed here.
    if (tamanho == 0) fecharEntrada();
}

void LeitorTar::fecharEntrada() {
    if (arquivoAberto_.aberta()) {
        if (const Resultado r = arquivoAberto_.fechar(); !r.ok()) falharNaGravacao(r);
        ++arquivosGravados_;
        // `sha_` exists whenever `aoFechar_` is set, since `aoFechar` creates it.
        if (aoFechar_) aoFechar_(relativoAberto_, tamanhoAberto_, sha_->fechar());
    }
    if (metadados_) {
        const QByteArray dados = std::move(*metadados_);
        metadados_.reset();
        // The data of an "L" entry is the name itself. An "x" entry is searched for a path record;
        // with none, the next header's own name is used.
        nomePendente_ =
            tipoDosMetadados_ == 'L' ? std::optional<QString>(ateNul(dados)) : caminhoPax(dados);
    }
}

// A link already in the destination ("bin" to another folder, "lumora_app.exe" to another
// file) would send what is written through it outside: every part must be a plain file or
// folder, or not exist yet. Folders met once are not looked at again.
void LeitorTar::semLinks(const QStringList& partes, const QString& nome) {
    QString caminho = destino_;
    for (const QString& parte : partes) {
        caminho += arquivo::separador + parte;
        // Folders already passed need no second look, which saves a file-system query per entry.
        if (semLinkConferido_.contains(caminho)) continue;
        if (consultarSemSeguir(caminho).link)
            throw ErroDeFormato(QStringLiteral("caminho fora do destino: ") + nome);
        // The last part is not cached, so every entry that names it is looked at again.
        if (&parte != &partes.back()) semLinkConferido_.insert(caminho);
    }
}

// A half-written file is not left behind as if it were whole, nor left filling the disk.
void LeitorTar::falharNaGravacao(const Resultado& falha) {
    // Closes before removing, then throws with the write error at that path.
    abortar();
    remover(caminhoAberto_);
    throw ErroDeArquivo(caminhoAberto_, falha.erro);
}

void LeitorTar::criarPastaDe(const QString& caminho) {
    // The parent is everything before the last separator. Files in the same folder one after
    // another skip `criarPastas`.
    const QString pasta = caminho.left(caminho.lastIndexOf(arquivo::separador));
    if (pasta == ultimaPasta_) return;
    if (const Resultado r = criarPastas(pasta); !r.ok()) throw ErroDeArquivo(pasta, r.erro);
    ultimaPasta_ = pasta;
}

void LeitorTar::anotar(const QStringList& partes, bool pasta) {
    QString relativo;
    // Each prefix is recorded once, folders with a trailing backslash. The file parts {"bin",
    // "a.exe"} add "bin\" and then "bin\a.exe".
    for (qsizetype i = 0; i < partes.size(); ++i) {
        relativo += partes[i];
        const bool ehPasta = pasta || i + 1 < partes.size();
        if (ehPasta) relativo += u'\\';
        if (!anotados_.contains(relativo)) {
            anotados_.insert(relativo);
            gravados_.push_back(relativo);
            if (aoAnotar_) aoAnotar_(relativo);
        }
    }
}

QString LeitorTar::caminhoSeguro(const QString& nome, bool podeSerRaiz) const {
    const QStringList partes = partesSeguras(nome, podeSerRaiz);
    if (partes.isEmpty()) return destino_;
    return destino_ + arquivo::separador + partes.join(arquivo::separador);
}

QStringList LeitorTar::partesSeguras(const QString& nome, bool podeSerRaiz) const {
    QString barras = nome;
    // Backslashes count as separators, so "a\..\b" is caught as well. Empty parts and "." are
    // dropped, so "./a//b" gives {a, b}.
    barras.replace(u'\\', u'/');
    QStringList partes;
    for (const QString& p : barras.split(u'/', Qt::SkipEmptyParts))
        if (p != QLatin1String(".")) partes.push_back(p);
    // Checked on the raw name, because splitting drops a leading separator.
    const bool absoluto = nome.startsWith(u'/') || nome.startsWith(u'\\');
    if (absoluto || std::any_of(partes.begin(), partes.end(), parteInsegura))
        throw ErroDeFormato(QStringLiteral("caminho fora do destino: ") + nome);
    // An empty result (such as "./") is accepted only for folders, where it means the destination.
    if (partes.isEmpty() && !podeSerRaiz)
        throw ErroDeFormato(QStringLiteral("arquivo sem nome: \"") + nome + u'"');
    return partes;
}

// Records have the form "length key=value\n", and the decimal length counts the whole record. "18
// path=dir/a.txt\n" is 18 bytes long, and its value is "dir/a.txt". A later path record overrides
// an earlier one.
std::optional<QString> LeitorTar::caminhoPax(const QByteArray& dados) {
    std::optional<QString> caminho;
    const qsizetype total = dados.size();
    qsizetype p = 0;
    while (p < total) {
        const qsizetype espaco = dados.indexOf(' ', p);
        if (espaco < 0) break;
        std::int64_t comprimento = 0;
        bool numero = espaco > p;
        for (qsizetype i = p; i < espaco; ++i) {
            const unsigned char c = static_cast<unsigned char>(dados[i]);
            // A non-ASCII byte in the length throws; any other non-digit just ends the parse.
            if (c > 127)
                throw ErroDeFormato(QStringLiteral("registro PAX com comprimento ilegível"));
            // One leading '+' is allowed before the digits.
            if (c == '+' && i == p && espaco > p + 1) continue;
            // Lengths above 2^40 stop the parse before they can overflow.
            if (c < '0' || c > '9' || comprimento > (std::int64_t{1} << 40)) {
                numero = false;
                break;
            }
            comprimento = comprimento * 10 + (c - '0');
        }
        // A bad or overlong record ends the parse, keeping any path found before it.
        if (!numero || comprimento <= 0) break;
        if (comprimento > total - p) break;
        p += static_cast<qsizetype>(comprimento);
        // The record must hold its own digits, the space and the line feed.
        if (p - 1 < espaco + 1) throw ErroDeFormato(QStringLiteral("registro PAX curto demais"));
        const QString registro =
            QString::fromUtf8(dados.constData() + espaco + 1, p - 1 - (espaco + 1));
        const qsizetype igual = registro.indexOf(u'=');
        if (igual > 0 && QStringView(registro).left(igual) == QLatin1String("path"))
            caminho = registro.mid(igual + 1);
    }
    return caminho;
}

}  // namespace lumora::detail
