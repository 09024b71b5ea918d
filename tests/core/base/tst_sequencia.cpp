// The contract every progress sequence relies on: lazy start, queued delivery on the
// listener's thread, at most one failure, nothing after a cancel, workers that stop.
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <future>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "core/base/falhas.h"
#include "core/base/sequencia.h"
#include "core/base/trabalho.h"

using namespace lumora;

// Each slot checks one rule of Sequencia, Emissor, Assinatura or the worker helpers; ordens and
// combinadores drive scripted producers, while the other slots target single cases.
class TstSequencia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ordens_data();
    void ordens();
    void soComecaAoSerOuvida();
    void segundoOuvinteFalha();
    void cancelarDuasVezesRodaOsGanchosUmaVez();
    void entregaNaThreadDoOuvinte();
    void cancelarAntesDoTrabalhadorComecar();
    void cancelarParaOTrabalhadorEntrePedacos();
    void sairComEntregasPendentes();
    void trabalhadorTerminaUmaVez_data();
    void trabalhadorTerminaUmaVez();
    void combinadores_data();
    void combinadores();
    void adiadaSoFabricaAoSerOuvida();
    void prioridadeSoDaThread();
};

// Producer script: "eN" event N, "f" failure, "x" end. The listener cancels after it has
// seen `cancelarApos` events (0: right after listening, before anything is delivered; -1 never).
void TstSequencia::ordens_data() {
    QTest::addColumn<QString>("roteiro");
    QTest::addColumn<int>("cancelarApos");
    QTest::addColumn<QString>("visto");

    QTest::newRow("eventos e fim") << "e1 e2 x" << -1 << "e1 e2 fim";
    QTest::newRow("falha termina") << "e1 f" << -1 << "e1 F fim";
    // After a failure the listener still gets its end callback, but later events, failures and
    // ends are dropped.
    QTest::newRow("nada depois da falha") << "f e1 f x" << -1 << "F fim";
    QTest::newRow("nada depois do fim") << "x e1 f" << -1 << "fim";
    // Without an end in the script, the end callback never runs.
    QTest::newRow("sem fim nao termina") << "e1" << -1 << "e1";
    // Cancelling right after ouvir drops the deliveries the producer has already queued by then.
    QTest::newRow("cancelar antes da entrega") << "e1 e2 x" << 0 << "";
    QTest::newRow("cancelar no meio") << "e1 e2 e3 x" << 1 << "e1";
    QTest::newRow("cancelar antes da falha") << "e1 f" << 1 << "e1";
    QTest::newRow("cancelar depois do fim") << "e1 x" << 2 << "e1 fim";
}

void TstSequencia::ordens() {
    QFETCH(QString, roteiro);
    QFETCH(int, cancelarApos);
    QFETCH(QString, visto);

    // The producer runs the whole script at once; each call only queues a delivery for the
    // listener.
    Sequencia<int> s([roteiro](Emissor<int> e) {
        for (const QString& passo : roteiro.split(u' ')) {
            if (passo == QLatin1String("f"))
                e.falha(Falha::outra(QStringLiteral("quebrou")));
            else if (passo == QLatin1String("x"))
                e.fim();
            else
                e.evento(passo.mid(1).toInt());
        }
    });
    QStringList log;
    int eventos = 0;
    // Declared before ouvir so the event callback can capture it by reference and cancel from
    // inside a delivery.
    Assinatura a;
    a = s.ouvir(
        [&](const int& v) {
            log << QStringLiteral("e%1").arg(v);
            // Cancelling during a delivery must stop every later one still queued: in the
            // "cancelar no meio" row, e2, e3 and the end are dropped.
            if (++eventos == cancelarApos) a.cancelar();
        },
        [&](const Falha& f) {
            QCOMPARE(f.texto, QStringLiteral("quebrou"));
            log << QStringLiteral("F");
        },
        [&] { log << QStringLiteral("fim"); });
    // The producer has already run, yet nothing reaches the listener until the event loop turns.
    QVERIFY(log.isEmpty());  // never synchronous
    if (cancelarApos == 0) a.cancelar();
    // Several loop turns let every queued delivery run before the log is compared.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QCOMPARE(log.join(u' '), visto);
}

