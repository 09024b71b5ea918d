#include "core/stores/xbox.h"

#include <utility>

#include "core/base/arquivo.h"
#include "core/steam/discovery.h"
#include "core/stores/comum.h"

namespace lumora {

QStringList lerGamingRoot(QByteArrayView bytes) {
    QStringList nomes;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    if (n < 10 || b[0] != 'R' || b[1] != 'G' || b[2] != 'B' || b[3] != 'X') return nomes;
    const quint32 conta =
        quint32(b[4]) | quint32(b[5]) << 8 | quint32(b[6]) << 16 | quint32(b[7]) << 24;
    QString atual;
    for (qsizetype i = 8; i + 1 < n; i += 2) {
        const char16_t unidade = char16_t(b[i] | b[i + 1] << 8);
        if (unidade != 0) {
            atual.append(QChar(unidade));
            continue;
        }
        if (!atual.isEmpty()) nomes.append(std::exchange(atual, QString()));
        if (conta != 0 && quint32(nomes.size()) >= conta) return nomes;
    }
    if (!atual.isEmpty()) nomes.append(atual);
    return nomes;
}

namespace {

// A .GamingRoot names a folder or two (under 1 KB); a game's config is tens of KB.
constexpr std::int64_t maiorGamingRoot = 64 << 10;
constexpr std::int64_t maiorConfig = 4 << 20;

QString desescaparXml(QString s) {
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// `ATTR="VALUE"`, VALUE being one or more characters other than a double quote: the first
// place where the whole pattern fits.
std::optional<QString> atributo(const QString& texto, QLatin1String nome) {
    qsizetype de = 0;
    for (qsizetype i; (i = texto.indexOf(nome, de)) >= 0; de = i + 1) {
        const qsizetype inicio = i + nome.size();
        const qsizetype fim = texto.indexOf(u'"', inicio);
        if (fim < 0) return std::nullopt;  // no later start can close either
        if (fim > inicio) return texto.sliced(inicio, fim - inicio);
    }
    return std::nullopt;
}

bool espaco(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f' || u == u'\v';
}

bool letraDePalavra(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_';
}

// `<Executable\b[^>]*\sName="([^"]+)"`: at the first "<Executable" where it fits, the last
// `\sName="…"` before that element's first ">", as a greedy `[^>]*` backtracks. Each region up
// to a ">" is searched once and only within itself, so the time is linear in the text.
std::optional<QString> executavel(const QString& texto) {
    static const QLatin1String abre("<Executable");
    static const QLatin1String nome("Name=\"");
    qsizetype fimFalho = -2;  // the ">" of a region already seen to hold no match
    for (qsizetype s = texto.indexOf(abre); s >= 0; s = texto.indexOf(abre, s + 1)) {
        const qsizetype corpo = s + abre.size();
        if (corpo < texto.size() && letraDePalavra(texto.at(corpo))) continue;
        // A later start in a region already searched only sees fewer candidates ("<Executable"
        // holds no ">", so it ends at the same one).
        if (s < fimFalho) continue;
        qsizetype fim = texto.indexOf(u'>', corpo);
        if (fim < 0) fim = texto.size();
        fimFalho = fim;
        // The value may run past the region's ">", up to the next quote. A candidate's
        // value ends at the first quote after it, which for all but the last candidate lies
        // inside the region; only the last one's search may run further, once.
        const QStringView regiao = QStringView(texto).sliced(corpo, fim - corpo);
        std::optional<qsizetype> melhor;  // start of the last non-empty value in the region
        for (qsizetype i = regiao.indexOf(nome); i >= 0; i = regiao.indexOf(nome, i + 1)) {
            const qsizetype n = corpo + i;
            if (!espaco(texto.at(n - 1))) continue;
            const qsizetype inicio = n + nome.size();
            if (inicio < texto.size() && texto.at(inicio) != u'"') melhor = inicio;
        }
        if (!melhor) continue;
        const qsizetype aspas = texto.indexOf(u'"', *melhor);
        if (aspas > *melhor) return texto.sliced(*melhor, aspas - *melhor);
        // No quote closes the last value: an earlier candidate's value would end at that
        // value's own opening quote.
        std::optional<qsizetype> anterior;
        for (qsizetype i = regiao.indexOf(nome); i >= 0; i = regiao.indexOf(nome, i + 1)) {
            const qsizetype n = corpo + i;
            const qsizetype inicio = n + nome.size();
            if (inicio >= *melhor) break;
            if (espaco(texto.at(n - 1)) && texto.at(inicio) != u'"') anterior = inicio;
        }
        if (anterior) {
            const qsizetype q = texto.indexOf(u'"', *anterior);
            return texto.sliced(*anterior, q - *anterior);
        }
        return std::nullopt;  // no quote anywhere after: no later start can match either
    }
    return std::nullopt;
}

// A path from store data that stays below the folder it is joined to: no "." or ".."
// component and no drive ("C:") or stream (":") in any component.
bool ficaDentro(const QString& relativo) {
    for (const QStringView parte : QStringView(relativo).tokenize(u'\\')) {
        for (const QStringView p : parte.tokenize(u'/')) {
            if (p == u"." || p == u".." || p.contains(u':')) return false;
        }
    }
    return true;
}

QString dentroDe(const QString& base, const QString& relativo) {
    QString r = base;
    QString parte;
    for (const QChar c : relativo) {
        if (c == u'\\' || c == u'/') {
            if (!parte.isEmpty()) r = (Caminho(r) / std::exchange(parte, QString())).texto();
        } else {
            parte.append(c);
        }
    }
    if (!parte.isEmpty()) r = (Caminho(r) / parte).texto();
    return r;
}

}  // namespace

ConfigDoXbox lerMicrosoftGameConfig(const QString& texto) {
    ConfigDoXbox c;
    c.executavel = executavel(texto);
    if (auto t = atributo(texto, QLatin1String("DefaultDisplayName=\""))) {
        QString titulo = desescaparXml(*t);
        if (!titulo.startsWith(QLatin1String("ms-resource:"))) c.titulo = titulo;
    }
    return c;
}

QList<JogoInstalado> jogosDoXbox(const QStringList& discos, QStringList& erros) {
    QList<JogoInstalado> jogos;
    for (const QString& disco : discos) {
        const QString arquivoDaRaiz = (Caminho(disco) / QStringLiteral(".GamingRoot")).texto();
        const Leitura raiz = lerArquivo(arquivoDaRaiz, maiorGamingRoot);
        if (!raiz.ok()) {
            // An empty card reader is a drive without games, not a problem to tell.
            if (raiz.erro->causa != Causa::NaoEncontrado && !detail::dispositivoAusente(*raiz.erro))
                erros.append(notaDeLeitura(arquivoDaRaiz, *raiz.erro));
            continue;
        }
        for (const QString& nome : lerGamingRoot(raiz.bytes)) {
            if (!ficaDentro(nome)) {
                erros.append(arquivoDaRaiz + QStringLiteral(": pasta fora do disco recusada: ") +
                             nome);
                continue;
            }
            const QString l = dentroDe(disco, nome);
            Listagem lista;
            try {
                if (!ePasta(l)) continue;
                lista = listar(l);
            } catch (const FalhaDoSistema& x) {
                lista.erro = x.erro();
            }
            if (lista.erro) {
                erros.append(l + QStringLiteral(": ") + lista.erro->descricao());
                continue;
            }
            for (const EntradaDePasta& e : lista.entradas) {
                if (!e.pasta()) continue;
                const QString conteudo = (e.caminho / QStringLiteral("Content")).texto();
                const QString arquivo =
                    (Caminho(conteudo) / QStringLiteral("MicrosoftGame.config")).texto();
                Leitura leitura;
                try {
                    if (!eArquivo(arquivo)) continue;
                    leitura = lerArquivo(arquivo, maiorConfig);
                } catch (const FalhaDoSistema& x) {
                    leitura.erro = x.erro();
                }
                if (!leitura.ok()) {
                    erros.append(notaDeLeitura(arquivo, *leitura.erro));
                    continue;
                }
                const ConfigDoXbox config = lerMicrosoftGameConfig(decodificarTexto(leitura.bytes));
                std::optional<QString> exe;
                if (config.executavel && !ficaDentro(*config.executavel)) {
                    erros.append(arquivo +
                                 QStringLiteral(": executável fora da pasta do jogo recusado: ") +
                                 *config.executavel);
                } else if (config.executavel) {
                    const QString candidato = dentroDe(conteudo, *config.executavel);
                    try {
                        if (eArquivo(candidato)) exe = candidato;
                    } catch (const FalhaDoSistema& x) {
                        erros.append(x.texto());
                    }
                }
                jogos.append({config.titulo.value_or(e.nome), Loja::xbox, conteudo, exe,
                              nascimento(conteudo)});
            }
        }
    }
    return jogos;
}

}  // namespace lumora
