// What each store reader makes of one real file, and the four readers run as the sweep runs
// them.
#include <QProcessEnvironment>

#include <exception>

#include "comando.h"
#include "core/base/arquivo.h"
#include "core/base/falhas.h"
#include "core/steam/discovery.h"
#include "core/steam/windows_roots.h"
#include "core/stores/comum.h"
#include "core/stores/epic.h"
#include "core/stores/gog.h"
#include "core/stores/steam.h"
#include "core/stores/xbox.h"
// Stores after the first four.
#include "core/stores/amazon.h"
#include "core/stores/battlenet.h"
#include "core/stores/ea.h"
#include "core/stores/itch.h"
#include "core/stores/registro.h"
#include "core/stores/riot.h"
#include "core/stores/rockstar.h"
#include "core/stores/ubisoft.h"
#include "json.h"

namespace {

using inspect::Json;

// The file's bytes, or the worded failure already printed.
std::optional<QByteArray> ler(const QString& arquivo, int& codigo) {
    // On failure the refusal's exit code goes into codigo, so each caller only has to return
    // codigo when the optional comes back empty.
    const lumora::Leitura l = lumora::lerArquivo(arquivo);
    if (l.ok()) return l.bytes;
    codigo = inspect::recusar(arquivo + QStringLiteral(": ") + l.erro->descricao());
    return std::nullopt;
}

// The executable may be absent, so it goes through Json::opcional, while folder and title are
// always printed.
Json item(const lumora::ItemDeLoja& i) {
    return Json::objeto()
        .com(QStringLiteral("executavel"), Json::opcional(i.executavel))
        .com(QStringLiteral("pasta"), i.pasta)
        .com(QStringLiteral("titulo"), i.titulo);
}

// When lerItemDaEpic yields no item, the output is a bare Json() and the exit is still the normal
// one, not a refusal.
int epicItem(const QStringList& args) {
    if (args.size() != 1) return inspect::usoErrado("epic-item");
    int codigo = 0;
    const auto bytes = ler(args[0], codigo);
    if (!bytes) return codigo;
    const auto i = lumora::lerItemDaEpic(lumora::decodificarTexto(*bytes));
    return inspect::imprimir(i ? item(*i) : Json());
}

// Each item read from the GOG registry text becomes one list entry; a file with none prints an
// empty list.
int gogReg(const QStringList& args) {
    if (args.size() != 1) return inspect::usoErrado("gog-reg");
    int codigo = 0;
    const auto bytes = ler(args[0], codigo);
    if (!bytes) return codigo;
    Json lista = Json::lista();
    for (const auto& i : lumora::lerRegDoGog(lumora::decodificarTexto(*bytes))) lista.mais(item(i));
    return inspect::imprimir(lista);
}

int gamingroot(const QStringList& args) {
    if (args.size() != 1) return inspect::usoErrado("gamingroot");
    int codigo = 0;
    const auto bytes = ler(args[0], codigo);
    if (!bytes) return codigo;
    Json lista = Json::lista();
    // Unlike the other readers here, lerGamingRoot gets the raw bytes rather than decoded text,
    // and it yields plain name strings.
    for (const QString& nome : lumora::lerGamingRoot(*bytes)) lista.mais(nome);
    return inspect::imprimir(lista);
}

int xboxConfig(const QStringList& args) {
    if (args.size() != 1) return inspect::usoErrado("xbox-config");
    int codigo = 0;
    const auto bytes = ler(args[0], codigo);
    if (!bytes) return codigo;
    const auto c = lumora::lerMicrosoftGameConfig(lumora::decodificarTexto(*bytes));
    // Both fields go through Json::opcional, so a config that lacks one still prints an object
    // with both keys.
    return inspect::imprimir(Json::objeto()
                                 .com(QStringLiteral("executavel"), Json::opcional(c.executavel))
                                 .com(QStringLiteral("titulo"), Json::opcional(c.titulo)));
}

// Gives every store in the sweep the same shape: title, store label, folder, optional executable
// and the nascimento time through Json::data.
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

// DRIVES replace the system's drive roots for the Xbox reader.
int lojas(const QStringList& args) {
    // Notes and failures from every store end up here. Readers that take erros append to it
    // directly, and the wrapper below adds one line for each exception thrown.
    QStringList erros;
    Json saida = Json::objeto();
    // Runs one reader at once. If it throws, the exception is described, recorded under the
    // store's label, and that store's key prints as Json(), so the stores after it still run.
    const auto loja = [&](const QString& rotulo, auto&& ler) {
        try {
            saida.com(rotulo, jogos(ler()));
        } catch (...) {
            erros.append(rotulo + QStringLiteral(": ") +
                         lumora::descreverFalha(std::current_exception()));
            saida.com(rotulo, Json());
        }
    };
    loja(QStringLiteral("Steam"), [&] {
        const lumora::SteamInstall install = lumora::discoverSteam();
        // Without a Steam install the store is an empty list, and the discovery notes are added
        // only when an install was found.
        if (!install.found()) return QList<lumora::JogoInstalado>();
        erros.append(install.notes);
        return lumora::jogosDaSteam(install, erros);
    });
    loja(QStringLiteral("Epic"),
         [&] { return lumora::jogosDaEpic(QProcessEnvironment::systemEnvironment(), erros); });
    loja(QStringLiteral("GOG"), [] { return lumora::jogosDoGog(); });
    loja(QStringLiteral("Xbox"), [&] {
        // An empty argument list falls back to listarDiscos.
        return lumora::jogosDoXbox(args.isEmpty() ? lumora::listarDiscos() : args, erros);
    });
    // Stores after the first four; the registry ones share one export.
    loja(QStringLiteral("Riot Games"),
         [&] { return lumora::jogosDaRiot(QProcessEnvironment::systemEnvironment(), erros); });
    const auto registro = lumora::exportarRegistroDasLojas();
    const lumora::RegistroExportado nada;
    // If the export gives nothing, a default-constructed RegistroExportado is passed instead, so
    // the three registry readers still run.
    const lumora::RegistroExportado& r = registro ? *registro : nada;
    loja(QStringLiteral("EA app"), [&] { return lumora::jogosDaEa(r, erros); });
    loja(QStringLiteral("Ubisoft Connect"), [&] { return lumora::jogosDaUbisoft(r); });
    loja(QStringLiteral("Rockstar Games"), [&] { return lumora::jogosDaRockstar(r); });
    // One environment snapshot is shared by the last three readers, while the Epic and Riot
    // readers each take their own.
    const QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    loja(QStringLiteral("Battle.net"), [&] { return lumora::jogosDaBattleNet(ambiente, erros); });
    loja(QStringLiteral("Amazon Games"), [&] { return lumora::jogosDaAmazon(ambiente, erros); });
    loja(QStringLiteral("itch"), [&] { return lumora::jogosDoItch(ambiente, erros); });
    // The errors are added last, after every store has had its chance to append to them.
    Json linhas = Json::lista();
    for (const QString& e : erros) linhas.mais(e);
    saida.com(QStringLiteral("erros"), linhas);
    return inspect::imprimir(saida);
}

}  // namespace

// Each line registers a command during static initialisation through inspect::registrar. The first
// text is the name the user types, and the second is its usage.
LUMORA_COMANDO("epic-item", "ARQUIVO", epicItem);
LUMORA_COMANDO("gog-reg", "ARQUIVO", gogReg);
LUMORA_COMANDO("gamingroot", "ARQUIVO", gamingroot);
LUMORA_COMANDO("xbox-config", "ARQUIVO", xboxConfig);
LUMORA_COMANDO("lojas", "[DISCOS…]", lojas);