// The producer must not run at construction, nor from anything it queues then, but only when ouvir
// is called, and then synchronously.
void TstSequencia::soComecaAoSerOuvida() {
    int inicios = 0;
    Sequencia<int> s([&](Emissor<int> e) {
        ++inicios;
        e.fim();
    });
    QCoreApplication::processEvents();
    QCOMPARE(inicios, 0);
    // Empty callbacks still count as a listener and start the producer.
    s.ouvir({});
    QCOMPARE(inicios, 1);
}

// A sequence takes one listener: a second ouvir gets a failure instead of events, and the producer
// does not run again.
void TstSequencia::segundoOuvinteFalha() {
    int inicios = 0;
    Sequencia<int> s([&](Emissor<int> e) {
        ++inicios;
        e.evento(1);
    });
    s.ouvir({});
    bool falhou = false;
    s.ouvir([](const int&) { QFAIL("o segundo ouvinte não recebe eventos"); },
            [&](const Falha&) { falhou = true; });
    // The failure arrives through the event loop, hence QTRY_VERIFY.
    QTRY_VERIFY(falhou);
    QCOMPARE(inicios, 1);
}

// Hooks from aoCancelar run once however often cancelar is called, and the producer's stop token
// is requested.
void TstSequencia::cancelarDuasVezesRodaOsGanchosUmaVez() {
    int ganchos = 0;
    std::stop_token token;
    Sequencia<int> s([&](Emissor<int> e) {
        token = e.parada();
        e.aoCancelar([&] { ++ganchos; });
    });
    Assinatura a = s.ouvir({});
    QVERIFY(a.ativa());
    a.cancelar();
    a.cancelar();
    QCOMPARE(ganchos, 1);
    QVERIFY(token.stop_requested());
    QVERIFY(!a.ativa());
}

// noTrabalhador runs its function on another thread; the 100 events must reach the listener on the
// calling thread, in order, and returning from the function ends the sequence.
void TstSequencia::entregaNaThreadDoOuvinte() {
    auto s =
        noTrabalhador<int>(QStringLiteral("o teste"), [](const Emissor<int>& e, std::stop_token) {
            for (int i = 1; i <= 100; ++i) e.evento(i);
        });
    QList<int> vistos;
    bool terminou = false;
    QThread* principal = QThread::currentThread();
    s.ouvir(
        [&](const int& v) {
            QCOMPARE(QThread::currentThread(), principal);
            vistos << v;
        },
        {}, [&] { terminou = true; });
    QTRY_VERIFY(terminou);
    QCOMPARE(vistos.size(), 100);
    for (int i = 0; i < 100; ++i) QCOMPARE(vistos[i], i + 1);
    // The worker must be done within 5000 ms before the test ends.
    QVERIFY(esperarTrabalhos(5000));
}

// The worker blocks until the listener has cancelled, so it starts with its stop already
// requested; the event it still emits must not be delivered.
void TstSequencia::cancelarAntesDoTrabalhadorComecar() {
    std::atomic<bool> viuParada{false};
    std::promise<void> cancelou;
    auto s = noTrabalhador<int>(QStringLiteral("o teste"),
                                [&viuParada, vez = cancelou.get_future().share()](
                                    const Emissor<int>& e, std::stop_token parada) {
                                    vez.wait();  // the listener has cancelled by now
                                    viuParada = parada.stop_requested();
                                    e.evento(1);
                                });
    bool algo = false;
    Assinatura a = s.ouvir([&](const int&) { algo = true; }, [&](const Falha&) { algo = true; },
                           [&] { algo = true; });
    a.cancelar();
    cancelou.set_value();
    QVERIFY(esperarTrabalhos(5000));
    QVERIFY(viuParada);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QVERIFY(!algo);
}

