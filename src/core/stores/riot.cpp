/*
 * Lists Riot games from two sources under ProgramData\Riot Games: the product_settings YAML files
 * in each Metadata product folder, read by a small top-level YAML reader, and the folder keys of
 * RiotClientInstalls.json. Metadata is read first, so its titles win over bare folder names. Every
 * candidate goes through one closure, which drops paths already kept (compared by chaveDoCaminho)
 * and folders that do not exist. The Riot Client itself is skipped in both sources.
 */
#include "core/stores/riot.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

#include "core/base/arquivo.h"
#include "core/stores/achado.h"

namespace lumora {

namespace {

// Allows ASCII letters and digits plus _ and -. A key with spaces, dots or other characters is not
// read.
bool chaveDeYaml(QStringView k) {
    if (k.isEmpty()) return false;
    return std::all_of(k.begin(), k.end(), [](QChar c) {
        return c == u'_' || c == u'-' || (c.unicode() < 128 && c.isLetterOrNumber());
    });
}

// A double-quoted YAML scalar starting after its quote; absent when it is not closed on the
// line.
std::optional<QString> aspasDuplas(QStringView v) {
    QString r;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        // Text after the closing quote is ignored. Example: C:\\Riot Games\\live" yields C:\Riot
        // Games\live.
        if (c == u'"') return r;
        if (c != u'\\') {
            r.append(c);
            continue;
        }
        if (++i >= v.size()) return std::nullopt;
        switch (v[i].unicode()) {
            case u'n':
                r.append(u'\n');
                break;
            case u't':
                r.append(u'\t');
                break;
            case u'u': {
                bool ok = false;
                const uint code = i + 4 < v.size() ? v.sliced(i + 1, 4).toUInt(&ok, 16) : 0;
                if (!ok) return std::nullopt;
                r.append(QChar(char16_t(code)));
                i += 4;
                break;
            }
            default:
                r.append(v[i]);  // \\ \" \/ and the rest stand for themselves
        }
    }
    return std::nullopt;
}

std::optional<QString> aspasSimples(QStringView v) {
    QString r;
    for (qsizetype i = 0; i < v.size(); ++i) {
        // Single quotes have no backslash escapes. A doubled quote stands for one, so 'it''s'
        // gives it's, and the first lone quote closes the scalar.
        if (v[i] != u'\'') {
            r.append(v[i]);
        } else if (i + 1 < v.size() && v[i + 1] == u'\'') {
            r.append(u'\'');
            ++i;
        } else {
            return r;
        }
    }
    return std::nullopt;
}

QString tituloDoProduto(const QString& produto) {
    static const QHash<QString, QString> nomes = {
        {QStringLiteral("league_of_legends"), QStringLiteral("League of Legends")},
        {QStringLiteral("valorant"), QStringLiteral("VALORANT")},
        {QStringLiteral("bacon"), QStringLiteral("Legends of Runeterra")},
    };
    // The lookup is on the lower-cased product id; an unknown id gives an empty title.
    return nomes.value(produto.toLower());
}

bool ehOCliente(const QString& produto) {
    return produto.compare(QLatin1String("riot_client"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString pastaDaRiot(const QProcessEnvironment& ambiente) {
    // A ProgramData variable that is set is used even when empty; only its absence falls back.
    const QString base = ambiente.contains(QStringLiteral("ProgramData"))
                             ? ambiente.value(QStringLiteral("ProgramData"))
                             : QStringLiteral("C:\\ProgramData");
    return (Caminho(base) / QStringLiteral("Riot Games")).texto();
}

QHash<QString, QString> lerProductSettings(const QString& texto) {
    QHash<QString, QString> valores;
    for (QStringView linha : QStringView(texto).split(u'\n')) {
        if (linha.endsWith(u'\r')) linha.chop(1);
        // Only top-level keys: an indented line belongs to a block.
        if (linha.isEmpty() || linha[0].isSpace() || linha[0] == u'#' || linha[0] == u'-') continue;
        // Everything before the first ": " is the key, so a key cannot hold that pair. A line with
        // no ": ", including a bare "key:" that opens a block, is skipped.
        const qsizetype doisPontos = linha.indexOf(QLatin1String(": "));
        const bool semValor = doisPontos < 0 && linha.endsWith(u':');
        if (doisPontos < 0 || semValor) continue;
        const QStringView chave = linha.first(doisPontos);
        if (!chaveDeYaml(chave)) continue;
        const QStringView v = linha.sliced(doisPontos + 2).trimmed();
        std::optional<QString> valor;
        if (v.startsWith(u'"')) {
            valor = aspasDuplas(v.sliced(1));
        } else if (v.startsWith(u'\'')) {
            valor = aspasSimples(v.sliced(1));
        } else if (!v.startsWith(u'{') && !v.startsWith(u'[') && !v.startsWith(u'|') &&
                   !v.startsWith(u'>')) {
            // Flow and block values ({, [, |, >) are skipped, and a plain value ends at " #".
            // Example: shortcut_name: Game.lnk # x gives Game.lnk.
            const qsizetype comentario = v.indexOf(QLatin1String(" #"));
            valor = (comentario < 0 ? v : v.first(comentario)).trimmed().toString();
        }
        // An unclosed quoted value is dropped, a repeated key keeps its last value, and an empty
        // plain value is stored as an empty string.
        if (valor) valores.insert(chave.toString(), *valor);
    }
    return valores;
}

std::optional<ItemDeLoja> itemDaRiot(const QString& produto,
                                     const QHash<QString, QString>& configuracao) {
    if (ehOCliente(produto)) return std::nullopt;
    const QString pasta = configuracao.value(QStringLiteral("product_install_full_path"));
    if (pasta.trimmed().isEmpty()) return std::nullopt;
    // Titles come from the known-product table, then from the shortcut name without .lnk, then
    // from the folder's last name. A blank install path, or no title at all, gives absent.
    QString titulo = tituloDoProduto(produto);
    if (titulo.isEmpty()) {
        QString atalho = configuracao.value(QStringLiteral("shortcut_name")).trimmed();
        if (atalho.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive)) atalho.chop(4);
        titulo = atalho.trimmed();
    }
    if (titulo.isEmpty()) titulo = ultimoNome(pasta);
    if (titulo.isEmpty()) return std::nullopt;
    return ItemDeLoja{std::nullopt, pasta, titulo};
}

QStringList lerRiotClientInstalls(const QString& texto) {
    const QStringView t =
        texto.startsWith(QChar(0xFEFF)) ? QStringView(texto).sliced(1) : QStringView(texto);
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(t.toUtf8(), &erro);
    // A leading byte-order mark has been removed. Text that is not a JSON object gives no folders,
    // as does an associated_client that is not an object; otherwise that object's keys are the
    // folders.
    if (erro.error != QJsonParseError::NoError || !doc.isObject()) return {};
    const QJsonValue associados = doc.object().value(QLatin1String("associated_client"));
    QStringList pastas;
    if (!associados.isObject()) return pastas;
    const QJsonObject o = associados.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!it.key().trimmed().isEmpty()) pastas.append(it.key());
    return pastas;
}

QList<JogoInstalado> jogosDaRiot(const QProcessEnvironment& ambiente, QStringList& erros) {
    QList<JogoInstalado> jogos;
    QSet<QString> vistos;
    const auto achar = [&](const ItemDeLoja& item) {
        const QString chave = chaveDoCaminho(item.pasta);
        // A path is recorded as seen only after it yields a game.
        if (vistos.contains(chave)) return;
        if (auto jogo = jogoSeExiste(item, Loja::riot)) {
            vistos.insert(chave);
            jogos.append(std::move(*jogo));
        }
    };
    const auto ler = [&](const QString& arquivo) -> std::optional<QString> {
        // Product settings and the list of installs are a few KB.
        constexpr std::int64_t maior = 16 << 20;
        const Leitura l = lerArquivo(arquivo, maior);
        if (l.ok()) return decodificarTexto(l.bytes);
        erros.append(notaDeLeitura(arquivo, *l.erro));
        return std::nullopt;
    };

    const QString raiz = pastaDaRiot(ambiente);
    const QString metadados = (Caminho(raiz) / QStringLiteral("Metadata")).texto();
    if (ePasta(metadados)) {
        Listagem produtos = listar(metadados);
        if (produtos.erro) {
            erros.append(metadados + QStringLiteral(": ") + produtos.erro->descricao());
            // The entries are cleared so that the listing failure only skips Metadata;
            // RiotClientInstalls.json is still read.
            produtos.entradas.clear();
        }
        // By name, so the order is the same on every file system.
        std::sort(produtos.entradas.begin(), produtos.entradas.end(),
                  [](const auto& a, const auto& b) { return a.nome < b.nome; });
        for (const EntradaDePasta& p : produtos.entradas) {
            if (!p.pasta()) continue;
            // The product id is the folder name up to its first dot, so x.live gives x.
            const QString produto = p.nome.section(u'.', 0, 0);
            if (ehOCliente(produto)) continue;
            const Listagem arquivos = listar(p.caminho);
            if (arquivos.erro) {
                erros.append(p.caminho.texto() + QStringLiteral(": ") + arquivos.erro->descricao());
                continue;
            }
            for (const EntradaDePasta& a : arquivos.entradas) {
                if (!a.arquivo() ||
                    !a.nome.endsWith(QLatin1String(".product_settings.yaml"), Qt::CaseInsensitive))
                    continue;
                const auto texto = ler(a.caminho.texto());
                if (!texto) continue;
                if (auto item = itemDaRiot(produto, lerProductSettings(*texto))) achar(*item);
            }
        }
    }

    const QString instalacoes = (Caminho(raiz) / QStringLiteral("RiotClientInstalls.json")).texto();
    if (eArquivo(instalacoes)) {
        if (const auto texto = ler(instalacoes)) {
            for (const QString& pasta : lerRiotClientInstalls(*texto)) {
                const QString nome = ultimoNome(pasta);
                // The folder's last name is the title. The Riot Client's own folder is skipped,
                // and achar drops a folder that Metadata already gave.
                if (nome.isEmpty() ||
                    nome.compare(QLatin1String("Riot Client"), Qt::CaseInsensitive) == 0)
                    continue;
                achar({std::nullopt, pasta, nome});
            }
        }
    }
    // The order is discovery order: Metadata products by folder name, then the JSON's folders.
    return jogos;
}

}  // namespace lumora
