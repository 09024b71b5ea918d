// The flow driven with stand-in operations: the test plays the download, the unpack and
// the registration, and checks what the installing screen would see.
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

#include "apoio/palco_do_fluxo.h"
#include "core/fluxo/fluxo.h"

using namespace lumora;

namespace {

// Both the download total and the unpack total in these tests; an install that still has to
// download is shown out of 2 * S.
constexpr std::int64_t S = 1000;

// Every unpack is asked for the folder the options chose.
struct Palco : teste::PalcoDoFluxo {
    // The stage's own answers: the needed space it reports and the default folder the options
    // start from.
    Palco() {
        necessario = QStringLiteral("12 MB");
        pastaPadrao = QStringLiteral("C:\\Users\\ana\\AppData\\Local\\Programs\\lumora");
        // Checked on each unpack the stage receives; every test installs with opcoes(), whose
        // folder is this one.
        aoDesempacotar = [](const QString& pasta) {
            QCOMPARE(pasta, QStringLiteral("C:\\Jogos\\lumora"));
        };
    }
};

// Remote package; its last figure, 386508800 bytes, formats to the 369 MB that the remote row of
// necessarioCalculadoUmaVez expects.
PacoteRemoto remoto() {
    return *PacoteRemoto::deTextos(QStringLiteral("https://exemplo.invalid/client/x.tar.gz"),
                                   QString(64, u'a'), S, 386508800);
}

// An unpack event at lidos of total; bytes and files written follow lidos, so at lidos = 1000 it
// reports 3000 bytes and 10 files, the 3000 checked later in the registration record.
Progresso desempacotando(std::int64_t lidos, std::int64_t total, bool concluido = false) {
    Progresso p;
    p.feitos = lidos;
    p.total = total;
    p.bytesGravados = lidos * 3;
    p.arquivosGravados = lidos / 100;
    p.etapa = QStringLiteral("bin/arquivo");
    p.concluido = concluido;
    return p;
}

// What the installing screen sees of one install sequence.
struct Tela {
    std::vector<Progresso> eventos;
    std::optional<Falha> falha;
    bool fim = false;
    Assinatura assinatura;

    // Replaces any earlier subscription with one that records events, the failure and the end.
    void ouvir(Sequencia<Progresso> s) {
        assinatura = s.ouvir([this](const Progresso& p) { eventos.push_back(p); },
                             [this](const Falha& f) { falha = f; }, [this] { fim = true; });
    }
    // Each event as feitos/total, the fraction the screen's bar shows.
    QStringList fracoes() const {
        QStringList r;
        for (const auto& p : eventos) r << QStringLiteral("%1/%2").arg(p.feitos).arg(p.total);
        return r;
    }
};

// Six turns so events queued by the stage and republished by the flow reach the screen before the
// checks.
void girar() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

// Options that differ from the defaults passosSoAvancam checks, with the folder Palco's unpack
// check expects.
OpcoesInstalacao opcoes() {
    return {QStringLiteral("C:\\Jogos\\lumora"), false, true};
}

}  // namespace

class TstFluxo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void downloadTerminadoAntesCobreSoODesempacotar();
    void instalarA30PorCentoDoDownload();
    void downloadFalhaNaPrimeiraTelaRecomecaAoInstalar();
    void downloadFalhaNaTelaDeInstalacaoERetentativaBaixaDeNovo();
    void desempacotarFalhaERetentativaNaoBaixaDeNovo();
    void registroFalhaMantemOPacote();
    void pacoteLocalNuncaEApagado();
    void desempacotarSemConclusaoTerminaSemRegistrar();
    void encenado();
    void retentativaCancelaASequenciaAntiga();
    void passosSoAvancam();
    void necessarioCalculadoUmaVez_data();
    void necessarioCalculadoUmaVez();
    void falhaAoAbrirViraAviso();
    void fecharOFluxoCancelaODownload();
    void eventoChegaEmDuasVoltas();
};

// Turns of the event loop until `chegou` holds: one turn delivers what was queued before it.
int voltasAte(const std::function<bool()>& chegou) {
    for (int voltas = 1; voltas <= 10; ++voltas) {
        QCoreApplication::sendPostedEvents();
        if (chegou()) return voltas;
    }
    return -1;
}

