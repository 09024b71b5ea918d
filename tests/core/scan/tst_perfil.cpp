// The whole scan through the real readers, on profiles built in temporary folders: the demo
// profile (every store, all six facts) and a PC with nothing.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/base/trabalho.h"
#include "core/scan/fonte_io.h"

using namespace lumora;

namespace {

// Points this process at the profile the way scripts/run does.
void apontarPara(const QString& arquivoDeAmbiente) {
    QFile f(arquivoDeAmbiente);
    QVERIFY(f.open(QIODevice::ReadOnly));
    for (const QByteArray& linha : f.readAll().split('\n')) {
        const qsizetype igual = linha.indexOf('=');
        if (igual > 0) qputenv(linha.left(igual).constData(), linha.mid(igual + 1));
    }
}

// Every folder variable at `dir` (the registry file is dir/registro.txt, maybe absent), and
// this process pointed at it.
void pcVazio(const QTemporaryDir& dir) {
    QFile ambiente(dir.filePath("ambiente"));
    QVERIFY(ambiente.open(QIODevice::WriteOnly));
    for (const char* nome : {"USERPROFILE", "HOME", "LOCALAPPDATA", "ProgramData", "ProgramFiles",
                             "ProgramFiles(x86)", "LUMORA_DISCOS", "TEMP", "TMP", "TMPDIR"})
        ambiente.write(QByteArray(nome) + '=' + dir.path().toUtf8() + '\n');
    ambiente.write("LUMORA_REGISTRO=" + dir.filePath("registro.txt").toUtf8() + '\n');
    ambiente.close();
    apontarPara(ambiente.fileName());
}

Carga ultimoEstado(QStringList* fases) {
    Relogio semRitmo = Relogio::doSistema();
    semRitmo.esperar = [](std::chrono::microseconds, std::stop_token) {};
    std::optional<Carga> ultimo;
    QEventLoop laco;
    Assinatura a = detail::carregar(std::nullopt, LeitoresDoScan::doSistema(), semRitmo)
                       .ouvir(
                           [&](const Carga& c) {
                               if (const auto* f = std::get_if<Carregando>(&c))
                                   fases->append(f->texto);
                               ultimo = c;
                           },
                           {}, [&] { laco.quit(); });
    QTimer::singleShot(60000, &laco, &QEventLoop::quit);
    laco.exec();
    esperarTrabalhos(5000);
    return ultimo.value_or(Carga(Falhou{QStringLiteral("sem estado")}));
}

}  // namespace

class TstPerfil : public QObject {
    Q_OBJECT
private slots:
    void perfilDeDemonstracao() {
        QTemporaryDir dir;
        const QString gerador =
            qEnvironmentVariable("LUMORA_FONTE") + "/tools/perfil/gerar_perfil.py";
        QCOMPARE(QProcess::execute("python3", {gerador, dir.path()}), 0);
        apontarPara(dir.filePath("ambiente"));

        QStringList fases;
        const Carga c = ultimoEstado(&fases);
        QCOMPARE(fases.size(), 4);
        QVERIFY2(std::holds_alternative<Pronto>(c),
                 qPrintable(std::holds_alternative<Falhou>(c) ? std::get<Falhou>(c).mensagem : ""));
        const Revelacao& r = std::get<Pronto>(c).revelacao;
        QList<TipoFato> tipos;
        for (const Fato& f : r.fatos()) tipos.append(f.tipo);
        QCOMPARE(tipos, (QList<TipoFato>{TipoFato::backlog, TipoFato::identidade, TipoFato::acumulo,
                                         TipoFato::dominio, TipoFato::sessao, TipoFato::escala}));
        QSet<QString> lojas;
        QStringList titulos;
        for (const JogoAchado& j : r.jogos()) {
            lojas.insert(j.loja);
            titulos.append(j.titulo);
        }
        QCOMPARE(lojas, (QSet<QString>{"Steam", "Epic Games", "GOG", "Xbox", "Adicionado por você",
                                       "Riot Games", "EA app", "Ubisoft Connect", "Rockstar Games",
                                       "Battle.net", "Amazon Games", "itch"}));
        // Launchers are not games; EA's title comes from the game's installer manifest.
        QVERIFY(!titulos.contains("Riot Client"));
        QVERIFY(!titulos.contains("Launcher"));
        QVERIFY(!titulos.contains("Battle.net"));
        QVERIFY(titulos.contains(QString::fromUtf8("EA SPORTS FC™ 25")));
        // The uninstalled game named only in the appinfo cache leads; the excluded app and
        // the Epic add-on are nowhere.
        QCOMPARE(titulos.first(), QStringLiteral("ELDEN RING"));
        QVERIFY(!titulos.contains("Steamworks Common Redistributables"));
        QVERIFY(!titulos.contains("Hades II Soundtrack"));
        // What real PCs hold: tools (installed or only played) are no games and add no hours;
        // a download in progress is not installed; a library listed only in config and a
        // manifest named only under UserConfig, behind a byte-order mark, are read.
        for (const char* fora :
             {"Wallpaper Engine", "SteamVR", "Baldur's Gate 3", "App 431960", "App 250820"})
            QVERIFY2(!titulos.contains(QString::fromUtf8(fora)), fora);
        QVERIFY(titulos.contains("Dead Cells"));
        QVERIFY(titulos.contains("Terraria"));
        QCOMPARE(r.minutosJogados(), 11930);
        QCOMPARE(r.contasComHistorico(), 2);
        // Achievements from their bits: Hades 6, Hollow Knight 1 and Portal 2 three (one of
        // them undated; a reset time and an undeclared bit are not unlocks).
        QCOMPARE(r.fatos()[2].destaque, QStringLiteral("10"));
        // Never opened: five Steam and Epic games and the seven of the other launchers, which
        // keep no playtime.
        QCOMPARE(r.fatos()[0].destaque, QStringLiteral("12"));
        QCOMPARE(r.fatos()[1].texto,
                 QStringLiteral("em ELDEN RING \u2014 seu jogo mais jogado de todos."));
        QCOMPARE(std::get<Pronto>(c).notas, QStringList());
    }