// The worker checks its stop token between chunks; cancelling at the third event must stop it long
// before the cap of 100000, and chunks it emitted meanwhile are not delivered.
void TstSequencia::cancelarParaOTrabalhadorEntrePedacos() {
    std::atomic<int> pedacos{0};
    auto s = noTrabalhador<int>(QStringLiteral("o teste"),
                                [&pedacos](const Emissor<int>& e, std::stop_token parada) {
                                    while (!parada.stop_requested() && pedacos < 100000) {
                                        e.evento(++pedacos);
                                        // At 200 µs per chunk the cap is about 20 s away, so
                                        // reaching it would mean the stop was never seen.
                                        QThread::usleep(200);
                                    }
                                });
    int recebidos = 0;
    Assinatura a;
    a = s.ouvir([&](const int&) {
        if (++recebidos == 3) a.cancelar();
    });
    QTRY_VERIFY(recebidos >= 3);
    QVERIFY(esperarTrabalhos(5000));
    QVERIFY(pedacos < 100000);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QCOMPARE(recebidos, 3);
}

// The program ends while deliveries are still queued (the setup ends right after launching
// the client): tearing down the application must not hang on them.
void TstSequencia::sairComEntregasPendentes() {
    // The child is this same executable, whose main treats the flag as a separate mode; a hang
    // shows as waitForFinished giving up after 20 s.
    QProcess filho;
    filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--sair-com-pendentes")});
    QVERIFY(filho.waitForFinished(20000));
    QCOMPARE(filho.exitStatus(), QProcess::NormalExit);
    QCOMPARE(filho.exitCode(), 0);
}

// Script for the worker: "eN" event, "f" failure, "x" end, "r" the program's own Erro, "m"
// bad_alloc, "s" system_error EACCES, "i" an int thrown, "q" a QString thrown. The worker returns
// at the script's end; the listener must see exactly one end, and a failure instead of a crash.
void TstSequencia::trabalhadorTerminaUmaVez_data() {
    QTest::addColumn<QString>("roteiro");
    QTest::addColumn<QString>("visto");
    // The worker's name, "o leitor", is capitalised into the stopping phrase; each thrown
    // exception gives this failure with its Portuguese description, followed by one end.
    const QString parou = QStringLiteral("F:O leitor parou por um erro inesperado: ");
    QTest::newRow("volta sem terminar") << "e1 e2"
                                        << "e1 e2 fim";
    QTest::newRow("termina e volta") << "e1 x"
                                     << "e1 fim";
    QTest::newRow("falha e volta") << "e1 f"
                                   << "e1 F:quebrou fim";
    QTest::newRow("exceção comum") << "e1 r"
                                   << "e1 " + parou + "estragou. fim";
    QTest::newRow("sem memória") << "m" << parou + "faltou memória. fim";
    QTest::newRow("erro do sistema em português") << "s" << parou + "acesso negado. fim";
    QTest::newRow("exceção que não é std") << "i" << parou + "motivo desconhecido. fim";
    // A thrown QString is taken as the reason itself.
    QTest::newRow("texto lançado") << "q" << parou + "texto próprio. fim";
    // Once the sequence has ended or failed, a later exception from the worker adds no failure and
    // no second end.
    QTest::newRow("exceção depois do fim") << "x r"
                                           << "fim";
    QTest::newRow("exceção depois da falha") << "f r"
                                             << "F:quebrou fim";
}

void TstSequencia::trabalhadorTerminaUmaVez() {
    QFETCH(QString, roteiro);
    QFETCH(QString, visto);
    auto s = noTrabalhador<int>(
        QStringLiteral("o leitor"), [roteiro](const Emissor<int>& e, std::stop_token) {
            for (const QString& passo : roteiro.split(u' ')) {
                if (passo == QLatin1String("f"))
                    e.falha(Falha::outra(QStringLiteral("quebrou")));
                else if (passo == QLatin1String("x"))
                    e.fim();
                else if (passo == QLatin1String("r"))
                    throw Erro(QStringLiteral("estragou"));
                else if (passo == QLatin1String("m"))
                    throw std::bad_alloc();
                else if (passo == QLatin1String("s"))
                    throw std::system_error(EACCES, std::generic_category(), "open");
                else if (passo == QLatin1String("i"))
                    throw 7;
                else if (passo == QLatin1String("q"))
                    throw QStringLiteral("texto próprio");
                else
                    e.evento(passo.mid(1).toInt());
            }
        });
    QStringList log;
    int fins = 0;
    s.ouvir([&](const int& v) { log << QStringLiteral("e%1").arg(v); },
            [&](const Falha& f) { log << QStringLiteral("F:") + f.texto; },
            [&] {
                log << QStringLiteral("fim");
                ++fins;
            });
    // Waits for the first end, then lets the worker finish and drains the loop to show that no
    // second end follows.
    QTRY_COMPARE(fins, 1);
    QVERIFY(esperarTrabalhos(5000));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QCOMPARE(fins, 1);
    QCOMPARE(log.join(u' '), visto);
}

