#include "core/stores/xbox.h"

#include "core/stores/arquivos_io.h"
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
// `\sName="…"` before that element's first ">", as a greedy `[^>]*` backtracks.
std::optional<QString> executavel(const QString& texto) {
    static const QLatin1String abre("<Executable");
    static const QLatin1String nome("Name=\"");
    qsizetype fimFalho = -2;  // the ">" of a region already seen to hold no match
    for (qsizetype s = texto.indexOf(abre); s >= 0; s = texto.indexOf(abre, s + 1)) {
        const qsizetype corpo = s + abre.size();
        if (corpo < texto.size() && letraDePalavra(texto.at(corpo))) continue;
        qsizetype fim = texto.indexOf(u'>', corpo);
        if (fim < 0) fim = texto.size();
        // A later start in the same region only sees fewer candidates.
        if (fim == fimFalho) continue;
        for (qsizetype n = texto.lastIndexOf(nome, fim - 1); n > corpo;
             n = texto.lastIndexOf(nome, n - 1)) {
            if (n + nome.size() > fim || !espaco(texto.at(n - 1))) continue;
            const qsizetype inicio = n + nome.size();
            const qsizetype aspas = texto.indexOf(u'"', inicio);
            if (aspas > inicio) return texto.sliced(inicio, aspas - inicio);
        }
        fimFalho = fim;
    }
    return std::nullopt;
}

QString dentroDe(const QString& base, const QString& relativo) {
    QString r = base;
    QString parte;
    for (const QChar c : relativo) {
        if (c == u'\\' || c == u'/') {
            if (!parte.isEmpty()) r = lojas::juntar(r, std::exchange(parte, QString()));
        } else {
            parte.append(c);
        }
    }
    if (!parte.isEmpty()) r = lojas::juntar(r, parte);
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
        const Leitura raiz = lerArquivo(lojas::juntar(disco, QStringLiteral(".GamingRoot")));
        if (!raiz.ok()) continue;
        for (const QString& nome : lerGamingRoot(raiz.bytes)) {
            const QString l = lojas::juntar(disco, nome);
            lojas::Listagem lista;
            try {
                if (!lojas::ePasta(l)) continue;
                lista = lojas::listar(l);
            } catch (const lojas::FalhaDoSistema& x) {
                lista.erro = x.erro();
            }
            if (lista.erro) {
                erros.append(l + QStringLiteral(": ") + lista.erro->descricao());
                continue;
            }
            for (const lojas::Entrada& e : lista.entradas) {
                if (!e.pasta) continue;
                const QString conteudo = lojas::juntar(e.caminho, QStringLiteral("Content"));
                const QString arquivo =
                    lojas::juntar(conteudo, QStringLiteral("MicrosoftGame.config"));
                Leitura leitura;
                try {
                    if (!lojas::eArquivo(arquivo)) continue;
                    leitura = lerArquivo(arquivo);
                } catch (const lojas::FalhaDoSistema& x) {
                    leitura.erro = x.erro();
                }
                if (!leitura.ok()) {
                    erros.append(arquivo + QStringLiteral(": ") + leitura.erro->descricao());
                    continue;
                }
                const ConfigDoXbox config = lerMicrosoftGameConfig(decodificarTexto(leitura.bytes));
                std::optional<QString> exe;
                if (config.executavel) {
                    const QString candidato = dentroDe(conteudo, *config.executavel);
                    if (lojas::eArquivo(candidato)) exe = candidato;
                }
                jogos.append({config.titulo.value_or(e.nome), Loja::xbox, conteudo, exe,
                              nascimento(conteudo)});
            }
        }
    }
    return jogos;
}

}  // namespace lumora
