// The sweep of all stores: each store guarded on its own, discovery's notes only with Steam,
// games added by hand left out when a store covers them, one place listed once.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <filesystem>
#include "core/base/falhas.h"

#include "core/base/ferramentas.h"
#include "core/games/instalados.h"
#include "core/scan/fonte_io.h"
#include "core/steam/discovery.h"

using namespace lumora;

namespace {

// The same fixed date and missing executable as in the scan tests, so the sweep decides any
// executable itself.
JogoInstalado jogo(const QString& titulo, Loja loja, const QString& pasta) {
    return JogoInstalado{titulo, loja, pasta, std::nullopt,
                         QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)};
}

// A game folder with an executable, as a player would point at it.
QString pastaDeJogo(const QString& base, const QString& nome) {
    // The executable is named after its folder, for example Celeste/Celeste.exe.
    const QString pasta = base + u'/' + nome;
    QDir().mkpath(pasta);
    QFile exe(pasta + u'/' + nome + QStringLiteral(".exe"));
    exe.open(QIODevice::WriteOnly);
    // 4096 bytes, all zero except a minimal PE header: the MZ signature, at 0x3C the offset 0x80,
    // and at that offset the PE signature followed by the machine field. lojasNovas relies on the
    // executable search finding a file like this.
    QByteArray pe(4096, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    pe[0x3C] = char(0x80);
    pe.replace(0x80, 6, QByteArray("PE\0\0\x64\x86", 6));
    exe.write(pe);
    return pasta;
}

// The first four stores read nothing, and the hand-added list is the given path or none; the later
// stores are left as the struct sets them.
detail::LeitoresDasLojas vazios(const std::optional<QString>& lista) {
    detail::LeitoresDasLojas l;
    l.steam = [](const SteamInstall&, QStringList&) { return QList<JogoInstalado>(); };
    l.epic = [](QStringList&) { return QList<JogoInstalado>(); };
    l.gog = [] { return QList<JogoInstalado>(); };
    l.xbox = [](QStringList&) { return QList<JogoInstalado>(); };
    l.arquivoDeAdicionados = [lista] { return lista; };
    return l;
}

}  // namespace

class TstVarredura : public QObject {
    Q_OBJECT
private slots:
    void pcSemNada() {
        // An empty install and empty readers give no games, no errors and no listed paths.
        const VarreduraDeJogos v = detail::varrerJogosInstalados({}, vazios(std::nullopt));
        QVERIFY(v.jogos.isEmpty());
        QVERIFY(v.erros.isEmpty());
        QVERIFY(v.apontados.isEmpty());
    }

    // The stores after the first four: read in order after Xbox, each guarded with its own
    // label, and a game without an executable gets the one the search finds in its folder.
    void lojasNovas() {
        QTemporaryDir tmp;
        const QString lol = pastaDeJogo(tmp.path(), QStringLiteral("LeagueClient"));
        detail::LeitoresDasLojas l = vazios(std::nullopt);
        // The Riot game has no executable, so the sweep fills it in with the LeagueClient.exe
        // found in its folder.
        l.riot = [&](QStringList&) {
            return QList<JogoInstalado>{jogo(QStringLiteral("League of Legends"), Loja::riot, lol)};
        };
        // The line appended before the throw is kept, and the throw adds "EA app: falhou" after
        // it; the store's games are lost.
        l.ea = [](QStringList& erros) -> QList<JogoInstalado> {
            erros.append(QStringLiteral("manifesto ilegível"));
            throw Erro(QStringLiteral("falhou"));
        };
        // The Ubisoft game's folder does not exist and it is still counted, giving two games: Riot
        // and Ubisoft.
        l.ubisoft = [] {
            return QList<JogoInstalado>{
                jogo(QStringLiteral("R6"), Loja::ubisoft, QStringLiteral("C:\\Ubi\\R6"))};
        };
        const VarreduraDeJogos v = detail::varrerJogosInstalados({}, l);
        QCOMPARE(v.erros, (QStringList{QStringLiteral("manifesto ilegível"),
                                       QStringLiteral("EA app: falhou")}));
        QCOMPARE(v.jogos.size(), 2);
        const auto riot = std::find_if(v.jogos.begin(), v.jogos.end(),
                                       [](const auto& j) { return j.loja == Loja::riot; });
        QVERIFY(riot != v.jogos.end());
        QCOMPARE(riot->executavel,
                 std::optional<QString>(lol + QStringLiteral("/LeagueClient.exe")));
    }

