// The unpack worker: one thread reads and decodes the package, the worker's own thread feeds
// the tar reader and reports. A small pool of buffers bounds memory and lets decoding and
// writing overlap.
#include <QElapsedTimer>
#include <QSet>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <algorithm>
#include <cmath>
#include "core/base/arquivo.h"
#include "core/base/arquivo_io.h"
#include "core/base/trabalho.h"
#include "core/disco/disco.h"

#include "core/instalacao/em_uso.h"
#include "core/instalacao/gzip.h"
#include "core/instalacao/instalacao.h"
#include "core/instalacao/resumo.h"
#include "core/instalacao/troca.h"

namespace lumora {
namespace {

constexpr std::size_t tamanhoDaEntrada = 256 * 1024;
constexpr std::size_t tamanhoDoBloco = 1024 * 1024;
constexpr int blocosNoPool = 4;
constexpr qint64 intervaloMs = 50;

struct Bloco {
    std::uint8_t* dados = nullptr;
    std::size_t n = 0;
    std::int64_t lidos = 0;  // compressed bytes read when this block was decoded
    bool ultimo = false;     // no more blocks; `falha` set when decoding failed
    std::exception_ptr falha;
    bool gzipCompleto = false;
    QString sha256;  // of the whole package, on the last block when it was read to the end
};

// Full blocks travel to the writer, empty ones back to the decoder. Each side is woken only
// when it waits: on a busy machine every needless wake-up is a context switch.
class Canal {
public:
    std::uint8_t* pegarLivre() {
        std::unique_lock t(m_);
        ++esperandoLivre_;
        temLivre_.wait(t, [&] { return fechado_ || !livres_.empty(); });
        --esperandoLivre_;
        if (fechado_) return nullptr;
        auto* b = livres_.front();
        livres_.pop_front();
        return b;
    }
    void devolver(std::uint8_t* b) {
        std::unique_lock t(m_);
        livres_.push_back(b);
        const bool acordar = esperandoLivre_ > 0;
        t.unlock();
        if (acordar) temLivre_.notify_one();
    }
    void entregar(Bloco b) {
        std::unique_lock t(m_);
        cheios_.push_back(std::move(b));
        const bool acordar = esperandoCheio_ > 0;
        t.unlock();
        if (acordar) temCheio_.notify_one();
    }
    std::optional<Bloco> pegarCheio() {
        std::unique_lock t(m_);
        ++esperandoCheio_;
        temCheio_.wait(t, [&] { return fechado_ || !cheios_.empty(); });
        --esperandoCheio_;
        if (fechado_) return std::nullopt;
        Bloco b = std::move(cheios_.front());
        cheios_.pop_front();
        return b;
    }
    void fechar() {
        {
            std::lock_guard t(m_);
            fechado_ = true;
        }
        temLivre_.notify_all();
        temCheio_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable temLivre_;
    std::condition_variable temCheio_;
    int esperandoLivre_ = 0;
    int esperandoCheio_ = 0;
    std::deque<std::uint8_t*> livres_;
    std::deque<Bloco> cheios_;
    bool fechado_ = false;
};

void decodificar(arquivo::Entrada& arquivo, Canal& canal, std::stop_token parada) {
    Inflador inflador;
    Sha256 sha;
    std::vector<std::uint8_t> entrada(tamanhoDaEntrada);
    std::int64_t lidos = 0;
    std::uint8_t* buf = canal.pegarLivre();
    std::size_t cheio = 0;
    auto entregarCheio = [&] {
        canal.entregar(Bloco{buf, cheio, lidos, false, nullptr, false, {}});
        cheio = 0;
        buf = canal.pegarLivre();
        return buf != nullptr;
    };
    try {
        while (buf && !parada.stop_requested()) {
            if (inflador.precisaDeEntrada()) {
                const arquivo::Contagem lido = arquivo.ler(entrada.data(), entrada.size());
                if (!lido.ok()) throw ErroDeArquivo::naLeitura(lido);
                const std::int64_t n = lido.bytes;
                if (n == 0) {
                    // End of the file: take what the decoder still holds.
                    for (;;) {
                        const std::size_t k = inflador.inflar(buf + cheio, tamanhoDoBloco - cheio);
                        cheio += k;
                        if (cheio == tamanhoDoBloco) {
                            if (!entregarCheio()) return;
                        } else if (k == 0) {
                            break;
                        }
                    }
                    if (cheio > 0)
                        canal.entregar(Bloco{buf, cheio, lidos, false, nullptr, false, {}});
                    canal.entregar(
                        Bloco{nullptr, 0, lidos, true, nullptr, inflador.completo(), sha.fechar()});
                    return;
                }
                lidos += n;
                sha.somar(entrada.data(), static_cast<std::size_t>(n));
                inflador.entrada(entrada.data(), static_cast<std::size_t>(n));
            }
            cheio += inflador.inflar(buf + cheio, tamanhoDoBloco - cheio);
            if (cheio == tamanhoDoBloco && !entregarCheio()) return;
        }
        // Stopped: the writer must not wait for blocks that will never come.
        canal.entregar(Bloco{nullptr, 0, lidos, true, nullptr, false, {}});
    } catch (...) {
        // Worded by the writer, which rethrows it as its own.
        canal.entregar(Bloco{nullptr, 0, lidos, true, std::current_exception(), false, {}});
    }
}

// Joins the decoder whatever way the worker leaves.
struct Decodificador {
    Canal& canal;
    std::thread t;
    ~Decodificador() {
        canal.fechar();
        if (t.joinable()) t.join();
    }
};

// The install record of the staged tree, one line written as each entry is: a killed run
// leaves a record of what it wrote. The first line says whether the install made the folder,
// which a re-install keeps.
class Registro {
public:
    Registro(const QString& caminho, bool pastaCriada) : caminho_(caminho) {
        if (const Resultado r = saida_.abrir(caminho); !r.ok()) throw ErroDeArquivo(r);
        linha(pastaCriada ? pastaCriadaPeloSetup : pastaQueJaExistia);
    }
    void linha(const QString& texto) {
        const QByteArray b = (texto + u'\n').toUtf8();
        const Resultado r = saida_.gravar(b.constData(), static_cast<std::size_t>(b.size()));
        if (!r.ok()) throw ErroDeArquivo(r);
    }
    void fechar() {
        if (const Resultado r = saida_.fechar(); !r.ok()) throw ErroDeArquivo(r);
    }

private:
    QString caminho_;
    arquivo::Saida saida_;
};

// The folders above the install folder that do not exist yet, nearest last.
QStringList pastasQueFaltam(const QString& pasta) {
    QStringList faltam;
    QString c = pasta;
    while (!c.isEmpty() && !consultar(c).existe()) {
        faltam.push_front(c);
        const qsizetype i = c.lastIndexOf(arquivo::separador);
        if (i <= 0) break;
        c = c.left(i);
    }
    return faltam;
}

// After a failure or a cancel: the work folder goes, and so do the folders made for it.
// A swap that could not be undone keeps its plan and the old files: the next run undoes it.
void limparTentativa(const QString& destino, const QStringList& criadas) {
    const QString trabalho = detail::pastaDeTrabalho(destino);
    if (consultar(trabalho + QStringLiteral("/troca")).existe()) return;
    removerTudo(trabalho);
    // Only folders left empty go: remover leaves a folder that holds anything.
    for (auto i = criadas.crbegin(); i != criadas.crend(); ++i) remover(*i);
}

// The uncompressed size in a gzip file's last 4 bytes (modulo 4 GiB, of its last member);
// none for a file too short to hold one; not `ok()` when it cannot be read. Reads from the
// start again afterwards.
struct Trailer : Resultado {
    std::optional<std::int64_t> tamanho;
};
Trailer tamanhoNoTrailer(arquivo::Entrada& arquivo, std::int64_t tamanho) {
    Trailer t;
    if (tamanho < 18) return t;
    if (Resultado r = arquivo.posicionar(tamanho - 4); !r.ok()) {
        static_cast<Resultado&>(t) = std::move(r);
        return t;
    }
    unsigned char fim[4];
    std::int64_t lidos = 0;
    while (lidos < 4) {
        arquivo::Contagem n = arquivo.ler(fim + lidos, static_cast<std::size_t>(4 - lidos));
        if (!n.ok()) {
            static_cast<Resultado&>(t) = std::move(n);
            return t;
        }
        if (n.bytes == 0) return t;
        lidos += n.bytes;
    }
    if (Resultado r = arquivo.posicionar(0); !r.ok()) {
        static_cast<Resultado&>(t) = std::move(r);
        return t;
    }
    t.tamanho = std::int64_t{fim[0]} | (std::int64_t{fim[1]} << 8) | (std::int64_t{fim[2]} << 16) |
                (std::int64_t{fim[3]} << 24);
    return t;
}

// Where the unpack is, in bytes of the package: the position in the tar stream over the
// archive's size from the gzip trailer. Every entry weighs at least its 512-byte header, so a
// run of small files that compress to almost nothing still moves the bar by its share of the
// archive. Without a trailer that fits (several gzip members, 4 GiB and more), the compressed
// bytes read. Never goes back.
class Andamento {
public:
    Andamento(std::int64_t pacote, std::optional<std::int64_t> tar)
        : pacote_(pacote), tar_(tar.value_or(0)) {}
    std::int64_t apos(std::int64_t descomprimidos, std::int64_t comprimidos) {
        std::int64_t feito = comprimidos;
        if (tar_ > 0 && descomprimidos <= tar_)
            feito = std::llround(static_cast<double>(pacote_) *
                                 static_cast<double>(descomprimidos) / static_cast<double>(tar_));
        mostrado_ = std::clamp(feito, mostrado_, pacote_);
        return mostrado_;
    }

private:
    std::int64_t pacote_, tar_;
    std::int64_t mostrado_ = 0;
};

void trabalhar(const Emissor<Progresso>& e, const QString& pacote, const QString& pasta,
               const OpcoesDoDesempacote& opcoes, std::stop_token parada) {
    const QString destino = detail::pastaAbsoluta(pasta);
    const QString trabalho = detail::pastaDeTrabalho(destino);
    detail::LeitorTar leitor(trabalho + QStringLiteral("/arvore"));
    if (opcoes.limite) leitor.limitar(*opcoes.limite);
    QElapsedTimer cronometro;
    cronometro.start();
    std::function<std::int64_t()> relogio = opcoes.relogio;
    if (!relogio) relogio = [&cronometro] { return std::int64_t{cronometro.elapsed()}; };
    std::exception_ptr falha;
    QStringList criadas;
    try {
        arquivo::Entrada arquivo;
        if (const Resultado r = arquivo.abrir(pacote); !r.ok()) throw ErroDeArquivo::naLeitura(r);
        const arquivo::Contagem medida = arquivo.tamanho();
        if (!medida.ok()) throw ErroDeArquivo::naLeitura(medida);
        const std::int64_t total = medida.bytes;
        const Trailer trailer = tamanhoNoTrailer(arquivo, total);
        if (!trailer.ok()) throw ErroDeArquivo::naLeitura(trailer);
        const std::optional<std::int64_t> tar = trailer.tamanho;
        // A run that was killed or failed left a half swap or a stale tree: settled first.
        detail::recuperar(destino);
        if (const Consulta d = consultar(destino); d.existe() && !d.pasta())
            throw ErroDeArquivo(destino,
                                erroDoSistema(std::make_error_code(std::errc::not_a_directory)));
        const QStringList anterior =
            detail::lerRegistro(destino + arquivo::separador + listaDoQueFoiGravado);
        // The same package again: only what no longer matches is written, the rest is left.
        std::optional<detail::Reparo> reparo;
        if (!anterior.isEmpty()) {
            e.evento(Progresso{std::nullopt, 0, total, 0, 0, etapaDaConferencia, false});
            std::int64_t proximo = 0;
            reparo = detail::planejarReparo(
                destino, pacote, parada, [&](std::int64_t feito, std::int64_t tudo) {
                    if (const std::int64_t agora = relogio(); agora >= proximo) {
                        proximo = agora + intervaloMs;
                        // The check fills the first half of the unpack's part of the bar.
                        const auto metade = static_cast<std::int64_t>(
                            static_cast<double>(total) / 2 * static_cast<double>(feito) /
                            static_cast<double>(std::max<std::int64_t>(tudo, 1)));
                        e.evento(Progresso{std::nullopt, metade, total, 0, 0, etapaDaConferencia,
                                           false});
                    }
                });
            if (parada.stop_requested()) return;
            if (reparo && reparo->arquivos.isEmpty()) {
                // Everything in place: no need to unpack the archive at all.
                for (const QString& p : reparo->pastas) {
                    QString c = p;
                    c.chop(1);  // the record's folders end in a backslash
                    c.replace(u'\\', arquivo::separador);
                    if (const Resultado r = criarPastas(destino + arquivo::separador + c); !r.ok())
                        throw ErroDeArquivo(destino, r.erro);
                }
                e.evento(Progresso{std::nullopt, total, total, reparo->bytes,
                                   reparo->arquivosNoTotal, textoDoReparo(0), true});
                e.fim();
                return;
            }
        }
        const bool criouAPasta = !consultar(destino).existe() ||
                                 (!anterior.isEmpty() && anterior.front() == pastaCriadaPeloSetup);
        criadas = pastasQueFaltam(detail::pastaDeTrabalho(destino));
        if (const Resultado r = criarPastas(trabalho + QStringLiteral("/arvore")); !r.ok())
            throw ErroDeArquivo(destino, r.erro);
        std::optional<Registro> registro;
        if (reparo) {
            const QSet<QString> escrever(reparo->arquivos.cbegin(), reparo->arquivos.cend());
            leitor.filtrar([escrever](const QString& r) { return escrever.contains(r); });
            leitor.aoAnotar([](const QString&) { detail::morrerSePedido("arquivo"); });
        } else {
            registro.emplace(trabalho + QStringLiteral("/lista"), criouAPasta);
            leitor.aoAnotar([&registro](const QString& relativo) {
                registro->linha(relativo);
                detail::morrerSePedido("arquivo");
            });
            leitor.aoFechar(
                [&registro](const QString& relativo, std::int64_t tamanho, const QString& sha) {
                    registro->linha(detail::linhaDoArquivo(relativo, tamanho, sha));
                });
        }
        // With a repair the check took the first half.
        const auto feitos = [&](std::int64_t lidos) {
            return reparo ? total / 2 + lidos / 2 : lidos;
        };

        std::vector<std::unique_ptr<std::uint8_t[]>> pool;
        Canal canal;
        for (int i = 0; i < blocosNoPool; ++i) {
            pool.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(tamanhoDoBloco));
            canal.devolver(pool.back().get());
        }
        QString sha256;
        {
            Decodificador decodificador{canal, {}};
            decodificador.t =
                std::thread([&arquivo, &canal, parada] { decodificar(arquivo, canal, parada); });

            std::int64_t proximo = 0;
            std::int64_t descomprimidos = 0;
            Andamento andamento(total, tar);
            bool gzipCompleto = false;
            while (auto bloco = canal.pegarCheio()) {
                if (parada.stop_requested()) break;
                if (bloco->ultimo) {
                    if (bloco->falha) std::rethrow_exception(bloco->falha);
                    gzipCompleto = bloco->gzipCompleto;
                    sha256 = bloco->sha256;
                    break;
                }
                leitor.consumir(reinterpret_cast<const char*>(bloco->dados), bloco->n);
                canal.devolver(bloco->dados);
                descomprimidos += static_cast<std::int64_t>(bloco->n);
                if (const std::int64_t agora = relogio(); agora >= proximo) {
                    proximo = agora + intervaloMs;
                    e.evento(Progresso{
                        std::nullopt, feitos(andamento.apos(descomprimidos, bloco->lidos)), total,
                        leitor.bytesGravados(), leitor.arquivosGravados(), leitor.atual(), false});
                }
            }
            if (parada.stop_requested()) {
                leitor.abortar();
                if (registro) registro->fechar();
                limparTentativa(destino, criadas);
                return;
            }
            if (!leitor.fim() || leitor.restante() != 0 || leitor.noCabecalho() != 0 ||
                !gzipCompleto)
                throw ErroDeFormato(QStringLiteral("terminou antes do fim"));
        }
        if (reparo) {
            if (!detail::reparar(destino, *reparo, parada)) {
                limparTentativa(destino, criadas);
                return;
            }
            e.evento(Progresso{std::nullopt, total, total, reparo->bytes, reparo->arquivosNoTotal,
                               textoDoReparo(reparo->arquivos.size()), true});
            e.fim();
            return;
        }
        // Last: a record with the package's digest is of a whole install of that package.
        registro->linha(detail::linhaDoPacote(sha256));
        registro->fechar();
        e.evento(Progresso{std::nullopt, total, total, leitor.bytesGravados(),
                           leitor.arquivosGravados(), etapaDaTroca, false});
        if (!detail::trocar(destino, parada)) {
            limparTentativa(destino, criadas);
            return;
        }
        e.evento(Progresso{std::nullopt, total, total, leitor.bytesGravados(),
                           leitor.arquivosGravados(), std::nullopt, true});
        e.fim();
        return;
    } catch (...) {
        falha = std::current_exception();
    }
    leitor.abortar();
    limparTentativa(destino, criadas);
    if (!parada.stop_requested()) e.falha(FalhaNaInstalacao(detail::descrever(falha, destino)));
}

}  // namespace

Sequencia<Progresso> desempacotarPacote(const QString& pasta, const QString& pacote,
                                        OpcoesDoDesempacote opcoes) {
    return noTrabalhador<Progresso>(
        QStringLiteral("a instalação"),
        [pasta, pacote, opcoes](const Emissor<Progresso>& e, std::stop_token parada) {
            trabalhar(e, pacote, pasta, opcoes, parada);
        },
        &Falha::naInstalacao);
}

Conclusao fecharClient(const QString& pasta) {
    return noTrabalhador<Nada>(
        QStringLiteral("o fechamento do lumora"),
        [pasta](const Emissor<Nada>& e, std::stop_token) {
            const QString destino = detail::pastaAbsoluta(pasta);
            const detail::RegistroLido registro = detail::interpretarRegistro(
                detail::lerRegistro(destino + arquivo::separador + listaDoQueFoiGravado));
            QStringList arquivos;
            for (const QString& entrada : registro.entradas) {
                if (entrada.endsWith(u'\\')) continue;
                QString r = entrada;
                r.replace(u'\\', arquivo::separador);
                arquivos.push_back(destino + arquivo::separador + r);
            }
            if (const auto erro = fecharQuemSegura(arquivos))
                e.falha(FalhaNaInstalacao(
                    QStringLiteral("Não consegui fechar o lumora: ") + *erro +
                    QStringLiteral(". Feche o lumora pelo ícone perto do relógio e toque em "
                                   "\"Tentar de novo\".")));
        },
        &Falha::naInstalacao);
}

std::optional<QString> necessarioDoPacote(const QString& pacote) {
    arquivo::Entrada arquivo;
    if (!arquivo.abrir(pacote).ok()) return std::nullopt;
    const arquivo::Contagem tamanho = arquivo.tamanho();
    if (!tamanho.ok()) return std::nullopt;
    const Trailer trailer = tamanhoNoTrailer(arquivo, tamanho.bytes);
    if (!trailer.tamanho) return std::nullopt;
    return formatarBytes(*trailer.tamanho);
}

Sequencia<std::optional<QString>> lerNecessario(const QString& pacote) {
    return Sequencia<std::optional<QString>>([pacote](Emissor<std::optional<QString>> e) {
        e.evento(necessarioDoPacote(pacote));
        e.fim();
    });
}

}  // namespace lumora
