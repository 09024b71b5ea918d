#include "core/baixar/baixar_io.h"

#include "core/baixar/proxy.h"

#include <QFile>
#include <QRegularExpression>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "core/base/arquivo.h"
#include "core/base/caminhos.h"
#include "core/base/sha256.h"
#include "core/base/trava.h"

namespace lumora::detail {
namespace {

using Relogio = std::chrono::steady_clock;
using Tipo = FalhaDoDownload::Tipo;

QString chegouDiferente() {
    return QStringLiteral(
        "O client chegou diferente do que foi publicado com este instalador. Tente de novo; se "
        "repetir, baixe o lumora outra vez.");
}

QString outroBaixando() {
    return QStringLiteral(
        "Outro instalador do lumora já está baixando o client. Espere ele terminar ou feche-o "
        "e tente de novo.");
}

[[noreturn]] void falharNoArquivo(const std::optional<ErroDeSistema>& erro, const char* texto) {
    throw FalhaDoDownload{Tipo::arquivo, QString::fromUtf8(texto), erro};
}

// The digest, its absence a download failure.
class Sha256DoDownload : public Sha256 {
public:
    Sha256DoDownload() try : Sha256() {
    } catch (const SemSha256&) {
        throw FalhaDoDownload{Tipo::outra, QStringLiteral("o SHA-256 não está disponível.")};
    }
};

// Writes the partial file and takes its digest on a thread of its own, so that neither adds
// to the transfer. Bytes arrive 16 KB at a time (one TLS record); they are gathered into
// 128 KiB blocks and passed through a ring of eight (small enough to stay in cache: 1 MiB
// blocks measured slower), written and then hashed in order. When the ring is full the
// receiving side waits. A write failure stops the rest.
class GravadorComResumo {
public:
    explicit GravadorComResumo(ArquivoDeEscrita& arquivo) : arquivo_(arquivo) {
        for (auto& b : blocos_) b.dados.resize(tamanhoDoBloco);
        livres_ = static_cast<int>(blocos_.size());
        linha_ = std::thread([this] { gravarOsBlocos(); });
    }
    ~GravadorComResumo() { parar(true); }
    GravadorComResumo(const GravadorComResumo&) = delete;
    GravadorComResumo& operator=(const GravadorComResumo&) = delete;

    // Queues bytes; false once a write has failed (see terminar).
    bool somar(const char* dados, std::size_t n) {
        if (falhou_.load(std::memory_order_relaxed)) return false;
        while (n > 0) {
            if (!atual_) atual_ = tomarLivre();
            const std::size_t cabe = std::min(n, tamanhoDoBloco - atual_->usados);
            std::memcpy(atual_->dados.data() + atual_->usados, dados, cabe);
            atual_->usados += cabe;
            dados += cabe;
            n -= cabe;
            if (atual_->usados == tamanhoDoBloco) entregar();
        }
        return true;
    }
    // Waits until every queued byte is written and hashed; gives the first write's failure.
    Resultado terminar() {
        if (atual_) entregar();
        parar(false);
        return falha_;
    }
    // Drops what is still queued; the file may then be closed.
    void abandonar() { parar(true); }
    // After terminar: 64 lower-case hex digits.
    QString resumo() { return sha_.fechar(); }

private:
    static constexpr std::size_t tamanhoDoBloco = std::size_t{128} << 10;
    struct Bloco {
        std::vector<char> dados;
        std::size_t usados = 0;
    };

    Bloco* tomarLivre() {
        std::unique_lock trava(mutex_);
        mudou_.wait(trava, [this] { return livres_ > 0; });
        --livres_;
        return &blocos_[proximoLivre_++ % blocos_.size()];
    }
    void entregar() {
        {
            std::lock_guard trava(mutex_);
            ++cheios_;
        }
        atual_ = nullptr;
        mudou_.notify_all();
    }
    void parar(bool descartar) {
        {
            std::lock_guard trava(mutex_);
            fim_ = true;
            descartar_ = descartar_ || descartar;
        }
        mudou_.notify_all();
        if (linha_.joinable()) linha_.join();
    }
    // Blocks are filled and emptied in the same round-robin order.
    void gravarOsBlocos() {
        std::size_t proximo = 0;
        for (;;) {
            {
                std::unique_lock trava(mutex_);
                mudou_.wait(trava, [this] { return cheios_ > 0 || fim_; });
                if (descartar_ || cheios_ == 0) return;
                --cheios_;
            }
            Bloco& b = blocos_[proximo++ % blocos_.size()];
            if (falha_.ok()) {
                falha_ = arquivo_.gravar(b.dados.data(), b.usados);
                if (!falha_.ok())
                    falhou_.store(true, std::memory_order_relaxed);
                else
                    sha_.somar(b.dados.data(), b.usados);
            }
            b.usados = 0;
            {
                std::lock_guard trava(mutex_);
                ++livres_;
            }
            mudou_.notify_all();
        }
    }

