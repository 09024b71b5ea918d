// The scan driver: phases, pacing by an injected clock (no test sleeps), the three endings,
// cancelling, and pointing at a folder.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <mutex>
#include "core/base/falhas.h"

#include "core/base/trabalho.h"
#include "core/scan/fonte_io.h"

using namespace lumora;
using namespace std::chrono_literals;

namespace {

// A clock that only moves when the scan waits or the work says it took time.
struct RelogioFalso {
    // Guards agora and esperas, which the scan's worker writes through the lambdas below while the
    // test thread reads them after the work has ended.
    std::mutex m;
    // Starts at zero and moves only through esperar or passar, so every time in a test is exact
    // and no test sleeps.
    std::chrono::microseconds agora{0};
    QList<qint64> esperas;  // microseconds asked, in order

    // Both lambdas capture this, so the RelogioFalso must outlive the scan; each test keeps it on
    // its stack, and ouvirAteOFim waits for the work to finish before returning.
    Relogio relogio() {
        Relogio r;
        r.agora = [this] {
            std::lock_guard t(m);
            return agora;
        };
        // A wait is recorded and then jumps the clock by the full amount at once; the stop token
        // is ignored, so a cancelled wait here also ends immediately.
        r.esperar = [this](std::chrono::microseconds quanto, std::stop_token) {
            std::lock_guard t(m);
            esperas.append(quanto.count());
            agora += quanto;
        };
        return r;
    }
    void passar(std::chrono::microseconds quanto) {
        std::lock_guard t(m);
        agora += quanto;
    }
};

// Gives each state a string that QCOMPARE can print: a loading state yields its phase text, the
// two other endings fixed names, and a failure its message after a prefix, so Falhou{"sem disco"}
// becomes "Falhou: sem disco".
QString nome(const Carga& c) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Carregando>) return v.texto;
            if constexpr (std::is_same_v<T, Pronto>) return QStringLiteral("Pronto");
            if constexpr (std::is_same_v<T, SemJogos>) return QStringLiteral("SemJogos");
            if constexpr (std::is_same_v<T, Falhou>) return QStringLiteral("Falhou: ") + v.mensagem;
        },
        c);
}

// States and their names in arrival order; fim is set only by the completion callback and falhou
// only by the failure callback.
struct Coleta {
    QList<Carga> estados;
    QStringList nomes;
    bool fim = false;
    bool falhou = false;
};

// With the default -1 the state count never matches, so the listener runs to the end; with 1 it
// cancels right after the first state and quits the loop itself instead of waiting for completion.
Coleta ouvirAteOFim(Sequencia<Carga> s, int cancelarApos = -1) {
    Coleta c;
    QEventLoop laco;
    // Declared before the call so the state callback can cancel through it by reference.
    Assinatura a;
    a = s.ouvir(
        [&](const Carga& carga) {
            c.estados.append(carga);
            c.nomes.append(nome(carga));
            if (c.estados.size() == cancelarApos) {
                a.cancelar();
                laco.quit();
            }
        },
        [&](const Falha&) { c.falhou = true; },
        [&] {
            c.fim = true;
            laco.quit();
        });
    // A 20 s bound: a scan that never ends quits the loop with fim still false, so the test fails
    // instead of hanging.
    QTimer::singleShot(20000, &laco, &QEventLoop::quit);
    // Completion may already have arrived while ouvir was subscribing; entering the loop then
    // would only wait out the timer.
    if (!c.fim) laco.exec();
    // The worker's writes to the test's stand-ins are read after this, once it has ended.
    esperarTrabalhos(10000);
    return c;
}

// A fixed UTC date and no executable keep the game independent of the clock and of the disk.
JogoInstalado jogo(const QString& titulo, Loja loja, const QString& pasta) {
    return JogoInstalado{titulo, loja, pasta, std::nullopt,
                         QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)};
}

// One root that is also the only library, and accounts 111 and 222, in that order, whose config
// folders lie under that root's userdata.
SteamInstall comSteam() {
    SteamInstall i;
    i.roots = {QStringLiteral("C:\\Steam")};
    i.libraries = i.roots;
    i.accounts = {
        SteamAccount{QStringLiteral("111"), QStringLiteral("C:\\Steam\\userdata\\111\\config"), {}},
        SteamAccount{
            QStringLiteral("222"), QStringLiteral("C:\\Steam\\userdata\\222\\config"), {}}};
    return i;
}