// A download event reaches the installing screen in two turns of the event loop (the
// worker's hand-off, then the flow's publication to its listeners), and an unpack event in
// one, however many combinators the install is built of.
void TstFluxo::eventoChegaEmDuasVoltas() {
    Palco palco;
    // No local package and a remote one, so the flow has to download.
    Fluxo fluxo(std::nullopt, remoto(), palco.operacoes());
    fluxo.iniciar();
    fluxo.continuar();
    fluxo.instalar(opcoes());
    Tela tela;
    tela.ouvir(fluxo.instalacao());
    girar();
    QVERIFY(palco.download);
    const std::size_t antes = tela.eventos.size();
    // A download event is {done, total, path}; no path means the download is still under way.
    palco.download->evento({400, S, std::nullopt});
    // Turn one hands the event to the flow, turn two publishes it to the screen.
    QCOMPARE(voltasAte([&] { return tela.eventos.size() > antes; }), 2);
    QCOMPARE(tela.eventos.back().feitos, 400);

    // With a path the download is complete, and the flow passes the file on to the unpack.
    palco.download->evento({S, S, QStringLiteral("/tmp/lumora/client.tar.gz")});
    girar();
    QVERIFY(palco.desempacotar);
    const std::size_t antesDoDesempacote = tela.eventos.size();
    palco.desempacotar->evento(desempacotando(500, S));
    QCOMPARE(voltasAte([&] { return tela.eventos.size() > antesDoDesempacote; }), 1);
    // Unpack progress sits after the S bytes of download: 1000 + 500 = 1500.
    QCOMPARE(tela.eventos.back().feitos, S + 500);
}

void TstFluxo::downloadTerminadoAntesCobreSoODesempacotar() {
    Palco palco;
    Fluxo fluxo(std::nullopt, remoto(), palco.operacoes());
    fluxo.iniciar();
    // iniciar starts the download already on the first screen.
    QCOMPARE(palco.downloads, 1);
    palco.download->evento({400, S, std::nullopt});
    palco.download->evento({S, S, QStringLiteral("/tmp/lumora/client.tar.gz")});
    palco.download->fim();
    girar();
    // The download ended on its own, so the flow holds the file and no longer downloads.
    QVERIFY(!fluxo.baixando());
    QCOMPARE(fluxo.pacoteBaixado(), QStringLiteral("/tmp/lumora/client.tar.gz"));

    fluxo.continuar();
    fluxo.instalar(opcoes());
    QCOMPARE(fluxo.passo(), Passo::instalando);
    Tela tela;
    tela.ouvir(fluxo.instalacao());
    girar();
    // The unpack gets the file the download left.
    QCOMPARE(palco.desempacotados, QStringList{QStringLiteral("/tmp/lumora/client.tar.gz")});
    palco.desempacotar->evento(desempacotando(0, S));
    palco.desempacotar->evento(desempacotando(600, S));
    // A completed unpack event is not passed on at once: the flow first shows a registration step
    // with the same figures, then the completed event after registering.
    palco.desempacotar->evento(desempacotando(S, S, true));
    palco.desempacotar->fim();
    QTRY_VERIFY(tela.fim);
    QVERIFY(!tela.falha);
    // The download was over before installing, so only the unpack counts and total is S, not 2 *
    // S; the last two entries are the registration step and the final event.
    QCOMPARE(tela.fracoes(), (QStringList{"0/1000", "600/1000", "1000/1000", "1000/1000"}));
    QCOMPARE(tela.eventos[2].etapa, kEtapaRegistro);
    QVERIFY(!tela.eventos[2].concluido);
    QVERIFY(!tela.eventos[2].transferencia);
    QCOMPARE(tela.eventos[2].bytesGravados, 3000);
    QVERIFY(tela.eventos[3].concluido);
    QCOMPARE(tela.eventos[3].etapa, QStringLiteral("bin/arquivo"));
    QCOMPARE(palco.registros.size(), 1u);
    // The record joins the options' folder and flags with the 3000 bytes the completed unpack
    // reported.
    QCOMPARE(palco.registros[0],
             (RegistroDeInstalacao{QStringLiteral("C:\\Jogos\\lumora"), false, true, 3000}));
    // After a successful install the downloaded package is discarded and the flow forgets it.
    QCOMPARE(palco.descartados, QStringList{QStringLiteral("/tmp/lumora/client.tar.gz")});
    QVERIFY(!fluxo.pacoteBaixado());
    QCOMPARE(palco.downloads, 1);
}

