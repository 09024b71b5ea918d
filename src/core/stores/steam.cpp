#include "core/stores/steam.h"

#include <QRegularExpression>

#include "core/steam/arquivos.h"
#include "core/steam/vdf.h"
#include "core/stores/arquivos_io.h"
#include "core/stores/comum.h"

namespace lumora {

bool ehFerramentaDaSteam(const QString& appid, const QString& nome) {
    static const QStringList excluidos{QStringLiteral("228980"), QStringLiteral("1070560"),
                                       QStringLiteral("1391110"), QStringLiteral("1493710"),
                                       QStringLiteral("4183110")};
    static const QRegularExpression ferramentaPorNome(
        QStringLiteral("^(proton( |$)|steam linux runtime|steamworks common "
                       "redistributables|steamvr)"),
        QRegularExpression::CaseInsensitiveOption);
    return excluidos.contains(appid) || ferramentaPorNome.match(nome.trimmed()).hasMatch();
}

namespace {

std::optional<JogoInstalado> lerManifesto(const QString& steamapps, const QString& manifesto) {
    // A manifest is a few KB.
    constexpr std::int64_t maior = 16 << 20;
    const Leitura leitura = lerArquivo(manifesto, maior);
    if (!leitura.ok()) throw lojas::FalhaDoSistema(manifesto, *leitura.erro);
    const VdfBlock raiz = parseVdf(steamfs::decodificarUtf8(leitura.bytes));
    const VdfBlock* app = raiz.block({u"AppState"});
    if (!app) return std::nullopt;
    const auto appid = app->str(u"appid");
    const auto nome = app->str(u"name");
    const auto pasta = app->str(u"installdir");
    if (!appid || !nome || !pasta || pasta->isEmpty()) return std::nullopt;
    if (ehFerramentaDaSteam(*appid, *nome)) return std::nullopt;
    const QString p = lojas::juntar(lojas::juntar(steamapps, QStringLiteral("common")), *pasta);
    if (!lojas::ePasta(p)) return std::nullopt;
    return JogoInstalado{*nome, Loja::steam, p, std::nullopt, nascimento(p)};
}

}  // namespace

QList<JogoInstalado> jogosDaSteam(const SteamInstall& install, QStringList& erros) {
    QList<JogoInstalado> jogos;
    for (const QString& biblioteca : install.libraries) {
        const QString s = lojas::juntar(biblioteca, QStringLiteral("steamapps"));
        const lojas::Listagem lista = lojas::listar(s);
        if (lista.erro) {
            erros.append(notaDeLeitura(s, *lista.erro));
            continue;
        }
        for (const lojas::Entrada& e : lista.entradas) {
            if (!e.arquivo || !e.nome.startsWith(QLatin1String("appmanifest_")) ||
                !e.nome.endsWith(QLatin1String(".acf")))
                continue;
            try {
                if (auto jogo = lerManifesto(s, e.caminho)) jogos.append(std::move(*jogo));
            } catch (const VdfException& x) {
                erros.append(e.caminho + QStringLiteral(": ") + x.text());
            } catch (const steamfs::FalhaDeLeitura& x) {
                erros.append(e.caminho + QStringLiteral(": ") + x.texto());
            } catch (const lojas::FalhaDoSistema& x) {
                erros.append(x.texto());
            }
        }
    }
    return jogos;
}

}  // namespace lumora
