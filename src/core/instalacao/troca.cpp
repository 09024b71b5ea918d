#include "core/instalacao/troca.h"

#include <QSet>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "core/base/arquivo.h"
#include "core/base/arquivo_io.h"
#include "core/instalacao/em_uso.h"
#include "core/instalacao/instalacao.h"
#include "core/instalacao/leitor_tar.h"
#include "core/instalacao/resumo.h"

namespace lumora::detail {
namespace {

const QString sep(arquivo::separador);

// A record's entry as a native path below `raiz`.
QString abaixo(const QString& raiz, const QString& relativo) {
    QString r = relativo;
    if (r.endsWith(u'\\')) r.chop(1);
    r.replace(u'\\', arquivo::separador);
    return raiz + sep + r;
}

// An entry the record may hold: relative, no climbing, no drive or stream. The record lies in
// the install folder, where anyone may edit it.
bool entradaSegura(const QString& e) {
    if (e.isEmpty() || e.startsWith(u'\\') || e.startsWith(u'/') || e.contains(u':')) return false;
    QString barras = e;
    barras.replace(u'\\', u'/');
    const QStringList partes = barras.split(u'/', Qt::SkipEmptyParts);
    return !partes.isEmpty() && std::none_of(partes.begin(), partes.end(), [](const QString& p) {
        return p == QLatin1String("..") || p == QLatin1String(".");
    });
}

bool ehLink(const QString& caminho) {
    return consultarSemSeguir(caminho).link;
}

bool existe(const QString& caminho) {
    return consultarSemSeguir(caminho).existe();
}

void renomearOuFalhar(const QString& de, const QString& para) {
    if (const Resultado r = arquivo::substituirPor(de, para); !r.ok()) throw ErroDeArquivo(r);
}

void criarPastasOuFalhar(const QString& pasta) {
    if (const Resultado r = criarPastas(pasta); !r.ok()) throw ErroDeArquivo(r);
}

QString paiDe(const QString& caminho) {
    return caminho.left(caminho.lastIndexOf(arquivo::separador));
}

// Moves each entry from below `de` to the same place below `para`, making its folder first;
// false, before the next move, once `parada` is asked. `etapa` names the tests' kill point.
bool moverEntradas(const QStringList& entradas, const QString& de, const QString& para,
                   std::stop_token parada, const char* etapa) {
    QString ultimaPasta;
    for (const QString& e : entradas) {
        if (parada.stop_requested()) return false;
        const QString alvo = abaixo(para, e);
        if (const QString pai = paiDe(alvo); pai != ultimaPasta) {
            criarPastasOuFalhar(pai);
            ultimaPasta = pai;
        }
        renomearOuFalhar(abaixo(de, e), alvo);
        morrerSePedido(etapa);
    }
    return true;
}

// The swap's plan: whether the folder existed, and the player's entries carried from the old
// folder into the new tree (a file or a whole folder each), in the order they were moved.
struct Plano {
    bool pastaExistia = true;
    QStringList levados;