void TstFluxo::instalarA30PorCentoDoDownload() {
    Palco palco;
    Fluxo fluxo(std::nullopt, remoto(), palco.operacoes());
    fluxo.iniciar();
    // The download is at 300 of 1000 when the user installs.
    palco.download->evento({300, S, std::nullopt});
    girar();
    fluxo.continuar();
    fluxo.instalar(opcoes());
    Tela tela;
    tela.ouvir(fluxo.instalacao());
    girar();
    // 15 % at once, from the download's current position.
    QCOMPARE(tela.fracoes(), QStringList{"300/2000"});
    // Events coming from the download carry its own done and total beside the combined figure.
    QCOMPARE(tela.eventos[0].transferencia, std::make_pair(std::int64_t{300}, S));

    palco.download->evento({700, S, std::nullopt});
    palco.download->evento({S, S, QStringLiteral("/tmp/p.tar.gz")});
    palco.download->fim();
    girar();
    QCOMPARE(palco.desempacotados.size(), 1);
    palco.desempacotar->evento(desempacotando(0, S));    // 50 % when the download ends
    palco.desempacotar->evento(desempacotando(500, S));  // 75 %
    palco.desempacotar->evento(desempacotando(S, S, true));
    palco.desempacotar->fim();
    QTRY_VERIFY(tela.fim);
    // The download's final event at 1000/2000 does not show as its own entry: eventos[2], with no
    // transfer pair, is the unpack at 0.
    QCOMPARE(tela.fracoes(), (QStringList{"300/2000", "700/2000", "1000/2000", "1500/2000",
                                          "2000/2000", "2000/2000"}));
    QVERIFY(!tela.eventos[2].transferencia);
    QVERIFY(tela.eventos.back().concluido);
    QCOMPARE(palco.descartados, QStringList{QStringLiteral("/tmp/p.tar.gz")});
}

void TstFluxo::downloadFalhaNaPrimeiraTelaRecomecaAoInstalar() {
    Palco palco;
    Fluxo fluxo(std::nullopt, remoto(), palco.operacoes());
    fluxo.iniciar();
    palco.download->evento({500, S, std::nullopt});
    // The download fails on the first screen, before the user chose to install.
    palco.download->falha(FalhaNaInstalacao(QStringLiteral("caiu")));
    girar();
    QVERIFY(!fluxo.baixando());

    fluxo.continuar();
    fluxo.instalar(opcoes());
    Tela tela;
    tela.ouvir(fluxo.instalacao());
    girar();
    // With no package held, installing starts a second download.
    QCOMPARE(palco.downloads, 2);
    QVERIFY(tela.eventos.empty());  // the bar starts at 0, not at the failed attempt's 500
    QVERIFY(!tela.falha);
    palco.download->evento({100, S, std::nullopt});
    girar();
    // The new attempt counts from zero out of 2 * S.
    QCOMPARE(tela.fracoes(), QStringList{"100/2000"});
}

void TstFluxo::downloadFalhaNaTelaDeInstalacaoERetentativaBaixaDeNovo() {
    Palco palco;
    Fluxo fluxo(std::nullopt, remoto(), palco.operacoes());
    fluxo.iniciar();
    fluxo.continuar();
    fluxo.instalar(opcoes());
    Tela tela;
    tela.ouvir(fluxo.instalacao());
    girar();
    const QString msg =
        QStringLiteral("Não consegui baixar o client. Confira a internet e tente de novo.");
    // A download failure during the install ends the sequence with this same text.
    palco.download->falha(FalhaNaInstalacao(msg));
    QTRY_VERIFY(tela.fim);
    QVERIFY(tela.falha);
    QCOMPARE(tela.falha->texto, msg);
    // daInstalacao marks a failure met while installing.
    QVERIFY(tela.falha->daInstalacao);

    QSignalSpy trocada(&fluxo, &Fluxo::instalacaoTrocada);
    // The retry builds a new install sequence and announces it once with instalacaoTrocada.
    fluxo.tentarDeNovo();
    QCOMPARE(trocada.count(), 1);
    // The screen drops the old sequence and listens to the new one.
    tela.assinatura.cancelar();
    Tela nova;
    nova.ouvir(fluxo.instalacao());
    girar();
    // The failed download left no package, so the retry downloads again.
    QCOMPARE(palco.downloads, 2);
    QVERIFY(!nova.falha);
}

