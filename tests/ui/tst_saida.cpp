// Closing the window: asked only while an accepted install runs; "Continuar instalando" keeps
// it going, "Cancelar e sair" stops the download and the unpack, waits for their workers to
// wind down and only then closes.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <thread>

#include "apoio/fila.h"
#include "apoio/leitura_imediata.h"
#include "apoio/palco_do_fluxo.h"
#include "core/base/trabalho.h"
#include "core/fluxo/fluxo.h"
#include "ui/movimento.h"
#include "ui/vista_do_fluxo.h"

using namespace lumora;

namespace {

constexpr std::int64_t S = 1000;

// A download and an unpack that run on workers until cancelled, then take a while to clean up,
// the way the real ones remove what they wrote; or until the test ends them with `fim`.
template <class T>
struct Trabalho {
    std::atomic<bool> comecou{false};
    std::atomic<int> parados{0};
    std::atomic<bool> limpando{false};
    std::mutex mutex;
    std::function<void(const Emissor<T>&)> fim;  // set by the test: the worker's last words

    void terminar(std::function<void(const Emissor<T>&)> f) {
        std::lock_guard l(mutex);
        fim = std::move(f);
    }
    Sequencia<T> sequencia() {
        return noTrabalhador<T>(QStringLiteral("o ensaio"),
                                [this](const Emissor<T>& e, std::stop_token parada) {
                                    comecou = true;
                                    while (!parada.stop_requested()) {
                                        {
                                            std::lock_guard l(mutex);
                                            if (fim) return fim(e);
                                        }
                                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                    }
                                    limpando = true;
                                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                    ++parados;
                                    limpando = false;
                                });
    }
};

struct Palco : teste::PalcoDoFluxo {
    Trabalho<Baixando> baixar;
    Trabalho<Progresso> desempacotar;

    OperacoesDoFluxo operacoes() {
        OperacoesDoFluxo o = PalcoDoFluxo::operacoes();
        o.baixar = [this](const PacoteRemoto&) { return baixar.sequencia(); };
        o.desempacotarPacote = [this](const QString&, const QString&) {
            return desempacotar.sequencia();
        };
        return o;
    }
};

PacoteRemoto remoto() {
    return *PacoteRemoto::deTextos(QStringLiteral("https://exemplo.invalid/client/x.tar.gz"),
                                   QString(64, u'a'), S, 3 * S);
}

enum class Momento { antesDeAceitar, baixando, desempacotando, falhou, pronto };

}  // namespace

Q_DECLARE_METATYPE(Momento)

class TstSaida : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { movimento::forcar(true); }
    void cleanupTestCase() { movimento::forcar(std::nullopt); }
    void cleanup() { QVERIFY(esperarTrabalhos(5000)); }

    void fecharNoMeio_data() {
        QTest::addColumn<Momento>("momento");
        QTest::addColumn<bool>("pergunta");
        QTest::newRow("antes de aceitar: fecha sem perguntar") << Momento::antesDeAceitar << false;
        QTest::newRow("baixando depois de aceitar") << Momento::baixando << true;
        QTest::newRow("desempacotando") << Momento::desempacotando << true;
        QTest::newRow("depois da falha: fecha sem perguntar") << Momento::falhou << false;
        QTest::newRow("depois de instalado: fecha sem perguntar") << Momento::pronto << false;
    }
    void fecharNoMeio() {
        QFETCH(Momento, momento);
        QFETCH(bool, pergunta);
        Palco palco;
        // Workers still cleaning up hold the stand-ins: they end before the stand-ins go.
        struct Espera {
            ~Espera() { esperarTrabalhos(5000); }
        } espera;
        Fluxo fluxo(std::nullopt, remoto(), palco.operacoes());
        VistaDoFluxo janela(fluxo, {}, leituraImediata());
        int perguntas = 0;
        bool resposta = false;
        janela.aoPerguntarSaida([&](QWidget*) {
            ++perguntas;
            return resposta;
        });
        janela.resize(1280, 800);
        janela.show();
        QTRY_VERIFY(palco.baixar.comecou.load());
        fluxo.continuar();
        if (momento != Momento::antesDeAceitar) fluxo.instalar(fluxo.opcoes());
        if (momento >= Momento::desempacotando) {
            palco.baixar.terminar([](const Emissor<Baixando>& e) {
                e.evento(Baixando{S, S, QStringLiteral("/cache/x.tar.gz")});
            });
            QTRY_VERIFY(palco.desempacotar.comecou.load());
        }
        if (momento == Momento::falhou) {
            palco.desempacotar.terminar([](const Emissor<Progresso>& e) {
                e.falha(FalhaNaInstalacao(QStringLiteral("Disco cheio.")));
            });
        }
        if (momento == Momento::pronto) {
            palco.desempacotar.terminar([](const Emissor<Progresso>& e) {
                Progresso p;
                p.feitos = p.total = S;
                p.concluido = true;
                e.evento(p);
            });
        }
        if (momento >= Momento::falhou) QTRY_COMPARE(trabalhosAtivos(), 0);
        teste::drenarFila();  // the screen has heard the last event

        if (!pergunta) {
            QVERIFY(janela.close());
            QCOMPARE(perguntas, 0);
            return;
        }
        // "Continuar instalando": nothing stops.
        QVERIFY(!janela.close());
        QCOMPARE(perguntas, 1);
        QVERIFY(janela.isVisible());
        QTest::qWait(50);
        QCOMPARE(palco.baixar.parados.load() + palco.desempacotar.parados.load(), 0);

        // "Cancelar e sair": the workers stop, and the window waits for them to finish.
        resposta = true;
        QVERIFY(!janela.close());
        QCOMPARE(perguntas, 2);
        QVERIFY(janela.saindo());
        QTRY_VERIFY(palco.baixar.limpando.load() || palco.desempacotar.limpando.load());
        QVERIFY(janela.isVisible());
        QVERIFY(!janela.close());  // closing again while leaving neither asks nor ends early
        QCOMPARE(perguntas, 2);
        QTRY_VERIFY(!janela.isVisible());
        QCOMPARE(trabalhosAtivos(), 0);
        QCOMPARE(palco.baixar.parados.load() + palco.desempacotar.parados.load(), 1);
    }

    // The real question: the default and Escape keep installing; only the other button leaves.
    void pergunta_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("botao");
        QTest::addColumn<bool>("sai");
        QTest::newRow("Enter fica") << int(Qt::Key_Return) << QString() << false;
        QTest::newRow("Escape fica") << int(Qt::Key_Escape) << QString() << false;
        QTest::newRow("Cancelar e sair sai") << 0 << "cancelarESair" << true;
    }
    void pergunta() {
        QFETCH(int, tecla);
        QFETCH(QString, botao);
        QFETCH(bool, sai);
        QString padrao;
        QTimer::singleShot(0, this, [&] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(caixa);
            padrao = caixa->defaultButton() ? caixa->defaultButton()->text() : QString();
            if (tecla) {
                QTest::keyClick(caixa, static_cast<Qt::Key>(tecla));
            } else {
                caixa->findChild<QAbstractButton*>(botao)->click();
            }
        });
        QWidget dono;
        QCOMPARE(perguntarSaida(&dono), sai);
        QCOMPARE(padrao, QStringLiteral("Continuar instalando"));
    }
};

QTEST_MAIN(TstSaida)
#include "tst_saida.moc"