namespace {
// A part of a combined sequence: counts its starts and the cancel hooks that reached it.
struct Parte {
    int inicios = 0;
    int ganchos = 0;
};

// Script as in `ordens`; a script without "x" or "f" leaves the part open.
Sequencia<int> parte(const QString& roteiro, Parte& p) {
    // The part is captured by reference, so pa and pb must outlive every listening; each start
    // registers one cancel hook before running its script.
    return Sequencia<int>([roteiro, &p](Emissor<int> e) {
        ++p.inicios;
        e.aoCancelar([&p] { ++p.ganchos; });
        // SkipEmptyParts makes an empty script emit nothing, where a plain split would yield one
        // empty step, read as event 0.
        for (const QString& passo : roteiro.split(u' ', Qt::SkipEmptyParts)) {
            if (passo == QLatin1String("f"))
                e.falha(Falha::outra(QStringLiteral("quebrou")));
            else if (passo == QLatin1String("x"))
                e.fim();
            else
                e.evento(passo.mid(1).toInt());
        }
    });
}
}  // namespace

// Each combinator over parts A and B: what the listener sees, how often each part started,
// and how many cancel hooks reached each. The listener cancels (twice) after `cancelarApos`
// events; -1 never.
void TstSequencia::combinadores_data() {
    // inicios and ganchos are compared as "A B" counts: "1 0" means A once and B never.
    QTest::addColumn<QString>("combinador");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("cancelarApos");
    QTest::addColumn<QString>("visto");
    QTest::addColumn<QString>("inicios");
    QTest::addColumn<QString>("ganchos");

    QTest::newRow("série") << "serie"
                           << "e1 x"
                           << "e2 x" << -1 << "e1 e2 fim"
                           << "1 1"
                           << "0 0";
    QTest::newRow("série: falha em A não começa B") << "serie"
                                                    << "e1 f"
                                                    << "e2 x" << -1 << "e1 F:quebrou fim"
                                                    << "1 0"
                                                    << "0 0";
    QTest::newRow("série: falha em B") << "serie"
                                       << "x"
                                       << "e2 f" << -1 << "e2 F:quebrou fim"
                                       << "1 1"
                                       << "0 0";
    // Cancelling during A reaches only A's hook, and B never starts.
    QTest::newRow("série: cancelar em A") << "serie"
                                          << "e1 e2"
                                          << "e3 x" << 1 << "e1"
                                          << "1 0"
                                          << "1 0";
    // By the second event A has already ended, so the cancel reaches only B.
    QTest::newRow("série: cancelar em B") << "serie"
                                          << "e1 x"
                                          << "e2 e3" << 2 << "e1 e2"
                                          << "1 1"
                                          << "0 1";
    // An empty series ends at once without starting anything.
    QTest::newRow("série vazia") << "serie0"
                                 << ""
                                 << "" << -1 << "fim"
                                 << "0 0"
                                 << "0 0";
    QTest::newRow("depois") << "depois"
                            << "e1 x"
                            << "e2 x" << -1 << "e1 e2 fim"
                            << "1 1"
                            << "0 0";
    // A failure in A ends the whole sequence, and B is never started.
    QTest::newRow("depois: nada após a falha") << "depois"
                                               << "f"
                                               << "e2 x" << -1 << "F:quebrou fim"
                                               << "1 0"
                                               << "0 0";
    QTest::newRow("depois: cancelar em B") << "depois"
                                           << "e1 x"
                                           << "e2" << 2 << "e1 e2"
                                           << "1 1"
                                           << "0 1";
    // mapear multiplies each event by 10; failures and ends pass untouched.
    QTest::newRow("mapear") << "mapear"
                            << "e1 e2 x"
                            << "" << -1 << "e10 e20 fim"
                            << "1 0"
                            << "0 0";
    QTest::newRow("mapear: falha passa") << "mapear"
                                         << "e1 f"
                                         << "" << -1 << "e10 F:quebrou fim"
                                         << "1 0"
                                         << "0 0";
    QTest::newRow("mapear: cancelar") << "mapear"
                                      << "e1 e2"
                                      << "" << 1 << "e10"
                                      << "1 0"
                                      << "1 0";
    QTest::newRow("mapearFalha") << "mapearFalha"
                                 << "e1 f"
                                 << "" << -1 << "e1 F:parou: quebrou fim"
                                 << "1 0"
                                 << "0 0";
    // seFalhar swallows A's failure and goes on with B's events and end.
    QTest::newRow("seFalhar: falha troca por B") << "seFalhar"
                                                 << "e1 f"
                                                 << "e2 x" << -1 << "e1 e2 fim"
                                                 << "1 1"
                                                 << "0 0";
    QTest::newRow("seFalhar: sem falha B não começa") << "seFalhar"
                                                      << "e1 x"
                                                      << "e2 x" << -1 << "e1 fim"
                                                      << "1 0"
                                                      << "0 0";
    // comecandoCom delivers 7 and 8 before anything from A.
    QTest::newRow("comecandoCom") << "comecandoCom"
                                  << "e1 x"
                                  << "" << -1 << "e7 e8 e1 fim"
                                  << "1 0"
                                  << "0 0";
    QTest::newRow("comecandoCom: cancelar nos primeiros") << "comecandoCom"
                                                          << "e1"
                                                          << "" << 1 << "e7"
                                                          << "1 0"
                                                          << "1 0";
    // The event that matches the predicate, 2, is not forwarded: A is cancelled there, which
    // reaches its hook, and B takes over, so e3 never shows.
    QTest::newRow("trocarQuando") << "trocar"
                                  << "e1 e2 e3 x"
                                  << "e9 x" << -1 << "e1 e9 fim"
                                  << "1 1"
                                  << "1 0";
    QTest::newRow("trocarQuando: sem o evento") << "trocar"
                                                << "e1 x"
                                                << "e9 x" << -1 << "e1 fim"
                                                << "1 0"
                                                << "0 0";
    QTest::newRow("trocarQuando: falha antes") << "trocar"
                                               << "e1 f"
                                               << "e9 x" << -1 << "e1 F:quebrou fim"
                                               << "1 0"
                                               << "0 0";
    // Both parts count a hook: A from the switch, B from the listener's cancel.
    QTest::newRow("trocarQuando: cancelar em B") << "trocar"
                                                 << "e1 e2"
                                                 << "e9 e10" << 2 << "e1 e9"
                                                 << "1 1"
                                                 << "1 1";
    QTest::newRow("adiada") << "adiada"
                            << "e1 x"
                            << "" << -1 << "e1 fim"
                            << "1 0"
                            << "0 0";
    QTest::newRow("adiada: cancelar") << "adiada"
                                      << "e1"
                                      << "" << 1 << "e1"
                                      << "1 0"
                                      << "1 0";
}