void TstFluxo::desempacotarFalhaERetentativaNaoBaixaDeNovo() {
    Palco palco;
    Fluxo fluxo(std::nullopt, remoto(), palco.operacoes());
    fluxo.iniciar();
    palco.download->evento({S, S, QStringLiteral("/tmp/p.tar.gz")});
    palco.download->fim();
    girar();
    fluxo.continuar();
    fluxo.instalar(opcoes());
    Tela tela;
    tela.ouvir(fluxo.instalacao());
    girar();
    palco.desempacotar->evento(desempacotando(200, S));
    palco.desempacotar->falha(
        FalhaNaInstalacao(QStringLiteral("O pacote do client está corrompido.")));
    QTRY_VERIFY(tela.fim);
    QCOMPARE(tela.falha->texto, QStringLiteral("O pacote do client está corrompido."));
    // After an unpack failure the downloaded package is kept, so a retry can reuse it, and nothing
    // was registered.
    QCOMPARE(fluxo.pacoteBaixado(), QStringLiteral("/tmp/p.tar.gz"));
    QVERIFY(palco.registros.empty());

    fluxo.tentarDeNovo();
    Tela nova;
    nova.ouvir(fluxo.instalacao());
    girar();
    // The retry reuses the kept package: no new download, a second unpack of the same file.
    QCOMPARE(palco.downloads, 1);
    QCOMPARE(palco.desempacotados, (QStringList{"/tmp/p.tar.gz", "/tmp/p.tar.gz"}));
    palco.desempacotar->evento(desempacotando(100, S));
    girar();
    // No download in this sequence, so the unpack alone sets the total.
    QCOMPARE(nova.fracoes(), QStringList{"100/1000"});  // the unpack alone
}

void TstFluxo::registroFalhaMantemOPacote() {
    Palco palco;
    // The stage's registration fails with this reason; the flow puts its own text before it.
    palco.falhaDoRegistro = QStringLiteral("reg saiu com 1: acesso negado");
    Fluxo fluxo(std::nullopt, remoto(), palco.operacoes());
    fluxo.iniciar();
    palco.download->evento({S, S, QStringLiteral("/tmp/p.tar.gz")});
    palco.download->fim();
    girar();
    fluxo.continuar();
    fluxo.instalar(opcoes());
    Tela tela;
    tela.ouvir(fluxo.instalacao());
    girar();
    palco.desempacotar->evento(desempacotando(S, S, true));
    QTRY_VERIFY(tela.fim);
    QCOMPARE(tela.falha->texto,
             QStringLiteral("Os arquivos foram gravados, mas não consegui registrar o lumora no "
                            "Windows: reg saiu com 1: acesso negado"));
    QCOMPARE(tela.eventos.size(), 1u);  // the registration step, never the final event
    QCOMPARE(tela.eventos[0].etapa, kEtapaRegistro);
    // A failed registration keeps the package, so the retry need not download it again.
    QVERIFY(palco.descartados.isEmpty());
    QCOMPARE(fluxo.pacoteBaixado(), QStringLiteral("/tmp/p.tar.gz"));

    // Registration succeeds on the retry.
    palco.falhaDoRegistro.reset();
    fluxo.tentarDeNovo();
    Tela nova;
    nova.ouvir(fluxo.instalacao());
    girar();
    palco.desempacotar->evento(desempacotando(S, S, true));
    QTRY_VERIFY(nova.fim);
    QVERIFY(!nova.falha);
    // The stage counts both registration attempts, the failed one too.
    QCOMPARE(palco.registros.size(), 2u);
    // Only after a successful registration is the package discarded.
    QCOMPARE(palco.descartados, QStringList{QStringLiteral("/tmp/p.tar.gz")});
}