    // A store that fails gives one line and none of its games; the others are still read.
    void lojaQueFalha() {
        // A root makes Steam count as found, so its reader runs and discovery's note leads the
        // errors.
        SteamInstall install;
        install.roots = {QStringLiteral("C:\\Steam")};
        install.notes = {QStringLiteral("biblioteca ausente: E:\\Jogos")};
        detail::LeitoresDasLojas l = vazios(std::nullopt);
        // Steam's reader reports a line yet returns a game, and both are kept.
        l.steam = [](const SteamInstall&, QStringList& erros) {
            erros.append(QStringLiteral("manifesto ruim"));
            return QList<JogoInstalado>{jogo(QStringLiteral("Hades"), Loja::steam,
                                             QStringLiteral("C:\\Steam\\common\\Hades"))};
        };
        // The line written before the throw survives; the permission_denied filesystem_error
        // becomes "Epic: acesso negado", and no Epic games are kept.
        l.epic = [](QStringList& erros) -> QList<JogoInstalado> {
            erros.append(QStringLiteral("linha da epic antes da falha"));
            throw std::filesystem::filesystem_error(
                "status", std::make_error_code(std::errc::permission_denied));
        };
        l.gog = [] {
            return QList<JogoInstalado>{
                jogo(QStringLiteral("Witcher"), Loja::gog, QStringLiteral("D:\\GOG\\Witcher"))};
        };
        // An Erro keeps its own message under the store's label.
        l.xbox = [](QStringList&) -> QList<JogoInstalado> {
            throw Erro(QStringLiteral("xbox quebrou"));
        };
        const VarreduraDeJogos v = detail::varrerJogosInstalados(install, l);
        // Hades and Witcher remain; after discovery's note, the errors follow the reading order
        // Steam, Epic, GOG, Xbox.
        QCOMPARE(v.jogos.size(), 2);
        QCOMPARE(v.erros, (QStringList{QStringLiteral("biblioteca ausente: E:\\Jogos"),
                                       QStringLiteral("manifesto ruim"),
                                       QStringLiteral("linha da epic antes da falha"),
                                       QStringLiteral("Epic: acesso negado"),
                                       QStringLiteral("Xbox: xbox quebrou")}));
    }

    // Without a Steam root, discovery's notes are the scan's to explain, not the sweep's.
    void notasSoComSteam() {
        // Notes but no root: the Steam reader is never called, and the note is not copied into the
        // errors.
        SteamInstall install;
        install.notes = {QStringLiteral("procurei e não achei")};
        bool leuSteam = false;
        detail::LeitoresDasLojas l = vazios(std::nullopt);
        l.steam = [&leuSteam](const SteamInstall&, QStringList&) {
            leuSteam = true;
            return QList<JogoInstalado>();
        };
        const VarreduraDeJogos v = detail::varrerJogosInstalados(install, l);
        QVERIFY(v.erros.isEmpty());
        QVERIFY(!leuSteam);
    }

    void adicionados() {
        QTemporaryDir dir;
        // A folder inside the Steam game's folder, so the Steam game already covers it.
        const QString dentroDaSteam =
            pastaDeJogo(dir.path() + QStringLiteral("/Steam/common/Hades"), QStringLiteral("Mods"));
        const QString avulso =
            pastaDeJogo(dir.path() + QStringLiteral("/Jogos"), QStringLiteral("Celeste"));
        const QString lista = dir.filePath(QStringLiteral("jogos-adicionados.txt"));
        QFile f(lista);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Four lines: the folder inside Hades, Celeste twice and a path that does not exist.
        f.write((dentroDaSteam + "\n" + avulso + "\n" + avulso + "\n" + dir.path() + "/sumiu\n")
                    .toUtf8());
        f.close();

        SteamInstall install;
        install.roots = {dir.path() + QStringLiteral("/Steam")};
        detail::LeitoresDasLojas l = vazios(lista);
        l.steam = [&dir](const SteamInstall&, QStringList&) {
            return QList<JogoInstalado>{jogo(QStringLiteral("Hades"), Loja::steam,
                                             dir.path() + QStringLiteral("/Steam/common/Hades"))};
        };
        const VarreduraDeJogos v = detail::varrerJogosInstalados(install, l);
        // Every listed path counts, also the one that is gone.
        QCOMPARE(v.apontados.size(), 4);
        QStringList titulos;
        for (const JogoInstalado& j : v.jogos) titulos.append(rotulo(j.loja) + u':' + j.titulo);
        // Mods is left out because Hades covers it, Celeste is listed once despite two lines, and
        // the missing path adds no game and no error.
        titulos.sort();
        QCOMPARE(titulos, (QStringList{QStringLiteral("Adicionado por você:Celeste"),
                                       QStringLiteral("Steam:Hades")}));
        QVERIFY(v.erros.isEmpty());
    }

