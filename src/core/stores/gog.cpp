/*
 * Lists GOG games: exportarViaReg dumps the client's registry key to text with the reg tool,
 * lerRegDoGog groups that .reg text into items, and jogosDoExportDoGog keeps the items whose
 * folder exists. fimDeAspas and desescapar hold the .reg quoting rules that RegistroExportado::ler
 * also relies on.
 */
#include "core/stores/gog.h"

#include <QHash>

#include <vector>

#include "core/base/arquivo.h"
#include "core/base/falhas.h"
#include "core/base/ferramentas.h"

namespace lumora {

QString chaveDoGog() {
    return QStringLiteral("HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games");
}

std::optional<QString> exportarViaReg(const QString& chave) {
    const PastaTemporaria pasta(QStringLiteral("lumora_reg"));
    if (!pasta.ok()) return std::nullopt;
    const QString arquivo = (pasta.caminho() / QStringLiteral("chave.reg")).texto();
    // A reg that never answers would hold the scan's first phase: it gets 10 s, and then the
    // store is told as not read.
    const ResultadoDoProcesso r =
        rodarProcesso(caminhoDaFerramenta(QStringLiteral("reg")),
                      {QStringLiteral("export"), chave, arquivo, QStringLiteral("/y")}, 10000);
    if (r.esgotado) throw Erro(r.falha);
    // Only a process that started and exited with code 0 counts. The file it wrote is then read
    // and decoded as text, and a read failure is absent as well.
    if (!r.iniciou || r.codigo != 0) return std::nullopt;
    const Leitura leitura = lerArquivo(arquivo);
    if (!leitura.ok()) return std::nullopt;
    return decodificarTexto(leitura.bytes);
}

namespace detail {

// A quoted run starting at `i` (on the opening quote), where a backslash escapes the next
// character; gives the index just past the closing quote, or -1.
qsizetype fimDeAspas(QStringView linha, qsizetype i) {
    // Example: for "a\"b" starting at 0, the escaped quote at 3 is skipped and the closing quote
    // at 5 gives 6. A trailing backslash or an unclosed run gives -1.
    if (i >= linha.size() || linha[i] != u'"') return -1;
    for (++i; i < linha.size(); ++i) {
        if (linha[i] == u'\\') {
            if (++i >= linha.size()) return -1;
        } else if (linha[i] == u'"') {
            return i + 1;
        }
    }
    return -1;
}

QString desescapar(QStringView s) {
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) ++i;
        r.append(s[i]);
    }
    return r;
}

}  // namespace detail

namespace {

// "NAME"="VALUE" filling the whole line, both still escaped.
bool valorDeTexto(QStringView linha, QStringView& nome, QStringView& valor) {
    const qsizetype fimNome = detail::fimDeAspas(linha, 0);
    // Only string values pass: in "x"=dword:00000001 the value does not open with a quote, so
    // fimDeAspas gives -1. Example: "a"="b" has fimNome 3 and fimValor 7, so both slices below are
    // one character long.
    if (fimNome < 0 || fimNome >= linha.size() || linha[fimNome] != u'=') return false;
    const qsizetype fimValor = detail::fimDeAspas(linha, fimNome + 1);
    if (fimValor != linha.size()) return false;
    nome = linha.sliced(1, fimNome - 2);
    valor = linha.sliced(fimNome + 2, fimValor - fimNome - 3);
    return true;
}

// One registry key, named by the last component of its path, with its string values keyed by
// lower-cased name.
struct Secao {
    QString nome;
    QHash<QString, QString> valores;
};

}  // namespace

QList<ItemDeLoja> lerRegDoGog(const QString& texto) {
    std::vector<Secao> secoes;
    QHash<QString, qsizetype> porNome;
    Secao* atual = nullptr;
    for (QStringView linha : QStringView(texto).split(u'\n')) {
        if (linha.endsWith(u'\r')) linha.chop(1);
        linha = linha.trimmed();
        if (linha.startsWith(u'[') && linha.endsWith(u']') && linha.size() >= 2) {
            const QStringView dentro = linha.sliced(1, linha.size() - 2);
            // A section is named by the last path component only, so two keys ending in the same
            // component share one section. lastIndexOf gives -1 when there is no backslash, so
            // then the whole text is kept.
            const QString nome = dentro.sliced(dentro.lastIndexOf(u'\\') + 1).toString();
            auto it = porNome.constFind(nome);
            if (it == porNome.cend()) {
                it = porNome.insert(nome, qsizetype(secoes.size()));
                secoes.push_back({nome, {}});
            }
            // Taken after push_back, which may move the vector's elements.
            atual = &secoes[size_t(*it)];
            continue;
        }
        QStringView nome, valor;
        // Value lines before the first header are dropped, and a repeated value name replaces the
        // earlier one.
        if (atual && valorDeTexto(linha, nome, valor))
            atual->valores.insert(detail::desescapar(nome).toLower(), detail::desescapar(valor));
    }

    QList<ItemDeLoja> itens;
    for (const Secao& s : secoes) {
        const QString titulo = s.valores.value(QStringLiteral("gamename"));
        const QString pasta = s.valores.value(QStringLiteral("path"));
        if (titulo.isEmpty() || pasta.isEmpty()) continue;
        const QString dono = s.valores.value(QStringLiteral("dependson")).trimmed();
        // An entry whose dependson names a key of this export that has a gamename is an add-on and
        // is skipped. An owner absent from the export, or one without a name, leaves the entry as
        // a game.
        if (!dono.isEmpty()) {
            const auto it = porNome.constFind(dono);
            if (it != porNome.cend() &&
                secoes[size_t(*it)].valores.contains(QStringLiteral("gamename")))
                continue;
        }
        const QString exe = s.valores.value(QStringLiteral("exe"));
        // The exe value is used as written, without joining it to the path.
        itens.append({exe.isEmpty() ? std::nullopt : std::optional<QString>(exe), pasta, titulo});
    }
    return itens;
}

namespace detail {

QList<JogoInstalado> jogosDoExportDoGog(const QString& texto) {
    QList<JogoInstalado> jogos;
    for (const ItemDeLoja& item : lerRegDoGog(texto)) {
        if (!ePasta(item.pasta)) continue;
        std::optional<QString> executavel;
        // An executable is kept only when that file exists.
        if (item.executavel && eArquivo(*item.executavel)) executavel = item.executavel;
        jogos.append({item.titulo, Loja::gog, item.pasta, executavel, nascimento(item.pasta)});
    }
    return jogos;
}

}  // namespace detail

QList<JogoInstalado> jogosDoGog() {
    const auto texto = exportarViaReg(chaveDoGog());
    // A failed export yields no games and no error line.
    if (!texto) return {};
    return detail::jogosDoExportDoGog(*texto);
}

}  // namespace lumora