    // A PC with only a Riot Client game and an EA app game, and no Steam: a report, not
    // "Não encontramos jogos".
    void pcSoComRiotEEa() {
        QTemporaryDir dir;
        const QString valorant = dir.filePath("Riot Games/VALORANT/live");
        const QString fc = dir.filePath("EA Games/EA SPORTS FC 25");
        QVERIFY(QDir().mkpath(valorant) && QDir().mkpath(fc));
        const QString meta = dir.filePath("Riot Games/Metadata/valorant.live");
        QVERIFY(QDir().mkpath(meta));
        QFile yaml(meta + "/valorant.live.product_settings.yaml");
        QVERIFY(yaml.open(QIODevice::WriteOnly));
        yaml.write("product_install_full_path: \"" + valorant.toUtf8() + "\"\n");
        yaml.close();
        QFile registro(dir.filePath("registro.txt"));
        QVERIFY(registro.open(QIODevice::WriteOnly));
        const QByteArray chave = "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\EA Games\\FC25\t";
        registro.write(chave + "Install Dir\tREG_SZ\t" + fc.toUtf8() + "\n");
        registro.write(chave + "DisplayName\tREG_SZ\tEA SPORTS FC 25\n");
        registro.close();
        pcVazio(dir);

        QStringList fases;
        const Carga c = ultimoEstado(&fases);
        QVERIFY2(
            std::holds_alternative<Pronto>(c),
            qPrintable(std::holds_alternative<SemJogos>(c) ? std::get<SemJogos>(c).linhas.join('\n')
                                                           : QString()));
        QCOMPARE(fases.size(), 4);
        QStringList achados;
        for (const JogoAchado& j : std::get<Pronto>(c).revelacao.jogos())
            achados.append(j.titulo + " / " + j.loja);
        achados.sort();
        QVERIFY2(achados.size() == 2, qPrintable(achados.join(", ")));
        QCOMPARE(achados, (QStringList{"EA SPORTS FC 25 / EA app", "VALORANT / Riot Games"}));
    }

    void pcSemNada() {
        QTemporaryDir dir;
        pcVazio(dir);

        QStringList fases;
        const Carga c = ultimoEstado(&fases);
        QCOMPARE(fases, QStringList{"Procurando seus jogos..."});
        QVERIFY(std::holds_alternative<SemJogos>(c));
        const QStringList linhas = std::get<SemJogos>(c).linhas;
        QVERIFY2(linhas.size() == 3, qPrintable(linhas.join('\n')));
        QVERIFY(linhas[0].startsWith("procurei nos caminhos conhecidos e varri 1 local de disco"));
        QCOMPARE(linhas.mid(1), (QStringList{"Epic Games, GOG e Xbox: nenhum jogo instalado.",
                                             "Nenhum jogo apontado à mão."}));
    }
};

QTEST_GUILESS_MAIN(TstPerfil)
#include "tst_perfil.moc"