void TstFluxo::pacoteLocalNuncaEApagado() {
    Palco palco;
    // A local package is given beside the remote one; the local one is used and nothing is
    // downloaded.
    Fluxo fluxo(QStringLiteral("D:\\pacote.tar.gz"), remoto(), palco.operacoes());
    fluxo.iniciar();
    QCOMPARE(palco.downloads, 0);
    // The flow reports no remote package once a local one was given.
    QVERIFY(!fluxo.remoto());
    fluxo.continuar();
    fluxo.instalar(opcoes());
    Tela tela;
    tela.ouvir(fluxo.instalacao());
    girar();
    QCOMPARE(palco.desempacotados, QStringList{QStringLiteral("D:\\pacote.tar.gz")});
    palco.desempacotar->evento(desempacotando(S, S, true));
    QTRY_VERIFY(tela.fim);
    QVERIFY(!tela.falha);
    QVERIFY(tela.eventos.back().concluido);
    // A package the user supplied is never discarded, even after a successful install.
    QVERIFY(palco.descartados.isEmpty());
    QCOMPARE(palco.downloads, 0);
}

void TstFluxo::desempacotarSemConclusaoTerminaSemRegistrar() {
    Palco palco;
    // Local package only, with no remote one.
    Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
    fluxo.continuar();
    fluxo.instalar(opcoes());
    Tela tela;
    tela.ouvir(fluxo.instalacao());
    girar();
    palco.desempacotar->evento(desempacotando(10, S));
    // The unpack ends without a completed event.
    palco.desempacotar->fim();
    QTRY_VERIFY(tela.fim);
    QVERIFY(!tela.falha);
    QVERIFY(palco.registros.empty());
    // No registration, no failure and no final event: only the one unpack event reaches the
    // screen.
    QCOMPARE(tela.fracoes(), QStringList{"10/1000"});
}

void TstFluxo::encenado() {
    Palco palco;
    // Neither a local nor a remote package: the flow runs staged.
    Fluxo fluxo(std::nullopt, std::nullopt, palco.operacoes());
    QVERIFY(fluxo.encenado());
    fluxo.iniciar();
    QCOMPARE(palco.downloads, 0);
    std::optional<std::optional<QString>> necessario;
    fluxo.pedirNecessario(this, [&](std::optional<QString> v) { necessario = v; });
    QTRY_VERIFY(necessario.has_value());
    // With nothing to measure, the needed space is answered as empty rather than left pending.
    QVERIFY(!necessario->has_value());

    fluxo.continuar();
    fluxo.instalar(opcoes());
    Tela tela;
    tela.ouvir(fluxo.instalacao());
    QTRY_VERIFY(tela.fim);
    // Installing with no package ends at once with kSemPacote as the failure text.
    QCOMPARE(tela.falha->texto, kSemPacote);
    QVERIFY(tela.falha->daInstalacao);

    QSignalSpy linhas(&fluxo, &Fluxo::depuracao);
    // When staged, opening only emits one debug line naming the chosen folder; nothing is opened.
    fluxo.abrirClient();
    QCOMPARE(linhas.count(), 1);
    QCOMPARE(linhas[0][0].toString(),
             QStringLiteral("encenado: abriria o client em C:\\Jogos\\lumora"));
    QVERIFY(palco.abertos.isEmpty());
}

void TstFluxo::retentativaCancelaASequenciaAntiga() {
    Palco palco;
    Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
    fluxo.continuar();
    fluxo.instalar(opcoes());
    Tela tela;
    tela.ouvir(fluxo.instalacao());
    girar();
    // A copy keeps the first worker's handle after the retry points palco.desempacotar to a new
    // one.
    auto velho = *palco.desempacotar;
    velho.evento(desempacotando(10, S));
    girar();
    QCOMPARE(tela.eventos.size(), 1u);

    fluxo.tentarDeNovo();
    tela.assinatura.cancelar();  // the screen drops the old sequence
    // By now the old unpack has been asked to stop.
    QVERIFY(palco.paradasDoDesempacotar[0].stop_requested());
    Tela nova;
    nova.ouvir(fluxo.instalacao());
    girar();
    velho.evento(desempacotando(20, S));  // a late event of the old worker reaches nobody
    palco.desempacotar->evento(desempacotando(5, S));
    girar();
    // The old screen, already unsubscribed, got nothing more after its first event.
    QCOMPARE(tela.eventos.size(), 1u);
    QCOMPARE(nova.fracoes(), QStringList{"5/1000"});
    // The new unpack keeps running.
    QVERIFY(!palco.paradasDoDesempacotar[1].stop_requested());
}

