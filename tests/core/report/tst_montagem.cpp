// Report assembly: installed games matched to the library by folder name, uninstalled games
// played for two hours, the order of the lines, and the five empty-report explanations.
#include <QTest>
#include <QTimeZone>

#include <limits>

#include "core/report/montagem.h"

using namespace lumora;

namespace {

// Noon UTC on a given day; the expected strings below print these as ...T12:00:00Z.
QDateTime utc(int ano, int mes, int dia) {
    return QDateTime(QDate(ano, mes, dia), QTime(12, 0), Qt::UTC);
}

// An installed game with no last-played time and a fixed install date of 2023-05-01, which the
// leitura test reads back.
JogoInstalado instalado(const QString& titulo, Loja loja, const QString& pasta) {
    return JogoInstalado{titulo, loja, pasta, std::nullopt, utc(2023, 5, 1)};
}

// Adds or reuses the library entry for id and names it "Jogo <id>". It sets the install folder
// only when one is given, so an empty pasta leaves the entry with no folder to match installed
// games against.
LibraryEntry& entrada(Library& lib, const QString& id, const QString& pasta, std::int64_t minutos,
                      std::optional<QDateTime> ultima = std::nullopt) {
    LibraryEntry& e = lib.entry(id);
    e.name = QStringLiteral("Jogo ") + id;
    if (!pasta.isEmpty()) e.installDir = pasta;
    e.minutes = minutos;
    e.lastPlayed = ultima;
    return e;
}

// Flattens the found games into title/store/minutes/last-played strings joined by " | ", with "-"
// when there is no last-played time, so a whole ordered list is compared in one string.
QString linhas(const QList<JogoAchado>& jogos) {
    QStringList s;
    for (const JogoAchado& j : jogos)
        s.append(QStringLiteral("%1/%2/%3/%4")
                     .arg(j.titulo, j.loja)
                     .arg(j.minutos)
                     .arg(j.ultimaVez ? j.ultimaVez->toString(Qt::ISODate) : QStringLiteral("-")));
    return s.join(QStringLiteral(" | "));
}

}  // namespace

class TstMontagem : public QObject {
    Q_OBJECT
private slots:
    void nomeDaPasta_data() {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("nome");
        // The result is the last path component, lowercased, whether it is split by backslashes or
        // slashes. Trailing separators are ignored, and a path made only of separators gives an
        // empty name.
        QTest::newRow("barra invertida") << "D:\\SteamLibrary\\steamapps\\common\\Hades"
                                         << "hades";
        QTest::newRow("separador no fim") << "D:\\Jogos\\Hades\\\\"
                                          << "hades";
        QTest::newRow("barras") << "/mnt/jogos/Portal 2/"
                                << "portal 2";
        QTest::newRow("vazio") << "\\\\"
                               << "";
    }
    void nomeDaPasta() {
        QFETCH(QString, caminho);
        QFETCH(QString, nome);
        QCOMPARE(detail::nomeDaPasta(caminho), nome);
    }