    ArquivoDeEscrita& arquivo_;
    std::array<Bloco, 8> blocos_;
    Bloco* atual_ = nullptr;  // receiving side only
    std::size_t proximoLivre_ = 0;
    int livres_ = 0;
    int cheios_ = 0;
    bool fim_ = false;
    bool descartar_ = false;
    std::mutex mutex_;
    std::condition_variable mudou_;
    std::atomic<bool> falhou_{false};
    Resultado falha_;       // the writing thread's until it is joined
    Sha256DoDownload sha_;  // likewise
    std::thread linha_;
};

// The cache folder must be the user's own: a folder or link planted by someone else would
// let them swap the package after it was verified.
void exigirPastaDoUsuario(const QString& pasta) {
    const Posse p = pastaSoDoUsuario(pasta);
    if (p.ok()) return;
    switch (p.etapa) {
        case Posse::Etapa::Consulta:
            falharNoArquivo(p.erro, "não foi possível abrir a pasta.");
        case Posse::Etapa::Dono:
            falharNoArquivo(p.erro, "a pasta não é só deste usuário.");
        case Posse::Etapa::Permissoes:
            falharNoArquivo(p.erro, "não foi possível proteger a pasta.");
    }
}

bool digestValido(const QString& sha256) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(sha256).hasMatch();
}

// libcurl's global state, set up once per process.
void iniciarCurl() {
    static std::once_flag feito;
    std::call_once(feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One HTTPS GET into the partial file, with the digest taken as the bytes are written.
class Transferencia {
public:
    Transferencia(const InicioDoTrabalho& inicio, const RespostaDoTrabalho& resposta,
                  std::stop_token parada, QString parcial)
        : inicio_(inicio),
          resposta_(resposta),
          parada_(std::move(parada)),
          parcial_(std::move(parcial)) {}

    // Runs the transfer. Gives false when cancelled; throws FalhaDoDownload on failure;
    // otherwise the partial file is closed and `recebidos()`, `resumo()` are final.
    bool rodar();
    std::int64_t recebidos() const { return recebidos_; }
    QString resumo() { return gravador_.resumo(); }

private:
    static std::size_t aoCabecalho(char* dados, std::size_t, std::size_t n, void* eu) {
        return static_cast<Transferencia*>(eu)->cabecalho(dados, n) ? n : 0;
    }
    static std::size_t aoCorpo(char* dados, std::size_t, std::size_t n, void* eu) {
        return static_cast<Transferencia*>(eu)->corpo(dados, n) ? n : 0;
    }
    bool cabecalho(const char* dados, std::size_t n);
    bool corpo(const char* dados, std::size_t n);
    bool aceitarResposta();
    bool abrirParcial();
    void configurar(CURL* easy);
    FalhaDoDownload naRede(const QString& texto, std::optional<CURLcode> resultado) const;

    const InicioDoTrabalho& inicio_;
    const RespostaDoTrabalho& resposta_;
    std::stop_token parada_;
    QString parcial_;

    CURL* easy_ = nullptr;
    ArquivoDeEscrita arquivo_;
    GravadorComResumo gravador_{arquivo_};  // declared after the file: joined before it closes
    std::int64_t recebidos_ = 0;
    Relogio::time_point cronometro_;
    Relogio::duration proximoRelato_{};
    Relogio::time_point ultimaAtividade_;
    Relogio::time_point inicioDaJanela_;
    std::int64_t recebidosAntesDaJanela_ = 0;
    bool houveAtividade_ = false;
    std::optional<ProxyUsado> proxy_;
    bool cancelado_ = false;
    bool excedeu_ = false;
    std::optional<FalhaDoDownload> falha_;
};

// A network failure, with the proxy's part in it when the download went through one.
FalhaDoDownload Transferencia::naRede(const QString& texto,
                                      std::optional<CURLcode> resultado) const {
    FalhaDoDownload f{Tipo::rede, texto};
    if (!proxy_) return f;
    using P = FalhaDoDownload::NoProxy;
    f.proxy = proxy_->nome;
    long tunel = 0;
    curl_easy_getinfo(easy_, CURLINFO_HTTP_CONNECTCODE, &tunel);
    f.respostaDoProxy = static_cast<int>(tunel);
    const bool esgotado = !resultado || *resultado == CURLE_OPERATION_TIMEDOUT;
    if (resultado == CURLE_COULDNT_RESOLVE_PROXY || resultado == CURLE_COULDNT_CONNECT)
        f.noProxy = P::semConexao;  // the proxy is the only host this program connects to
    else if (tunel >= 300)
        f.noProxy = P::recusou;
    else if (esgotado && proxy_->http && tunel == 0 && !houveAtividade_)
        f.noProxy = P::semResposta;
    return f;
}

bool Transferencia::abrirParcial() {
    if (arquivo_.aberto()) return true;
    if (const Resultado r = arquivo_.abrir(caminhoNativo(parcial_)); !r.ok()) {
        falha_ = FalhaDoDownload{
            Tipo::arquivo, QStringLiteral("não foi possível criar o arquivo do download."), r.erro};
        return false;
    }
    cronometro_ = Relogio::now();
    proximoRelato_ = {};
    inicioDaJanela_ = cronometro_;
    recebidosAntesDaJanela_ = recebidos_;
    return true;
}

// Called once a response head is complete (and before any body byte): only a 200 is taken.
bool Transferencia::aceitarResposta() {
    long codigo = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &codigo);
    if (codigo >= 100 && codigo < 200) return true;
    if (codigo == 301 || codigo == 302 || codigo == 303 || codigo == 307 || codigo == 308) {
        curl_header* destino = nullptr;
        if (curl_easy_header(easy_, "Location", 0, CURLH_HEADER, -1, &destino) == CURLHE_OK)
            return true;  // libcurl follows it (HTTPS only)
    }
    if (codigo != 200) {
        falha_ =
            FalhaDoDownload{Tipo::recusa, QStringLiteral("O servidor do lumora respondeu ") +
                                              QString::number(codigo) +
                                              QStringLiteral(". Tente de novo em alguns minutos.")};
        return false;
    }
    return abrirParcial();
}

bool Transferencia::cabecalho(const char* dados, std::size_t n) {
    houveAtividade_ = true;
    ultimaAtividade_ = Relogio::now();
    if (parada_.stop_requested()) {
        cancelado_ = true;
        return false;
    }
    const bool fimDoCabecalho =
        (n == 2 && dados[0] == '\r' && dados[1] == '\n') || (n == 1 && dados[0] == '\n');
    return !fimDoCabecalho || aceitarResposta();
}

bool Transferencia::corpo(const char* dados, std::size_t n) {
    ultimaAtividade_ = Relogio::now();
    if (parada_.stop_requested()) {
        cancelado_ = true;
        return false;
    }
    if (!arquivo_.aberto()) {
        if (!aceitarResposta()) return false;
        if (!arquivo_.aberto()) return true;  // the body of a redirect being followed
    }
    // More than announced: stop reading at once, so a misbehaving server cannot fill the disk.
    if (static_cast<std::int64_t>(n) > inicio_.tamanho - recebidos_) {
        excedeu_ = true;
        falha_ = FalhaDoDownload{Tipo::recusa, chegouDiferente()};
        return false;
    }
    if (!gravador_.somar(dados, n)) return false;  // the write error is taken at the end
    recebidos_ += static_cast<std::int64_t>(n);
    const auto decorrido = ultimaAtividade_ - cronometro_;
    if (decorrido >= proximoRelato_) {
        proximoRelato_ = decorrido + std::chrono::milliseconds(100);
        resposta_.progresso(recebidos_);
    }
    return true;
}

void Transferencia::configurar(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_URL, inicio_.url.constData());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(inicio_.conexao.count()));
    // Through a proxy the tunnel's own reply ("200 Connection established") would reach the
    // header callback first, where no status of the GET is known yet: only the GET's
    // response is judged.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    const QUrl url = QUrl::fromEncoded(inicio_.url);
    const auto proxy = proxyDoSistema(url);
    if (proxy) curl_easy_setopt(easy, CURLOPT_PROXY, proxy->constData());
    proxy_ = proxyUsado(url, proxy);
    // The body is the package byte for byte, whatever encoding the server declares.
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!inicio_.autoridades.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, QFile::encodeName(inicio_.autoridades).constData());
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    } else {
#ifdef _WIN32
        // Schannel fails the handshake when the revocation check cannot complete, which
        // antivirus HTTPS scanning and some proxies cause; a revoked certificate still fails.
        curl_easy_setopt(easy, CURLOPT_SSL_OPTIONS,
                         static_cast<long>(CURLSSLOPT_NATIVE_CA | CURLSSLOPT_REVOKE_BEST_EFFORT));
#endif
    }
    // One connection for this attempt only, closed when it ends.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transferencia::aoCabecalho);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transferencia::aoCorpo);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
}

