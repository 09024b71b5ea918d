// The readers of the stores after the first four, on real files: Riot Client settings, EA
// installer manifests and a .reg export read as the registry stores read it.
#include <QProcessEnvironment>

#include "comando.h"
#include "core/base/arquivo.h"
#include "core/stores/amazon.h"
#include "core/stores/battlenet.h"
#include "core/stores/comum.h"
#include "core/stores/ea.h"
#include "core/stores/itch.h"
#include "core/stores/registro.h"
#include "core/stores/riot.h"
#include "core/stores/rockstar.h"
#include "core/stores/ubisoft.h"
#include "json.h"

namespace {

using inspect::Json;

// Same contract as a plain read, but the bytes come back decoded by decodificarTexto. On failure
// the refusal code is stored in codigo and the optional is empty.
std::optional<QString> texto(const QString& arquivo, int& codigo) {
    const lumora::Leitura l = lumora::lerArquivo(arquivo);
    if (l.ok()) return lumora::decodificarTexto(l.bytes);
    codigo = inspect::recusar(arquivo + QStringLiteral(": ") + l.erro->descricao());
    return std::nullopt;
}

// Prints each installed game as title, store label, folder, optional executable and nascimento
// date, the same shape the lojas sweep uses.
Json jogos(const QList<lumora::JogoInstalado>& lista) {
    Json j = Json::lista();
    for (const auto& g : lista)
        j.mais(Json::objeto()
                   .com(QStringLiteral("titulo"), g.titulo)
                   .com(QStringLiteral("loja"), lumora::rotulo(g.loja))
                   .com(QStringLiteral("pasta"), g.pasta)
                   .com(QStringLiteral("executavel"), Json::opcional(g.executavel))
                   .com(QStringLiteral("nascimento"), Json::data(g.nascimento)));
    return j;
}

// PRODUCT defaults to the name of the file before its first dot, as the metadata folder has it.
int riotYaml(const QStringList& args) {
    // Takes the settings file, and optionally the product name as a second argument; none or three
    // or more is a usage error.
    if (args.isEmpty() || args.size() > 2) return inspect::usoErrado("riot-yaml");
    int codigo = 0;
    const auto t = texto(args[0], codigo);
    if (!t) return codigo;
    // Only '/' is treated as a separator: "meta/valorant.live.product_settings.yaml" gives
    // "valorant", but a backslash path keeps everything before its first dot, folders included.
    const QString produto =
        args.size() == 2 ? args[1] : args[0].section(u'/', -1).section(u'.', 0, 0);
    const auto valores = lumora::lerProductSettings(*t);
    Json v = Json::objeto();
    // Sorting the keys gives a stable order whatever container lerProductSettings returns.
    QStringList chaves = valores.keys();
    chaves.sort();
    for (const QString& k : chaves) v.com(k, valores.value(k));
    // The parsed values are printed even when itemDaRiot yields nothing; only titulo and pasta
    // become Json() then.
    const auto item = lumora::itemDaRiot(produto, valores);
    return inspect::imprimir(Json::objeto()
                                 .com(QStringLiteral("valores"), v)
                                 .com(QStringLiteral("titulo"), item ? Json(item->titulo) : Json())
                                 .com(QStringLiteral("pasta"), item ? Json(item->pasta) : Json()));
}

int riotInstalls(const QStringList& args) {
    if (args.size() != 1) return inspect::usoErrado("riot-installs");
    int codigo = 0;
    const auto t = texto(args[0], codigo);
    if (!t) return codigo;
    Json lista = Json::lista();
    // Prints each install path lerRiotClientInstalls finds, in the order it returns them, as plain
    // strings.
    for (const QString& p : lumora::lerRiotClientInstalls(*t)) lista.mais(p);
    return inspect::imprimir(lista);
}

int eaInstallerData(const QStringList& args) {
    if (args.size() != 1) return inspect::usoErrado("ea-installerdata");
    int codigo = 0;
    const auto t = texto(args[0], codigo);
    if (!t) return codigo;
    // The result goes through Json::opcional, so a manifest the reader gets nothing from still
    // prints and exits normally instead of refusing.
    return inspect::imprimir(Json::opcional(lumora::lerInstallerData(*t)));
}

// A .reg export (as `reg export HKLM\SOFTWARE\WOW6432Node` writes it) read by the three
// registry stores; only games whose folders exist on this system are listed.
int regLojas(const QStringList& args) {
    if (args.size() != 1) return inspect::usoErrado("reg-lojas");
    int codigo = 0;
    const auto t = texto(args[0], codigo);
    if (!t) return codigo;
    // The export is read once with prefixosDasLojas, and that one RegistroExportado feeds all
    // three readers below.
    const auto r = lumora::RegistroExportado::ler(*t, lumora::prefixosDasLojas());
    // Only jogosDaEa receives erros; the Ubisoft and Rockstar readers add nothing to this list.
    QStringList erros;
    Json saida = Json::objeto()
                     .com(QStringLiteral("EA app"), jogos(lumora::jogosDaEa(r, erros)))
                     .com(QStringLiteral("Ubisoft Connect"), jogos(lumora::jogosDaUbisoft(r)))
                     .com(QStringLiteral("Rockstar Games"), jogos(lumora::jogosDaRockstar(r)));
    Json linhas = Json::lista();
    for (const QString& e : erros) linhas.mais(e);
    return inspect::imprimir(saida.com(QStringLiteral("erros"), linhas));
}

int battlenetDb(const QStringList& args) {
    if (args.size() != 1) return inspect::usoErrado("battlenet-db");
    // Battle.net's product database is read as raw bytes; lerProductDb takes bytes, not decoded
    // text.
    const lumora::Leitura l = lumora::lerArquivo(args[0]);
    if (!l.ok()) return inspect::recusar(args[0] + QStringLiteral(": ") + l.erro->descricao());
    QString erro;
    Json lista = Json::lista();
    for (const auto& p : lumora::lerProductDb(l.bytes, &erro))
        lista.mais(Json::objeto()
                       .com(QStringLiteral("uid"), p.uid)
                       .com(QStringLiteral("codigo"), p.codigo)
                       .com(QStringLiteral("pasta"), p.pasta)
                       .com(QStringLiteral("instalado"), p.instalado)
                       .com(QStringLiteral("titulo"), lumora::tituloDaBattleNet(p)));
    // An empty erro prints as Json(); otherwise its text is printed next to whatever products came
    // back.
    return inspect::imprimir(
        Json::objeto()
            .com(QStringLiteral("produtos"), lista)
            .com(QStringLiteral("erro"), erro.isEmpty() ? Json() : Json(erro)));
}

// The rows a SQLite store reader takes from a database, before the disk is asked.
template <class F>
int banco(const char* nome, const QStringList& args, F&& itens) {
    // nome is used only for the usage message. itens is called once with the path and the shared
    // erros list, and must yield lumora::ItemDeLoja values.
    if (args.size() != 1) return inspect::usoErrado(nome);
    QStringList erros;
    Json lista = Json::lista();
    // Only title and folder are printed; the items' other fields stay out of this output.
    for (const lumora::ItemDeLoja& i : itens(args[0], erros))
        lista.mais(Json::objeto()
                       .com(QStringLiteral("titulo"), i.titulo)
                       .com(QStringLiteral("pasta"), i.pasta));
    Json linhas = Json::lista();
    for (const QString& e : erros) linhas.mais(e);
    return inspect::imprimir(
        Json::objeto().com(QStringLiteral("itens"), lista).com(QStringLiteral("erros"), linhas));
}

int amazonDb(const QStringList& args) {
    // Both SQLite commands reuse banco, each passing its own command name and its reader as a
    // function pointer.
    return banco("amazon-db", args, &lumora::itensDaAmazon);
}

int itchDb(const QStringList& args) {
    return banco("itch-db", args, &lumora::itensDoItch);
}

}  // namespace

// These registrations run during static initialisation, in the order they appear in this file.
LUMORA_COMANDO("battlenet-db", "ARQUIVO", battlenetDb);
LUMORA_COMANDO("amazon-db", "ARQUIVO", amazonDb);
LUMORA_COMANDO("itch-db", "ARQUIVO", itchDb);
LUMORA_COMANDO("riot-yaml", "ARQUIVO [PRODUTO]", riotYaml);
LUMORA_COMANDO("riot-installs", "ARQUIVO", riotInstalls);
LUMORA_COMANDO("ea-installerdata", "ARQUIVO", eaInstallerData);
LUMORA_COMANDO("reg-lojas", "ARQUIVO", regLojas);