    void leitura() {
        Library lib;
        // Stored as HADES, this entry still matches both Hades folders below, because folder names
        // are compared lowercased.
        entrada(lib, QStringLiteral("1"), QStringLiteral("HADES"), 300, utc(2024, 1, 1));
        entrada(lib, QStringLiteral("2"), QString(), 150, utc(2022, 1, 1));  // uninstalled, listed
        entrada(lib, QStringLiteral("3"), QString(), 119);  // uninstalled, too little
        // Celeste matches its folder but has zero minutes, so it brings no playtime.
        entrada(lib, QStringLiteral("4"), QStringLiteral("Celeste"), 0);
        Atividades atividades;
        // Activity keyed by the second Hades folder gives that line its own last-played time
        // (2024-06-01) instead of the library's 2024-01-01.
        atividades.insert(
            chaveDoCaminho(QStringLiteral("E:\\SteamLibrary\\steamapps\\common\\hades")),
            utc(2024, 6, 1));
        // Witcher isn't in the library; its last-played time comes only from the activity keyed by
        // its folder.
        atividades.insert(chaveDoCaminho(QStringLiteral("C:\\GOG\\Witcher")), utc(2020, 1, 1));
        const QList<JogoInstalado> jogos = {
            instalado(QStringLiteral("Hades"), Loja::steam,
                      QStringLiteral("D:\\Steam\\steamapps\\common\\Hades\\")),
            instalado(QStringLiteral("Hades"), Loja::steam,
                      QStringLiteral("E:\\SteamLibrary\\steamapps\\common\\hades")),
            instalado(QStringLiteral("Witcher"), Loja::gog, QStringLiteral("C:\\GOG\\Witcher")),
            instalado(QStringLiteral("Celeste"), Loja::steam,
                      QStringLiteral("D:\\Steam\\steamapps\\common\\celeste")),
            instalado(QStringLiteral("abc"), Loja::epic, QStringLiteral("D:\\Epic\\abc")),
            instalado(QStringLiteral("Abc"), Loja::epic, QStringLiteral("D:\\Epic\\Abc2")),
        };
        // Lines with a last-played time come first, newest first: 2024-06, 2024-01, 2022-01,
        // 2020-01. The undated ones follow in the order shown, with abc and Abc kept as two
        // separate lines. Entry 3, uninstalled at 119 minutes, falls short of two hours and is
        // left out, while entry 2, uninstalled at 150 minutes, is listed. Both Hades folders map
        // to entry 1 and each shows its 300 minutes.
        QCOMPARE(linhas(detail::leitura(lib, jogos, atividades, false)),
                 QStringLiteral("Hades/Steam/300/2024-06-01T12:00:00Z | "
                                "Hades/Steam/300/2024-01-01T12:00:00Z | "
                                "Jogo 2/Steam/150/2022-01-01T12:00:00Z | "
                                "Witcher/GOG/0/2020-01-01T12:00:00Z | "
                                "Abc/Epic Games/0/- | Celeste/Steam/0/- | abc/Epic Games/0/-"));
        // Without an account nothing of the library is told.
        QCOMPARE(linhas(detail::leitura(lib, jogos.mid(0, 1), {}, true)),
                 QStringLiteral("Hades/Steam/0/-"));
        // Witcher is the only installed game here, and entry 2 (last played 2022) sorts ahead of
        // Witcher (2020). So first() is the uninstalled entry and last() is the installed Witcher.
        const QList<JogoAchado> achados = detail::leitura(lib, jogos.mid(2, 1), {}, false);
        // Uninstalled games have no install date; installed ones their folder's.
        QCOMPARE(achados.first().instaladoEm, std::nullopt);
        QCOMPARE(achados.last().instaladoEm, std::optional(utc(2023, 5, 1)));
    }