bool Transferencia::rodar() {
    iniciarCurl();
    // Declared in teardown order: the wake-up hook goes before the handles it touches.
    struct Alcas {
        CURLM* multi = curl_multi_init();
        CURL* easy = curl_easy_init();
        bool junto = false;
        ~Alcas() {
            if (junto) curl_multi_remove_handle(multi, easy);
            if (easy) curl_easy_cleanup(easy);
            if (multi) curl_multi_cleanup(multi);
        }
    } alcas;
    if (!alcas.multi || !alcas.easy)
        throw FalhaDoDownload{Tipo::outra, QStringLiteral("o libcurl não começou.")};
    easy_ = alcas.easy;
    configurar(easy_);
    if (curl_multi_add_handle(alcas.multi, easy_) != CURLM_OK)
        throw FalhaDoDownload{Tipo::outra, QStringLiteral("o libcurl não começou.")};
    alcas.junto = true;

    // A cancel wakes the wait at once, even in a stalled connect or read.
    CURLM* multi = alcas.multi;
    std::stop_callback acordar(parada_, [multi] { curl_multi_wakeup(multi); });

    const auto comeco = Relogio::now();
    std::optional<CURLcode> resultado;
    while (!resultado) {
        int rodando = 0;
        if (curl_multi_perform(alcas.multi, &rodando) != CURLM_OK)
            throw naRede(QStringLiteral("falha do libcurl."), CURLE_OK);
        int restam = 0;
        while (CURLMsg* m = curl_multi_info_read(alcas.multi, &restam)) {
            if (m->msg == CURLMSG_DONE) resultado = m->data.result;
        }
        if (resultado || parada_.stop_requested()) break;
        // Inactivity: before the first byte the connect limit comes on top.
        const auto agora = Relogio::now();
        const auto limite = houveAtividade_ ? ultimaAtividade_ + inicio_.inatividade
                                            : comeco + inicio_.conexao + inicio_.inatividade;
        if (agora >= limite) throw naRede(QStringLiteral("tempo esgotado."), std::nullopt);
        if (arquivo_.aberto() && agora - inicioDaJanela_ >= inicio_.janelaDeVelocidade) {
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(agora - inicioDaJanela_)
                    .count();
            if ((recebidos_ - recebidosAntesDaJanela_) * 1000 < inicio_.velocidadeMinima * ms)
                throw naRede(QStringLiteral("lento demais."), CURLE_OK);
            inicioDaJanela_ = agora;
            recebidosAntesDaJanela_ = recebidos_;
        }
        const auto espera =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - agora).count() + 1;
        curl_multi_poll(alcas.multi, nullptr, 0,
                        static_cast<int>(std::min<long long>(espera, 1000)), nullptr);
    }

    if (cancelado_ || parada_.stop_requested()) {
        // Nothing resumes a partial download: a cancelled one leaves nothing behind.
        gravador_.abandonar();
        (void)arquivo_.fechar();
        (void)remover(parcial_);
        return false;
    }
    if (excedeu_) {
        gravador_.abandonar();
        (void)arquivo_.fechar();
        (void)remover(parcial_);
        throw *falha_;
    }
    // A write failure outranks whatever it made libcurl report. The partial file goes: a
    // full disk is not left full.
    if (const Resultado r = gravador_.terminar(); !r.ok()) {
        (void)arquivo_.fechar();
        (void)remover(parcial_);
        falharNoArquivo(r.erro, "não foi possível escrever no arquivo do download.");
    }
    if (falha_) throw *falha_;
    if (*resultado != CURLE_OK)
        throw naRede(QString::fromUtf8(curl_easy_strerror(*resultado)), *resultado);
    // A 200 with an empty body reaches no callback that opens the file.
    if (!arquivo_.aberto() && !aceitarResposta()) throw *falha_;
    if (const Resultado r = arquivo_.fechar(); !r.ok()) {
        (void)remover(parcial_);
        falharNoArquivo(r.erro, "não foi possível terminar o arquivo do download.");
    }
    return true;
}

}  // namespace