// Every reader returns nothing except procurar, which hands back a copy of the given Procura;
// montar is the real montarRevelacao, so the ending is built as it is outside the tests.
LeitoresDoScan leitores(Procura procura) {
    LeitoresDoScan l;
    l.procurar = [procura](const std::optional<QString>&) { return procura; };
    l.lerBiblioteca = [](const SteamInstall&, const std::vector<SteamAccount>&) {
        return Library();
    };
    l.lerConquistas = [](Library&, const QString&, const QStringList&) {
        return AchievementScan();
    };
    l.montar = &montarRevelacao;
    return l;
}

// The four phase texts in the order the scan shows them; a scan that finds nothing stops after the
// first.
const QString kFase0 = QStringLiteral("Procurando seus jogos...");
const QString kFase1 = QStringLiteral("Lendo sua biblioteca...");
const QString kFase2 = QStringLiteral("Reconstruindo suas conquistas...");
const QString kFase3 = QStringLiteral("Analisando sua jornada de jogador...");

}  // namespace

class TstFonte : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(esperarTrabalhos(5000)); }

    // Nothing installed and no Steam: the scan ends after phase 0 with three lines, discovery's
    // note first, then the stores line, then the hand-added line.
    void nadaAchado() {
        RelogioFalso relogio;
        Procura p;
        p.install.notes = {QStringLiteral("Steam não encontrada neste PC.")};
        const Coleta c =
            ouvirAteOFim(detail::carregar(std::nullopt, leitores(p), relogio.relogio()));
        QCOMPARE(c.nomes, (QStringList{kFase0, QStringLiteral("SemJogos")}));
        QCOMPARE(std::get<SemJogos>(c.estados[1]).linhas,
                 (QStringList{QStringLiteral("Steam não encontrada neste PC."),
                              QStringLiteral("Epic Games, GOG e Xbox: nenhum jogo instalado."),
                              QStringLiteral("Nenhum jogo apontado à mão.")}));
        // The work took no time on the fake clock, so phase 0 waits its whole minimum of 1'250'000
        // µs.
        QCOMPARE(relogio.esperas, (QList<qint64>{1'250'000}));
        QVERIFY(c.fim && !c.falhou);
    }

    // The work's own time counts toward the minimum; longer work is never cut.
    void ritmoDescontaOTrabalho() {
        RelogioFalso relogio;
        Procura p;
        p.install = comSteam();
        p.varredura.jogos = {
            jogo(QStringLiteral("Hades"), Loja::epic, QStringLiteral("D:\\Epic\\Hades"))};
        LeitoresDoScan l = leitores(p);
        // Charging time with passar rather than a wait makes the 1 s count as work, which the
        // pacing must subtract.
        l.procurar = [&relogio, p](const std::optional<QString>&) {
            relogio.passar(1'000'000us);
            return p;
        };
        // 2 s is more than the 1.25 s minimum, so phase 1 gets no wait at all.
        l.lerBiblioteca = [&relogio](const SteamInstall&, const std::vector<SteamAccount>&) {
            relogio.passar(2'000'000us);
            return Library();
        };
        const Coleta c = ouvirAteOFim(detail::carregar(std::nullopt, l, relogio.relogio()));
        QCOMPARE(c.nomes, (QStringList{kFase0, kFase1, kFase2, kFase3, QStringLiteral("Pronto")}));
        // Phase 0: 1.0 s of work and 0.25 s more; phase 1: 2 s of work, no wait; phases 2 and 3.
        QCOMPARE(relogio.esperas, (QList<qint64>{250'000, 1'250'000, 1'250'000}));
        const Revelacao& r = std::get<Pronto>(c.estados.back()).revelacao;
        // The one Epic game from the sweep is the only game, because the library is empty.
        QCOMPARE(r.jogos().size(), 1);
        // The Epic game was never opened: the backlog counts installed games of every store.
        QCOMPARE(r.fatos().size(), 1);
        QCOMPARE(r.fatos()[0].tipo, TipoFato::backlog);
    }

    // A reader that throws costs its phase's data and becomes a note; only a scan that could
    // not look at the PC at all fails.
    void leituraQueFalhaViraNota() {
        RelogioFalso relogio;
        Procura p;
        p.install = comSteam();
        LeitoresDoScan l = leitores(p);
        // The throw happens in phase 1; the scan still reaches Pronto, and the message becomes a
        // note under the store's label.
        l.lerBiblioteca = [](const SteamInstall&, const std::vector<SteamAccount>&) -> Library {
            throw Erro(QStringLiteral("biblioteca quebrada"));
        };
        const Coleta c = ouvirAteOFim(detail::carregar(std::nullopt, l, relogio.relogio()));
        QCOMPARE(c.nomes, (QStringList{kFase0, kFase1, kFase2, kFase3, QStringLiteral("Pronto")}));
        QCOMPARE(std::get<Pronto>(c.estados.back()).notas,
                 QStringList{QStringLiteral("Steam: biblioteca quebrada")});
        QVERIFY(c.fim && !c.falhou);

        // Same readers, now with discovery itself throwing: the scan gives up after phase 0 and
        // the failure carries the message. The fake clock keeps the waits recorded in the first
        // run; they are not checked here.
        l.procurar = [](const std::optional<QString>&) -> Procura {
            throw Erro(QStringLiteral("sem disco"));
        };
        const Coleta d = ouvirAteOFim(detail::carregar(std::nullopt, l, relogio.relogio()));
        QCOMPARE(d.nomes, (QStringList{kFase0, QStringLiteral("Falhou: sem disco")}));
    }

    void semContaNaBibliotecaContaUm() {
        RelogioFalso relogio;
        Procura p;
        p.install = comSteam();
        LeitoresDoScan l = leitores(p);
        std::vector<SteamAccount> lidas;
        l.lerBiblioteca = [&lidas](const SteamInstall&, const std::vector<SteamAccount>& contas) {
            lidas = contas;
            Library lib;
            // One library entry of 30 minutes whose only account id, 999, matches neither account
            // of comSteam.
            LibraryEntry& e = lib.entry(QStringLiteral("10"));
            e.minutes = 30;
            e.accountIds = {QStringLiteral("999")};
            return lib;
        };
        QStringList raizes;
        // Records each call as root|accounts, so the check sees both which root and which accounts
        // were read.
        l.lerConquistas = [&raizes](Library&, const QString& raiz, const QStringList& contas) {
            raizes.append(raiz + u'|' + contas.join(u','));
            return AchievementScan();
        };
        int contas = -1;
        // Wraps the real builder only to catch n, the count of accounts with history it is given.
        l.montar = [&contas](const Library& a, const AchievementScan& b, const Atividades& c, int n,
                             const QList<JogoInstalado>& d, bool e) {
            contas = n;
            return montarRevelacao(a, b, c, n, d, e);
        };
        const Coleta c = ouvirAteOFim(detail::carregar(std::nullopt, l, relogio.relogio()));
        QCOMPARE(c.nomes.back(), QStringLiteral("Pronto"));
        QCOMPARE(contas, 1);
        // Every account is handed to the library, the PC's first; achievements are read for
        // the account of the hours (here none is named, so the PC's), under its own root.
        QCOMPARE(lidas.size(), std::size_t(2));
        QCOMPARE(lidas[0].id, QStringLiteral("111"));
        QCOMPARE(raizes, QStringList{QStringLiteral("C:\\Steam|111")});
    }

    // "b" is both a discovery note and a sweep error and must appear once; the order is notes, the
    // empty-stores line, the hand-added line, then the remaining errors.
    void notaRepetidaUmaVez() {
        SteamInstall install;
        install.notes = {QStringLiteral("a"), QStringLiteral("b")};
        VarreduraDeJogos v;
        v.erros = {QStringLiteral("b"), QStringLiteral("Epic: acesso negado")};
        v.lojasQueFalharam = {QStringLiteral("Epic")};
        // A listed path that is not found gives the line about hand-added games having moved,
        // instead of "Nenhum jogo apontado à mão."
        v.apontados = {QStringLiteral("D:\\sumiu")};
        // Epic could not be read: the line says nothing of it.
        QCOMPARE(
            detail::diagnostico(install, v),
            (QStringList{QStringLiteral("a"), QStringLiteral("b"),
                         QStringLiteral("GOG e Xbox: nenhum jogo instalado."),
                         QStringLiteral("Os jogos apontados à mão não estão mais onde estavam."),
                         QStringLiteral("Epic: acesso negado")}));
    }

    // The root is the config folder without its trailing userdata/<id>/config; both separators are
    // covered, and the native row also ends in a slash.
    void raizDaConta_data() {
        QTest::addColumn<QString>("configDir");
        QTest::addColumn<QString>("raiz");
        QTest::newRow("windows") << "C:\\Steam\\userdata\\1\\config"
                                 << "C:\\Steam";
        QTest::newRow("nativo") << "/home/a/.steam/userdata/1/config/"
                                << "/home/a/.steam";
    }
    void raizDaConta() {
        QFETCH(QString, configDir);
        QFETCH(QString, raiz);
        QCOMPARE(detail::raizDaConta(SteamAccount{QStringLiteral("1"), configDir, {}}), raiz);
    }

    // Cancelled after its first state, the scan delivers nothing more and stops before
    // reading the library.
    void cancelarDepoisDoPrimeiroEstado() {
        Procura p;
        p.install = comSteam();
        LeitoresDoScan l = leitores(p);
        std::atomic<bool> leuBiblioteca = false;
        std::atomic<bool> procurou = false;
        l.procurar = [&procurou, p](const std::optional<QString>&) {
            procurou = true;
            return p;
        };
        l.lerBiblioteca = [&leuBiblioteca](const SteamInstall&, const std::vector<SteamAccount>&) {
            leuBiblioteca = true;
            return Library();
        };
        // The phase's pacing is still running when the listener cancels.
        Relogio real = Relogio::doSistema();
        // A real 10 s wait that honours the stop token: the worker is still in phase 0's pacing
        // when the listener cancels, and only the token can end it early.
        real.esperar = [](std::chrono::microseconds, std::stop_token parada) {
            Relogio::doSistema().esperar(std::chrono::seconds(10), parada);
        };
        const Coleta c = ouvirAteOFim(detail::carregar(std::nullopt, l, real), 1);
        // 5 s is less than the 10 s wait, so this passes only if cancelling cut the wait short.
        QVERIFY(esperarTrabalhos(5000));
        // Delivers any state the worker queued before it stopped, so a late delivery would show up
        // in the checks below.
        QCoreApplication::processEvents();
        QCOMPARE(c.nomes, QStringList{kFase0});
        QVERIFY(!leuBiblioteca);
    }

    void apontar_data() {
        QTest::addColumn<bool>("comSteamapps");
        QTest::addColumn<bool>("comLista");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("raiz da steam, nada escrito") << true << true << "raiz";
        QTest::newRow("sem lugar para a lista")
            << false << false << "Não sei onde guardar a lista de jogos neste sistema.";
        QTest::newRow("pasta vazia recusada")
            << false << true
            << "Não achei o executável de um jogo nessa pasta. Escolha a pasta onde ele está "
               "instalado.";
    }
    // Three cases: a folder with steamapps and an exe is taken as a Steam root; with no place for
    // the list and an empty folder, the missing place is the reason given; with a place but no
    // exe, the folder is refused.
    void apontar() {
        QFETCH(bool, comSteamapps);
        QFETCH(bool, comLista);
        QFETCH(QString, esperado);
        QTemporaryDir dir;
        const QString pasta = dir.filePath(QStringLiteral("Jogo"));
        QVERIFY(QDir().mkpath(pasta));
        if (comSteamapps) {
            QVERIFY(QDir().mkpath(pasta + QStringLiteral("/steamapps")));
            QFile exe(pasta + QStringLiteral("/jogo.exe"));
            // Opening for writing creates an empty jogo.exe; the file is closed when exe leaves
            // the block.
            QVERIFY(exe.open(QIODevice::WriteOnly));
        }
        const QString lista = dir.filePath(QStringLiteral("lumora/jogos-adicionados.txt"));
        std::optional<QString> arquivo;
        if (comLista) arquivo = lista;

        QList<Apontado> vistos;
        bool fim = false;
        QEventLoop laco;
        // fim is set only by completion; otherwise the 10 s timer below ends the wait and the
        // check on fim fails.
        Assinatura a = detail::apontarPasta(pasta, arquivo)
                           .ouvir([&](const Apontado& x) { vistos.append(x); }, {},
                                  [&] {
                                      fim = true;
                                      laco.quit();
                                  });
        QTimer::singleShot(10000, &laco, &QEventLoop::quit);
        if (!fim) laco.exec();
        QVERIFY(fim);
        QCOMPARE(vistos.size(), 1);
        if (esperado == QLatin1String("raiz"))
            QCOMPARE(std::get<RaizDaSteam>(vistos[0]).raiz, pasta);
        else
            QCOMPARE(std::get<NaoApontado>(vistos[0]).motivo, esperado);
        // In every row nothing is written: not for a Steam root, and not when the folder is
        // refused.
        QVERIFY(!QFile::exists(lista));
    }
};

QTEST_GUILESS_MAIN(TstFonte)
#include "tst_fonte.moc"