void TstSequencia::combinadores() {
    QFETCH(QString, combinador);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, cancelarApos);
    QFETCH(QString, visto);
    QFETCH(QString, inicios);
    QFETCH(QString, ganchos);

    Parte pa, pb;
    Sequencia<int> A = parte(a, pa);
    Sequencia<int> B = parte(b, pb);
    // A default Sequencia is not valid, so valida fails if no branch matched the combinator name.
    Sequencia<int> s;
    if (combinador == "serie")
        s = emSerie<int>({A, B});
    else if (combinador == "serie0")
        s = emSerie<int>({});
    else if (combinador == "depois")
        s = A.depois([B] { return B; });
    else if (combinador == "mapear")
        s = A.mapear([](const int& v) { return v * 10; });
    else if (combinador == "mapearFalha")
        s = A.mapearFalha([](const Falha& f) { return Falha::outra("parou: " + f.texto); });
    else if (combinador == "seFalhar")
        s = A.seFalhar([B](const Falha&) { return B; });
    else if (combinador == "comecandoCom")
        s = A.comecandoCom({7, 8});
    else if (combinador == "trocar")
        s = A.trocarQuando([](const int& v) { return v == 2; }, [B](const int&) { return B; });
    else if (combinador == "adiada")
        s = Sequencia<int>::adiada([A] { return A; });
    QVERIFY(s.valida());

    QStringList log;
    int eventos = 0;
    Assinatura as;
    as = s.ouvir(
        [&](const int& v) {
            log << QStringLiteral("e%1").arg(v);
            // Cancelling twice checks that each hook still runs once through every combinator.
            if (++eventos == cancelarApos) {
                as.cancelar();
                as.cancelar();
            }
        },
        [&](const Falha& f) { log << "F:" + f.texto; }, [&] { log << QStringLiteral("fim"); });
    QVERIFY(log.isEmpty());
    // More loop turns than in ordens give chained parts time to start and deliver.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QCOMPARE(log.join(u' '), visto);
    QCOMPARE(QStringLiteral("%1 %2").arg(pa.inicios).arg(pb.inicios), inicios);
    QCOMPARE(QStringLiteral("%1 %2").arg(pa.ganchos).arg(pb.ganchos), ganchos);
}