    void semDados_data() {
        QTest::addColumn<int>("entradas");
        QTest::addColumn<int>("outrasLojas");
        QTest::addColumn<bool>("semContas");
        QTest::addColumn<int>("conquistas");
        QTest::addColumn<int>("motivo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("detalhe");
        // Detail shared by the rows with several other-store games; the single-game row below uses
        // the singular wording.
        const QString jaEntram = QStringLiteral(
            "Horas e conquistas, por enquanto, só da Steam. Os jogos já entram na sua lista do "
            "client.");
        // No library entries and no games of other stores: nothing has been played here yet.
        QTest::newRow("nada")
            << 0 << 0 << false << 0 << int(MotivoDoVazio::semPartidas)
            << "Ainda não há partidas registradas neste PC."
            << "Jogue uma partida e abra o lumora de novo — é daí que sai o seu histórico.";
        // Library entries with no account: games are found, but there is nobody's history to read.
        QTest::newRow("steam sem conta")
            << 1 << 0 << true << 0 << int(MotivoDoVazio::semHistorico)
            << "Achei 1 jogo neste PC, mas nenhum histórico de quem jogou."
            << "Eles parecem ter vindo de outra instalação. O lumora mostra o que você fez quando "
               "encontra uma conta que já jogou aqui.";
        // Games and an account, but no achievements recorded for any of them.
        QTest::newRow("sem conquistas")
            << 3 << 0 << false << 0 << int(MotivoDoVazio::semConquistas) << "3 jogos neste PC."
            << "Nenhum deles registra conquistas — o que não quer dizer que não dê para medir o "
               "que você faz neles.";
        // Achievements exist but none are unlocked; the two other-store games don't change the
        // outcome.
        QTest::newRow("conquistas por fazer, com outras lojas")
            << 1 << 2 << false << 40 << int(MotivoDoVazio::conquistasPorFazer)
            << "40 conquistas ao seu alcance em 1 jogo."
            << "Nenhuma registrada nesta máquina ainda — o começo da série é agora.";
        // Only other-store games: the wording says the history can't be read, and the next row
        // shows the same title with an account present.
        QTest::newRow("dois do gog, sem conta")
            << 0 << 2 << true << 0 << int(MotivoDoVazio::semHistorico)
            << "Achei 2 jogos neste PC, mas nenhum histórico que eu consiga ler." << jaEntram;
        QTest::newRow("um da epic, biblioteca vazia")
            << 0 << 1 << false << 0 << int(MotivoDoVazio::semHistorico)
            << "Achei 1 jogo neste PC, mas nenhum histórico que eu consiga ler."
            << "Horas e conquistas, por enquanto, só da Steam. O jogo já entra na sua lista do "
               "client.";
    }
    void semDados() {
        QFETCH(int, entradas);
        QFETCH(int, outrasLojas);
        QFETCH(bool, semContas);
        QFETCH(int, conquistas);
        QFETCH(int, motivo);
        QFETCH(QString, titulo);
        QFETCH(QString, detalhe);
        Library lib;
        // Entries with no folder and zero minutes; only their count matters here.
        for (int i = 0; i < entradas; ++i) entrada(lib, QString::number(i + 1), QString(), 0);
        AchievementScan scan;
        scan.totalAchievements = conquistas;
        // Any achievements are put on a single game, matching the "em 1 jogo" title.
        scan.gamesWithAchievements = conquistas ? 1 : 0;
        const Vazio v = lumora::semDados(lib, scan, outrasLojas, semContas);
        QCOMPARE(int(v.motivo), motivo);
        QCOMPARE(v.titulo, titulo);
        QCOMPARE(v.detalhe, detalhe);
    }

    // A tool the library dropped (by the app cache, a toolmanifest.vdf or its id) is gone
    // from the installed lines too, with or without an account; a game in the same place
    // of another store stays.
    void ferramentaSomeDeTodaParte() {
        Library lib;
        // A large playtime that dropTools removes from the library, so none of its 3300 minutes
        // may reach the report.
        entrada(lib, QStringLiteral("431960"), QStringLiteral("wallpaper_engine"), 3300);
        entrada(lib, QStringLiteral("10"), QStringLiteral("Hades"), 60);
        lib.dropTools({QStringLiteral("431960")});
        const QList<JogoInstalado> jogos = {
            instalado(QStringLiteral("Wallpaper Engine"), Loja::steam,
                      QStringLiteral("C:\\Steam\\steamapps\\common\\wallpaper_engine")),
            instalado(QStringLiteral("Hades"), Loja::steam,
                      QStringLiteral("C:\\Steam\\steamapps\\common\\Hades")),
            instalado(QStringLiteral("Outro"), Loja::epic,
                      QStringLiteral("D:\\Epic\\wallpaper_engine"))};
        // Runs with and without an account. The tool is gone in both runs; only the run with an
        // account counts Hades' 60 minutes.
        for (const bool semConta : {false, true}) {
            const Revelacao r = montarRevelacao(lib, {}, {}, 1, jogos, semConta);
            QStringList titulos;
            for (const JogoAchado& j : r.jogos()) titulos << j.titulo;
            // Sorted because only which titles appear is checked, not the report order.
            titulos.sort();
            QCOMPARE(titulos, (QStringList{"Hades", "Outro"}));
            QCOMPARE(r.minutosJogados(), semConta ? 0 : 60);
        }
    }

    // Saturated playtimes add up to the most minutes there are, never to a negative total.
    void totalSemTransbordar() {
        Library lib;
        // max + 5 would wrap to a negative value in plain int64 arithmetic; both the library total
        // and the report minutes must stop at max instead.
        entrada(lib, QStringLiteral("1"), {}, std::numeric_limits<std::int64_t>::max());
        entrada(lib, QStringLiteral("2"), {}, 5);
        QCOMPARE(lib.totalPlayed().count(), std::numeric_limits<std::int64_t>::max());
        const Revelacao r = montarRevelacao(lib, {}, {}, 1, {}, false);
        QCOMPARE(r.minutosJogados(), std::numeric_limits<std::int64_t>::max());
    }

    void montar() {
        Library lib;
        entrada(lib, QStringLiteral("1"), QStringLiteral("Hades"), 600, utc(2024, 1, 1));
        const QList<JogoInstalado> jogos = {
            instalado(QStringLiteral("Hades"), Loja::steam, QStringLiteral("D:\\common\\Hades"))};
        // The fourth argument comes back as contasComHistorico (2 here); with an account the 600
        // minutes yield facts and no empty-report reason.
        const Revelacao comConta = montarRevelacao(lib, {}, {}, 2, jogos, false);
        QVERIFY(!comConta.fatos().isEmpty());
        QCOMPARE(comConta.minutosJogados(), 600);
        QCOMPARE(comConta.contasComHistorico(), 2);
        QCOMPARE(comConta.motivoVazio(), std::nullopt);

        // Without an account the same installed game is still listed, but at 0 minutes, with no
        // facts and the semHistorico explanation.
        const Revelacao semConta = montarRevelacao(lib, {}, {}, 1, jogos, true);
        QVERIFY(semConta.fatos().isEmpty());
        QCOMPARE(semConta.minutosJogados(), 0);
        QCOMPARE(semConta.motivoVazio(), std::optional(MotivoDoVazio::semHistorico));
        QCOMPARE(semConta.jogos().size(), 1);
        QCOMPARE(semConta.jogos()[0].minutos, 0);
    }
};

QTEST_GUILESS_MAIN(TstMontagem)
#include "tst_montagem.moc"