Resultado ArquivoDeEscrita::abrir(const QString& caminho) {
    (void)fechar();
    // No link is followed: the cache folder sits in a temporary folder others may write to.
    return arquivo_.abrir(caminho, false, false);
}

Resultado ArquivoDeEscrita::gravar(const char* dados, std::size_t n) {
    return arquivo_.gravar(dados, n);
}

Resultado ArquivoDeEscrita::fechar() {
    return arquivo_.fechar();
}

bool integro(const QString& arquivo, std::int64_t tamanho, const QString& sha256,
             std::stop_token parada) {
    // A link is never trusted, wherever it points: the download replaces it with a file. The
    // folder is the user's own, so nobody else can swap the file after this look.
    // On Windows no reparse point at all is taken, a cloud file's placeholder included.
    if (!arquivoSemDesvio(arquivo)) return false;
    const Consulta c = consultarSemSeguir(arquivo);
    if (c.link || !c.arquivo() || c.tamanho != tamanho) return false;

    arquivo::Entrada leitura;
    if (const Resultado r = leitura.abrir(caminhoNativo(arquivo)); !r.ok())
        falharNoArquivo(r.erro, "não foi possível ler o pacote já baixado.");
    Sha256DoDownload sha;
    std::vector<char> bloco(std::size_t{1} << 20);
    std::int64_t lidos = 0;
    for (;;) {
        if (parada.stop_requested()) return false;
        const arquivo::Contagem r = leitura.ler(bloco.data(), bloco.size());
        if (!r.ok()) falharNoArquivo(r.erro, "não foi possível ler o pacote já baixado.");
        if (r.bytes == 0) break;
        sha.somar(bloco.data(), static_cast<std::size_t>(r.bytes));
        lidos += r.bytes;
    }
    return lidos == tamanho && sha.fechar() == sha256;
}