// adiada must call its factory only when the sequence is listened to, and then exactly once.
void TstSequencia::adiadaSoFabricaAoSerOuvida() {
    int fabricadas = 0;
    auto s = Sequencia<int>::adiada([&] {
        ++fabricadas;
        return Sequencia<int>::de({1});
    });
    QCoreApplication::processEvents();
    QCOMPARE(fabricadas, 0);
    bool fim = false;
    s.ouvir({}, {}, [&] { fim = true; });
    // The factory ran synchronously inside ouvir, but the end still comes through the event loop.
    QCOMPARE(fabricadas, 1);
    QTRY_VERIFY(fim);
}

// The scan's worker yields to the interface's thread; the rest of the program keeps its own.
void TstSequencia::prioridadeSoDaThread() {
#ifndef Q_OS_LINUX
    QSKIP("the per-thread nice value is Linux's");
#else
    // On Linux, a thread id passed with PRIO_PROCESS reads that single thread's nice value.
    const auto nice = [](pid_t t) { return getpriority(PRIO_PROCESS, static_cast<id_t>(t)); };
    const int principal = nice(::gettid());
    int antes = 0, depois = 0;
    std::thread([&] {
        antes = nice(::gettid());
        baixarPrioridadeDestaThread();
        depois = nice(::gettid());
    }).join();
    // The call raises nice by 5, capped at 19: from 0 it becomes 5, and from 17 it becomes 19.
    QCOMPARE(depois, std::min(antes + 5, 19));
    // Neither the main thread nor the query for the calling process may have changed.
    QCOMPARE(nice(::gettid()), principal);
    QCOMPARE(getpriority(PRIO_PROCESS, 0), principal);
#endif
}

// With the flag as its only argument, main runs the pending-deliveries scenario without QTest and
// returns its own exit code.
int main(int argc, char** argv) {
    if (argc == 2 && qstrcmp(argv[1], "--sair-com-pendentes") == 0) {
        QCoreApplication app(argc, argv);
        // Each sequence queues an event and an end as soon as it is listened to.
        std::vector<Assinatura> assinaturas;
        for (int i = 0; i < 3; ++i) {
            Sequencia<int> s([](Emissor<int> e) {
                e.evento(1);
                e.fim();
            });
            assinaturas.push_back(s.ouvir([](const int&) {}, {}, [] {}));
        }
        assinaturas.clear();  // the queued calls now hold the last references
        // Returning destroys the application while those deliveries are still queued; the parent
        // expects a normal exit with code 0.
        return 0;
    }
    // Any other arguments run the test slots under QTest.
    QCoreApplication app(argc, argv);
    TstSequencia t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_sequencia.moc"