void TstFluxo::passosSoAvancam() {
    Palco palco;
    Fluxo fluxo(std::nullopt, std::nullopt, palco.operacoes());
    QSignalSpy passos(&fluxo, &Fluxo::passoMudou);
    QCOMPARE(fluxo.passo(), Passo::scanner);
    fluxo.instalar(opcoes());  // not from the first screen
    QCOMPARE(fluxo.passo(), Passo::scanner);
    // Two continuar calls lead from scanner to instalador.
    fluxo.continuar();
    fluxo.continuar();
    QCOMPARE(fluxo.passo(), Passo::instalador);
    // Before instalar the options hold the stage's default folder and both flags true.
    QCOMPARE(fluxo.opcoes(),
             (OpcoesInstalacao{QStringLiteral("C:\\Users\\ana\\AppData\\Local\\Programs\\lumora"),
                               true, true}));
    fluxo.instalar(opcoes());
    QCOMPARE(fluxo.passo(), Passo::instalando);
    // instalar keeps the options it was given.
    QCOMPARE(fluxo.opcoes(), opcoes());
    QCOMPARE(passos.count(), 2);
    QCOMPARE(textoDoPasso(Passo::instalando), QStringLiteral("Passo.instalando"));
    // copyWith leaves the folder unchanged for nullopt and replaces the second field.
    QCOMPARE(opcoes().copyWith(std::nullopt, true),
             (OpcoesInstalacao{QStringLiteral("C:\\Jogos\\lumora"), true, true}));
}

void TstFluxo::necessarioCalculadoUmaVez_data() {
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("local: do pacote") << true << "12 MB";
    QTest::newRow("remoto: tamanho instalado") << false << "369 MB";
}

void TstFluxo::necessarioCalculadoUmaVez() {
    QFETCH(bool, local);
    QFETCH(QString, esperado);
    Palco palco;
    OperacoesDoFluxo ops = palco.operacoes();
    int leituras = 0;
    // Counts package reads; remotely nothing is read, and the installed size is formatted instead.
    ops.lerNecessario = [&](const QString&) {
        ++leituras;
        return Sequencia<std::optional<QString>>::de({QStringLiteral("12 MB")});
    };
    Fluxo fluxo(local ? std::optional(QStringLiteral("/p.tar.gz")) : std::nullopt, remoto(), ops);
    QStringList vistos;
    fluxo.pedirNecessario(this, [&](std::optional<QString> v) { vistos << v.value_or("-"); });
    // Two requests before any answer and one after it all get the same value from a single
    // computation.
    fluxo.pedirNecessario(this, [&](std::optional<QString> v) { vistos << v.value_or("-"); });
    QTRY_COMPARE(vistos.size(), 2);
    fluxo.pedirNecessario(this, [&](std::optional<QString> v) { vistos << v.value_or("-"); });
    QTRY_COMPARE(vistos.size(), 3);
    QCOMPARE(vistos, (QStringList{esperado, esperado, esperado}));
    // One read locally, none remotely.
    QCOMPARE(leituras, local ? 1 : 0);
}

void TstFluxo::falhaAoAbrirViraAviso() {
    Palco palco;
    // Opening fails in the stage with this reason.
    palco.falhaAoAbrir = QStringLiteral("arquivo não encontrado");
    Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
    QSignalSpy avisos(&fluxo, &Fluxo::aviso);
    fluxo.continuar();
    fluxo.instalar(opcoes());
    // abrirClient opens the folder instalar chose and reports a failure through the aviso signal
    // with the reason quoted.
    fluxo.abrirClient();
    QTRY_COMPARE(avisos.count(), 1);
    QCOMPARE(avisos[0][0].toString(),
             QStringLiteral("Não consegui abrir o lumora: arquivo não encontrado"));
    QCOMPARE(palco.abertos, QStringList{QStringLiteral("C:\\Jogos\\lumora")});
}

void TstFluxo::fecharOFluxoCancelaODownload() {
    Palco palco;
    std::stop_token parada;
    {
        Fluxo fluxo(std::nullopt, remoto(), palco.operacoes());
        fluxo.iniciar();
        // Token of the running download's stop request, kept beyond the flow's lifetime.
        parada = palco.download->parada();
        QVERIFY(!parada.stop_requested());
    }
    // Destroying the flow requests its download to stop.
    QVERIFY(parada.stop_requested());
}

QTEST_GUILESS_MAIN(TstFluxo)
#include "tst_fluxo.moc"