    QByteArray texto() const {
        QStringList l{pastaExistia ? QStringLiteral("existia") : QStringLiteral("nova")};
        for (const auto& e : levados) l.push_back(e);
        return (l.join(u'\n') + u'\n').toUtf8();
    }
    static Plano de(const QStringList& linhas) {
        Plano p;
        p.pastaExistia = linhas.value(0) != QLatin1String("nova");
        for (qsizetype i = 1; i < linhas.size(); ++i)
            if (entradaSegura(linhas[i])) p.levados.push_back(linhas[i]);
        return p;
    }
};

QString arquivoDoPlano(const QString& trabalho) {
    return trabalho + QStringLiteral("/troca");
}

void removerTrabalho(const QString& trabalho) {
    // The plan goes first and alone: a half-removed work folder must never read as a swap.
    remover(arquivoDoPlano(trabalho));
    removerTudo(trabalho);
}

// The old folder goes back in place and the player's entries back into it.
void desfazer(const QString& destino, const QString& trabalho, const Plano& plano) {
    const QString arvore = trabalho + QStringLiteral("/arvore");
    const QString antigo = trabalho + QStringLiteral("/antigo");
    if (!existe(destino) && existe(antigo)) renomearOuFalhar(antigo, destino);
    for (auto e = plano.levados.crbegin(); e != plano.levados.crend(); ++e) {
        const QString de = abaixo(arvore, *e);
        const QString para = abaixo(destino, *e);
        if (!existe(de) || existe(para)) continue;
        criarPastasOuFalhar(paiDe(para));
        renomearOuFalhar(de, para);
    }
    removerTrabalho(trabalho);
}

QString mensagemDoLink(const QString& destino, const QString& link) {
    return QStringLiteral("A pasta ") + destino + QStringLiteral(" tem um link em ") + link +
           QStringLiteral(
               ", e o instalador não instala através de links. Apague o link ou "
               "escolha outra pasta.");
}

// A link where the new tree puts a file or a folder belongs to someone else: refused, named.
void semLinks(const QString& destino, const QStringList& entradas) {
    if (ehLink(destino))
        throw FraseDeFalha(QStringLiteral("A pasta ") + destino +
                           QStringLiteral(" é um link, e o instalador não instala através de "
                                          "links. Escolha outra pasta."));
    QSet<QString> vistos;
    for (const QString& e : entradas) {
        QString c = destino;
        for (const QString& p : e.split(u'\\', Qt::SkipEmptyParts)) {
            c += sep + p;
            if (vistos.contains(c)) continue;
            vistos.insert(c);
            if (ehLink(c)) throw FraseDeFalha(mensagemDoLink(destino, c));
        }
    }
}

// The player's entries in the old folder: whatever the old record does not list, looked for
// only inside the record's folders. An entry the new tree also has is looked into when both
// are folders; a file at a new file's place goes with the old install.
void acharDoJogador(const QString& destino, const QString& arvore, const QString& relativo,
                    const QSet<QString>& arquivos, const QSet<QString>& pastas,
                    QStringList& levados) {
    const QString aqui = relativo.isEmpty() ? destino : abaixo(destino, relativo);
    std::vector<EntradaDePasta> filhos = listar(aqui).entradas;
    std::sort(filhos.begin(), filhos.end(),
              [](const EntradaDePasta& a, const EntradaDePasta& b) { return a.nome < b.nome; });
    for (const EntradaDePasta& f : filhos) {
        const QString rel = relativo + f.nome;
        const bool pasta = f.pasta();
        if (relativo.isEmpty() && rel == listaDoQueFoiGravado) continue;
        if (!pasta && arquivos.contains(rel)) continue;
        if (pasta && pastas.contains(rel + u'\\')) {
            acharDoJogador(destino, arvore, rel + u'\\', arquivos, pastas, levados);
            continue;
        }
        const Consulta novo = consultarSemSeguir(abaixo(arvore, rel));
        if (!novo.existe()) {
            levados.push_back(rel);
        } else if (pasta && novo.pasta() && !novo.link) {
            acharDoJogador(destino, arvore, rel + u'\\', arquivos, pastas, levados);
        }
    }
}

void recusarSeSegurado(const QStringList& arquivos) {
    if (const QStringList quem = quemSegura(arquivos); !quem.isEmpty())
        throw FraseDeFalha(mensagemDoClientAberto + QStringLiteral(" (") +
                           quem.join(QStringLiteral(", ")) +
                           QStringLiteral("). Posso fechar para continuar, ou feche você e "
                                          "toque em \"Tentar de novo\"."));
}

const QString prefixoDoArquivo = QStringLiteral(":sha256:");
const QString prefixoDoPacote = QStringLiteral(":pacote:");

bool ehSha256(const QString& s) {
    return s.size() == 64 && std::all_of(s.begin(), s.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

}  // namespace

QString pastaDeTrabalho(const QString& destino) {
    return destino + QStringLiteral(".instalando");
}

QStringList lerRegistro(const QString& arquivo) {
    // Not a read when there is nothing: the tests' read seam counts the package's reads.
    if (!consultar(arquivo).existe()) return {};
    const Leitura l = lerArquivo(arquivo);
    if (!l.ok()) return {};
    return QString::fromUtf8(l.bytes).split(u'\n', Qt::SkipEmptyParts);
}

QString linhaDoArquivo(const QString& relativo, std::int64_t tamanho, const QString& sha256) {
    return prefixoDoArquivo + sha256 + u':' + QString::number(tamanho) + u':' + relativo;
}

QString linhaDoPacote(const QString& sha256) {
    return prefixoDoPacote + sha256;
}

RegistroLido interpretarRegistro(const QStringList& linhas) {
    RegistroLido r;
    r.pastaCriada = linhas.value(0) == pastaCriadaPeloSetup;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QString& l = linhas[i];
        if (l.startsWith(prefixoDoArquivo)) {
            // ":sha256:" digest ":" size ":" entry; no entry holds a ':'.
            const QStringList p = l.mid(prefixoDoArquivo.size()).split(u':');
            bool ok = false;
            const std::int64_t tamanho = p.value(1).toLongLong(&ok);
            if (p.size() == 3 && ok && tamanho >= 0 && ehSha256(p[0]) && entradaSegura(p[2]) &&
                !p[2].endsWith(u'\\'))
                r.arquivos.insert(p[2], {tamanho, p[0]});
        } else if (l.startsWith(prefixoDoPacote)) {
            const QString sha = l.mid(prefixoDoPacote.size());
            if (ehSha256(sha)) r.pacote = sha;
        } else if (entradaSegura(l)) {
            r.entradas.push_back(l);
        }
    }
    return r;
}

std::optional<Reparo> planejarReparo(
    const QString& destino, const QString& pacote, std::stop_token parada,
    const std::function<void(std::int64_t, std::int64_t)>& andamento) {
    const RegistroLido registro =
        interpretarRegistro(lerRegistro(destino + sep + listaDoQueFoiGravado));
    if (registro.pacote.isEmpty() || ehLink(destino)) return std::nullopt;
    Reparo reparo;
    for (const QString& e : registro.entradas) {
        if (e.endsWith(u'\\')) continue;
        const auto a = registro.arquivos.constFind(e);
        if (a == registro.arquivos.cend()) return std::nullopt;  // an older record
        reparo.bytes += a->tamanho;
        ++reparo.arquivosNoTotal;
    }
    // Not counted as done: another package is unpacked next, and the bar must not go back.
    const auto resumo = resumirArquivo(pacote, parada);
    if (!resumo || resumo->sha256 != registro.pacote) return std::nullopt;
    std::int64_t feito = 0;
    const std::function<void(std::int64_t)> lidos = [&](std::int64_t n) {
        feito += n;
        if (andamento) andamento(feito, reparo.bytes);
    };

    // A link anywhere on an entry's way, or a folder where a file goes: not a repair's to touch.
    QHash<QString, bool> pastaBoa;
    for (const QString& e : registro.entradas) {
        if (parada.stop_requested()) return std::nullopt;
        const QString caminho = abaixo(destino, e);
        const QStringList partes = e.split(u'\\', Qt::SkipEmptyParts);
        QString c = destino;
        for (qsizetype i = 0; i + 1 < partes.size(); ++i) {
            c += sep + partes[i];
            auto v = pastaBoa.find(c);
            if (v == pastaBoa.end()) v = pastaBoa.insert(c, !ehLink(c));
            if (!*v) return std::nullopt;
        }
        const Consulta info = consultarSemSeguir(caminho);
        if (info.link) return std::nullopt;
        if (e.endsWith(u'\\')) {
            if (!info.existe())
                reparo.pastas.push_back(e);
            else if (!info.pasta())
                return std::nullopt;
            continue;
        }
        const RegistroLido::Arquivo esperado = registro.arquivos.value(e);
        if (!info.existe()) {
            reparo.arquivos.push_back(e);
        } else if (info.pasta()) {
            return std::nullopt;
        } else if (info.tamanho != esperado.tamanho) {
            reparo.arquivos.push_back(e);
        } else {
            const auto r = resumirArquivo(caminho, parada, lidos);
            if (parada.stop_requested()) return std::nullopt;
            if (!r || r->sha256 != esperado.sha256) reparo.arquivos.push_back(e);
            continue;
        }
        lidos(esperado.tamanho);
    }
    return reparo;
}

bool reparar(const QString& destino, const Reparo& reparo, std::stop_token parada) {
    const QString trabalho = pastaDeTrabalho(destino);
    const QString arvore = trabalho + QStringLiteral("/arvore");
    semLinks(destino, reparo.arquivos + reparo.pastas);
    QStringList trocados;
    for (const QString& e : reparo.arquivos) {
        if (!existe(abaixo(arvore, e)))
            throw FraseDeFalha(QStringLiteral("O pacote não tem ") + e +
                               QStringLiteral(", que o registro da instalação em ") + destino +
                               QStringLiteral(" lista. Baixe o instalador de novo."));
        if (existe(abaixo(destino, e))) trocados.push_back(abaixo(destino, e));
    }
    recusarSeSegurado(trocados);
    if (!moverEntradas(reparo.arquivos, arvore, destino, parada, "reparo")) {
        removerTrabalho(trabalho);
        return false;
    }
    for (const QString& p : reparo.pastas) criarPastasOuFalhar(abaixo(destino, p));
    removerTrabalho(trabalho);
    return true;
}

void morrerSePedido(const char* etapa) {
    static const QString pedido = qEnvironmentVariable("LUMORA_ENSAIO_MORRER");
    if (pedido.isEmpty()) return;
    static const QString qual = pedido.section(u':', 0, 0);
    static long long falta = pedido.section(u':', 1).toLongLong();
    if (qual != QLatin1String(etapa) || --falta != 0) return;
#ifdef SIGKILL
    std::raise(SIGKILL);
#endif
    std::_Exit(137);
}

void recuperar(const QString& destino) {
    const QString trabalho = pastaDeTrabalho(destino);
    if (!existe(trabalho)) return;
    if (ehLink(trabalho)) {
        remover(trabalho);  // not ours to follow: only the link goes
        return;
    }
    const QStringList linhas = lerRegistro(arquivoDoPlano(trabalho));
    if (linhas.isEmpty()) {
        removerTrabalho(trabalho);
        return;
    }
    const Plano plano = Plano::de(linhas);
    const QString arvore = trabalho + QStringLiteral("/arvore");
    if (!existe(arvore)) {
        removerTrabalho(trabalho);  // the new tree is in place
    } else if (!existe(destino)) {
        // The old folder was set aside and the new tree, whole and checked, not yet moved in.
        renomearOuFalhar(arvore, destino);
        removerTrabalho(trabalho);
    } else {
        desfazer(destino, trabalho, plano);
    }
}

bool trocar(const QString& destino, std::stop_token parada) {
    const QString trabalho = pastaDeTrabalho(destino);
    const QString arvore = trabalho + QStringLiteral("/arvore");
    const QString antigo = trabalho + QStringLiteral("/antigo");

    // The new record travels with the tree; the old one says what the old install was.
    renomearOuFalhar(trabalho + QStringLiteral("/lista"), arvore + sep + listaDoQueFoiGravado);
    Plano plano;
    plano.pastaExistia = existe(destino);
    const QStringList novaLista = lerRegistro(arvore + sep + listaDoQueFoiGravado);
    if (plano.pastaExistia) semLinks(destino, interpretarRegistro(novaLista).entradas);

    QStringList velhos;
    if (plano.pastaExistia) {
        QSet<QString> arquivos;
        QSet<QString> pastas;
        const QStringList velhaLista = lerRegistro(destino + sep + listaDoQueFoiGravado);
        for (qsizetype i = 1; i < velhaLista.size(); ++i) {
            const QString& e = velhaLista[i];
            if (!entradaSegura(e)) continue;
            if (e.endsWith(u'\\')) {
                pastas.insert(e);
            } else {
                arquivos.insert(e);
                velhos.push_back(abaixo(destino, e));
            }
        }
        acharDoJogador(destino, arvore, QString(), arquivos, pastas, plano.levados);
    }

    recusarSeSegurado(velhos);

    if (const Resultado r = arquivo::gravarPorCima(arquivoDoPlano(trabalho), plano.texto(),
                                                   QStringLiteral(".gravando"));
        !r.ok())
        throw ErroDeArquivo(r);
    morrerSePedido("troca");
    try {
        if (!moverEntradas(plano.levados, destino, arvore, parada, "troca") ||
            parada.stop_requested()) {
            desfazer(destino, trabalho, plano);
            return false;
        }
        // The two renames: the old folder aside, the new one in. A file still held open
        // fails the first one, on Windows, and nothing has changed.
        if (plano.pastaExistia) {
            // Windows refuses to move a folder while anything inside is open, as "access
            // denied" more often than "in use": either way something holds the folder.
            if (const Resultado r = arquivo::substituirPor(destino, antigo); !r.ok()) {
                const Causa causa = r.erro->causa;
                if (causa != Causa::AcessoNegado && causa != Causa::EmUso) throw ErroDeArquivo(r);
                throw FraseDeFalha(
                    QStringLiteral("Não consegui trocar os arquivos: algum programa está "
                                   "usando a pasta ") +
                    destino +
                    QStringLiteral(" (o lumora, ou uma janela aberta nela). Feche-o e toque em "
                                   "\"Tentar de novo\"."));
            }
            morrerSePedido("troca");
        }
        renomearOuFalhar(arvore, destino);
    } catch (...) {
        try {
            desfazer(destino, trabalho, plano);
        } catch (...) {
            // Left with its plan: the next run undoes it.
        }
        throw;
    }
    morrerSePedido("troca");
    removerTrabalho(trabalho);
    return true;
}

}  // namespace lumora::detail