void trabalhar(const InicioDoTrabalho& inicio, const RespostaDoTrabalho& resposta,
               std::stop_token parada) {
    try {
        if (!digestValido(inicio.sha256) || inicio.tamanho < 0)
            throw FalhaDoDownload{Tipo::outra, QStringLiteral("o pacote esperado é inválido.")};
        const QString final = arquivoDoPacote(inicio.pasta, inicio.sha256);
        const QString parcial = arquivoParcial(inicio.pasta, inicio.sha256);

        if (const Resultado r = criarPastas(inicio.pasta); !r.ok())
            falharNoArquivo(r.erro, "não foi possível criar a pasta.");
        exigirPastaDoUsuario(inicio.pasta);

        // One download per cache file: two writers into one partial file, each hashing its
        // own stream, handed over a file that matched neither. The lock's file goes with it,
        // so a finished download leaves only the package.
        Trava trava(final + QStringLiteral(".trava"), ArquivoDaTrava::Some);
        if (const Resultado r = trava.travar(0); !r.ok()) {
            if (r.erro->causa == Causa::EmUso) throw FalhaDoDownload{Tipo::recusa, outroBaixando()};
            falharNoArquivo(r.erro, "não foi possível travar o arquivo do download.");
        }

        if (integro(final, inicio.tamanho, inicio.sha256, parada)) {
            resposta.fim(final);
            return;
        }
        if (parada.stop_requested()) return;

        Transferencia transferencia(inicio, resposta, parada, parcial);
        if (!transferencia.rodar()) return;
        if (transferencia.recebidos() == inicio.tamanho &&
            transferencia.resumo() == inicio.sha256) {
            // An antivirus scanner often holds a freshly written file for a moment.
            const Resultado r =
                arquivo::substituirPor(caminhoNativo(parcial), caminhoNativo(final));
            if (!r.ok()) falharNoArquivo(r.erro, "não foi possível pôr o pacote baixado no lugar.");
            resposta.fim(final);
            return;
        }
        (void)remover(parcial);
        throw FalhaDoDownload{Tipo::recusa, chegouDiferente()};
    } catch (...) {
        if (!parada.stop_requested())
            resposta.erro(descreverFalhaDoDownload(std::current_exception(), inicio.pasta));
    }
}

}  // namespace lumora::detail
