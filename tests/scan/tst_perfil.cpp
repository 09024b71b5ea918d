// The whole scan through the real readers, on profiles built in temporary folders: the demo
// profile (every store, all six facts) and a PC with nothing.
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
        QCOMPARE(lojas,
                 (QSet<QString>{"Steam", "Epic Games", "GOG", "Xbox", "Adicionado por você"}));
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
        QCOMPARE(r.fatos()[0].destaque, QStringLiteral("5"));
        QCOMPARE(r.fatos()[1].texto,
                 QStringLiteral("em ELDEN RING \u2014 seu jogo mais jogado de todos."));
        QCOMPARE(std::get<Pronto>(c).notas, QStringList());
    }

    void pcSemNada() {
        QTemporaryDir dir;
        QFile ambiente(dir.filePath("ambiente"));
        QVERIFY(ambiente.open(QIODevice::WriteOnly));
        for (const char* nome : {"USERPROFILE", "HOME", "LOCALAPPDATA", "ProgramData",
                                 "ProgramFiles", "ProgramFiles(x86)", "LUMORA_DISCOS"})
            ambiente.write(QByteArray(nome) + '=' + dir.path().toUtf8() + '\n');
        ambiente.write("LUMORA_REGISTRO=" + dir.filePath("registro.txt").toUtf8() + '\n');
        ambiente.close();
        apontarPara(ambiente.fileName());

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