    void listaIlegivel() {
        QTemporaryDir dir;
        // A folder where the list file should be makes the list unreadable: no listed paths, and
        // one error under the hand-added label.
        const QString lista = dir.filePath(QStringLiteral("pasta-no-lugar-da-lista"));
        QVERIFY(QDir().mkpath(lista));
        const VarreduraDeJogos v = detail::varrerJogosInstalados({}, vazios(lista));
        QVERIFY(v.apontados.isEmpty());
        QCOMPARE(v.erros.size(), 1);
        QVERIFY2(v.erros[0].startsWith(QStringLiteral("Adicionados por você: ")),
                 qPrintable(v.erros[0]));
    }

    // A reg that never answers: Steam's registry lookup and the one export the registry
    // stores share each wait their limit once, and both end in a line of the diagnostics.
    void regQueNaoResponde() {
#ifdef Q_OS_WIN
        QSKIP("POSIX shell");
#endif
        QTemporaryDir dir;
        const QString vezes = dir.filePath(QStringLiteral("vezes"));
        QFile script(dir.filePath(QStringLiteral("reg")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Each call appends its first argument to vezes before hanging, so the file records how
        // often, and with what, reg was run.
        script.write("#!/bin/sh\necho \"$1\" >> '" + vezes.toUtf8() + "'\nexec sleep 30\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Swapped in before discovery and the sweep, and swapped back right after the sweep,
        // before any check can end the test early.
        ensaio::trocarFerramentas(dir.path(), 300);
        qunsetenv("LUMORA_DISCOS");

        // Real discovery runs against the hanging reg, so it finds no Steam and keeps the timeout
        // as a note.
        const SteamInstall install = discoverSteam();
        // GOG, EA app, Ubisoft Connect and Rockstar Games keep their system readers, and each ends
        // in the same timeout line; the other stores are replaced by empty readers or removed.
        detail::LeitoresDasLojas l = detail::leitoresDoSistema();
        const detail::LeitoresDasLojas semRegistro = vazios(std::nullopt);
        l.steam = semRegistro.steam;
        l.epic = semRegistro.epic;
        l.xbox = semRegistro.xbox;
        l.arquivoDeAdicionados = semRegistro.arquivoDeAdicionados;
        l.riot = l.battlenet = l.amazon = l.itch = nullptr;
        const VarreduraDeJogos v = detail::varrerJogosInstalados(install, l);
        ensaio::trocarFerramentas(QString(), 0);

        const QString parado = QStringLiteral("reg não terminou em 1 s e foi encerrado");
        QVERIFY(!install.found());
        QVERIFY(install.notes.contains(QStringLiteral("Steam: ") + parado));
        QCOMPARE(v.erros,
                 (QStringList{QStringLiteral("GOG: ") + parado, QStringLiteral("EA app: ") + parado,
                              QStringLiteral("Ubisoft Connect: ") + parado,
                              QStringLiteral("Rockstar Games: ") + parado}));
        QFile f(vezes);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Only two runs: one query for Steam, and one export that the four registry stores share
        // instead of one each.
        QCOMPARE(f.readAll(), QByteArray("query\nexport\n"));
        // The panel says so, and claims no empty GOG.
        const QStringList linhas = detail::diagnostico(install, v);
        QVERIFY(linhas.contains(QStringLiteral("Steam: ") + parado));
        QVERIFY(linhas.contains(QStringLiteral("Epic Games e Xbox: nenhum jogo instalado.")));
    }
};

QTEST_GUILESS_MAIN(TstVarredura)
#include "tst_varredura.moc"
