// The first screen over stand-in scans: what each load state shows (seal, phase marks, panels,
// total, call to action, list title, footer), pointing at a folder, and the report view.
#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QTest>

#include "apoio/fila.h"
#include "ui/aviso.h"
#include "ui/janela.h"
#include "ui/movimento.h"
#include "ui/tela.h"
#include "ui/tela_pecas.h"
#include "ui/troca.h"

using namespace lumora;

namespace {

// A scripted scan: the states are emitted in order, then the optional failure ends the sequence.
struct Roteiro {
    std::vector<Carga> estados;
    std::optional<Falha> falha;
};

// Builds one Steam game with the given minutes. jogadoHaPouco sets the last play two days before
// now.
JogoAchado jogo(const QString& titulo, std::int64_t minutos, bool jogadoHaPouco = false) {
    JogoAchado j;
    j.titulo = titulo;
    j.loja = QStringLiteral("Steam");
    j.minutos = minutos;
    if (jogadoHaPouco) j.ultimaVez = QDateTime::currentDateTime().addDays(-2);
    return j;
}

// Names the games "Jogo 1", "Jogo 2", … in the order of the given minutes, so tests can refer to a
// game by its index plus one.
QList<JogoAchado> jogos(QList<std::int64_t> minutos) {
    QList<JogoAchado> saida;
    for (qsizetype i = 0; i < minutos.size(); ++i)
        saida << jogo(QStringLiteral("Jogo %1").arg(i + 1), minutos[i]);
    return saida;
}

const QList<Fato> kFatos = {
    {QStringLiteral("42"), QStringLiteral("jogos na biblioteca"), TipoFato::escala}};
// The reason and texts shown when a report has no facts.
const Vazio kVazio{MotivoDoVazio::semHistorico, QStringLiteral("Ainda sem horas."),
                   QStringLiteral("Jogue um pouco.")};

// Wraps Revelacao::comFatos with the shared one-fact list kFatos, so each report built here has a
// facts panel.
Revelacao comFatos(QList<JogoAchado> js, std::int64_t minutos) {
    return Revelacao::comFatos(kFatos, std::move(js), minutos, 1);
}

// The scan stand-in: each call is kept, with the folder it was given, for the test to drive.
struct Leitura {
    // One call to carregar, with the folder it got (nullopt for the default scan) and the emitter
    // the test uses later to push states.
    struct Chamada {
        std::optional<QString> pasta;
        Emissor<Carga> emissor;
    };
    std::vector<Chamada> chamadas;
    // Folders passed to apontarPasta, in call order.
    std::vector<QString> apontadas;
    // The single reply apontarPasta emits. Tests that point at a folder must set it first, since
    // it is dereferenced.
    std::optional<Apontado> resposta;
    // What the folder picker returns; nullopt stands for a cancelled picker.
    std::optional<QString> escolha;
    int escolhas = 0;

    OperacoesDaLeitura operacoes() {
        OperacoesDaLeitura o;
        // The returned sequence emits nothing by itself: starting it only stores the emitter, and
        // states arrive when the test calls evento. It captures this, so the Leitura must outlive
        // any screen built from these operations.
        o.carregar = [this](const std::optional<QString>& pasta) {
            return Sequencia<Carga>([this, pasta](Emissor<Carga> e) {
                chamadas.push_back({pasta, e});
            });
        };
        o.apontarPasta = [this](const QString& pasta) {
            apontadas.push_back(pasta);
            return Sequencia<Apontado>::de({*resposta});
        };
        // Counts each picker opening in escolhas and returns escolha unchanged.
        o.escolherPasta = [this](QWidget*) {
            ++escolhas;
            return escolha;
        };
        return o;
    }
};

OperacoesDaLeitura roteiro(const Roteiro& r) {
    OperacoesDaLeitura o;
    // Ignores the folder. On start it emits every scripted state in order, then the failure if
    // there is one. r is captured by value, so the Roteiro need not outlive the screen.
    o.carregar = [r](const std::optional<QString>&) {
        return Sequencia<Carga>([r](Emissor<Carga> e) {
            for (const Carga& c : r.estados) e.evento(c);
            if (r.falha) e.falha(*r.falha);
        });
    };
    // Pointing at a folder yields nothing, and the picker always reports a cancel.
    o.apontarPasta = [](const QString&) { return Sequencia<Apontado>::vazia(); };
    o.escolherPasta = [](QWidget*) { return std::optional<QString>(); };
    return o;
}

// What the player sees: screens drop replaced pieces later, hidden until then.
template <class T = QWidget>
T* visivel(QWidget* tela, const QString& nome = QString()) {
    // Returns the first child of type T, filtered by name if one is given, that is visible
    // relative to tela. isVisibleTo does not depend on tela itself being shown, and it skips
    // replaced pieces that are still hidden.
    for (T* w : tela->findChildren<T*>(nome))
        if (w->isVisibleTo(tela)) return w;
    return nullptr;
}

template <class T>
QList<T*> visiveis(QWidget* tela, const QString& nome = QString()) {
    // Returns all matches in findChildren order. marcas reads that order as the phase order.
    QList<T*> saida;
    for (T* w : tela->findChildren<T*>(nome))
        if (w->isVisibleTo(tela)) saida << w;
    return saida;
}

// Finds the seal even when it is hidden. "<sem selo>" tells a missing seal apart from one with an
// empty name.
QString selo(QWidget* tela) {
    auto* s = tela->findChild<QWidget*>(QStringLiteral("selo"));
    return s ? s->accessibleName() : QStringLiteral("<sem selo>");
}

// One sign per phase row: v done, o running, - stopped, . pending; "" when the list is gone.
QString marcas(QWidget* tela) {
    // For example, phases 0 and 1 done with phase 2 running gives "vvo.".
    QString s;
    for (auto* l : visiveis<LinhaDeEtapa>(tela)) {
        switch (l->marca()) {
            case MarcaDaEtapa::feita:
                s += u'v';
                break;
            case MarcaDaEtapa::corrente:
                s += u'o';
                break;
            case MarcaDaEtapa::parada:
                s += u'-';
                break;
            case MarcaDaEtapa::pendente:
                s += u'.';
                break;
        }
    }
    return s;
}

// Reports the objectName of the piece currently held by the named Troca. It returns "<sem slot>"
// when the slot does not exist and an empty string when the slot holds nothing.
QString conteudo(QWidget* tela, const char* slot) {
    auto* t = tela->findChild<Troca*>(QString::fromLatin1(slot));
    if (!t) return QStringLiteral("<sem slot>");
    return t->atual() ? t->atual()->objectName() : QString();
}

// Checked in priority order: a visible Total's final text first, then the "semHoras" and
// "esqueleto" placeholders by name. Empty when none of them is visible.
QString textoDoTotal(QWidget* tela) {
    if (auto* t = visivel<Total>(tela)) return t->textoFinal();
    if (visivel(tela, QStringLiteral("semHoras"))) return QStringLiteral("semHoras");
    if (visivel(tela, QStringLiteral("esqueleto"))) return QStringLiteral("esqueleto");
    return QString();
}

// Text of the visible call-to-action button, or empty when none is visible.
QString chamada(QWidget* tela) {
    auto* b = visivel<QAbstractButton>(tela, QStringLiteral("chamada"));
    return b ? b->text() : QString();
}

QString rotulo(QWidget* tela, const char* nome) {
    auto* l = visivel<QLabel>(tela, QString::fromLatin1(nome));
    return l ? l->text() : QString();
}

}  // namespace

// Lets a Roteiro be stored in the estados data column.
Q_DECLARE_METATYPE(Roteiro)

class TstPrimeiroAcesso : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Motion is off for every test so animated values settle at once. cleanup hands the setting
    // back to the system.
    void init() { movimento::forcar(true); }
    void cleanup() { movimento::forcar(std::nullopt); }

    void estados_data() {
        // Carregando{f[i]} marks phase i as running, and every earlier phase as done.
        const auto& f = textosDasFases();
        QTest::addColumn<Roteiro>("roteiro");
        QTest::addColumn<QString>("selo");
        QTest::addColumn<QString>("marcas");
        QTest::addColumn<QString>("convite");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("chamada");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("rodape");

        // Phase 1 running after phase 0 gives "vo..". The total area shows the skeleton and there
        // is no button yet.
        QTest::newRow("carregando")
            << Roteiro{{Carregando{f[0]}, Carregando{f[1]}}, {}} << "Lendo seus jogos"
            << "vo.."
            << "convite"
            << "esqueleto" << QString() << QString() << QString();
        // Text that names no phase leaves phase 2 as the running one.
        QTest::newRow("fase desconhecida mantem a anterior")
            << Roteiro{{Carregando{f[2]}, Carregando{QStringLiteral("Contando estrelas...")}}, {}}
            << "Lendo seus jogos"
            << "vvo."
            << "convite"
            << "esqueleto" << QString() << QString() << QString();
        // SemJogos while phase 0 runs stops it ("-"), and the invite slot switches to the no-games
        // piece.
        QTest::newRow("sem jogos apos a fase 0")
            << Roteiro{{Carregando{f[0]}, SemJogos{{QStringLiteral("Steam: não achei.")}}}, {}}
            << "Nenhum jogo localizado"
            << "-..."
            << "semJogos" << QString() << "Instalar e jogar primeiro" << QString() << QString();
        // Falhou while phase 2 runs stops that phase, leaving the two before it done.
        QTest::newRow("falha na fase 2")
            << Roteiro{{Carregando{f[1]}, Carregando{f[2]}, Falhou{QStringLiteral("disco.")}}, {}}
            << "A leitura parou no meio"
            << "vv-."
            << "falhou" << QString() << "Instalar e jogar primeiro" << QString() << QString();
        // The sequence's own failure, after phase 1, is shown exactly like a Falhou state.
        QTest::newRow("erro da sequencia vira falha")
            << Roteiro{{Carregando{f[1]}}, Falha::outra(QStringLiteral("quebrou"))}
            << "A leitura parou no meio"
            << "v-.."
            << "falhou" << QString() << "Instalar e jogar primeiro" << QString() << QString();
        // 59 minutes shows no total and no hours in the seal. The next row shows that 60 minutes
        // is enough for "1 hora".
        QTest::newRow("59 minutos sem total")
            << Roteiro{{Carregando{f[3]}, Pronto{comFatos(jogos({59}), 59)}}, {}}
            << "Leitura concluída" << QString() << "convite" << QString() << "Começar a ganhar"
            << "Seus jogos" << QString();
        QTest::newRow("60 minutos com total")
            << Roteiro{{Carregando{f[3]}, Pronto{comFatos(jogos({60}), 60)}}, {}}
            << "Leitura concluída: 1 hora" << QString() << "convite"
            << "1 hora"
            << "Começar a ganhar"
            << "Seus jogos" << QString();
        // With no facts, the total area shows the semHoras placeholder even though a game list
        // exists.
        QTest::newRow("59 minutos com titulo vazio")
            << Roteiro{{Carregando{f[3]}, Pronto{Revelacao::semFatos(kVazio, jogos({59}), 59, 1)}},
                       {}}
            << "Leitura concluída" << QString() << "convite"
            << "semHoras"
            << "Começar a ganhar"
            << "Seus jogos" << QString();
        // With neither games nor facts, all four phases end done, there is no list title, and the
        // button asks the player to install and play first.
        QTest::newRow("sem jogos nem fatos")
            << Roteiro{{Carregando{f[3]}, Pronto{Revelacao::semFatos(kVazio, {}, 0, 0)}}, {}}
            << "Leitura concluída"
            << "vvvv"
            << "convite"
            << "semHoras"
            << "Instalar e jogar primeiro" << QString() << QString();
        // 4230 minutes is 70.5 hours, shown as 70. Nine games fill five list rows. The four past
        // those include the one with 0 minutes, which matches the footer counting three other
        // played games.
        QTest::newRow("sete cartoes")
            << Roteiro{{Pronto{comFatos(jogos({900, 800, 700, 600, 500, 400, 300, 30, 0}), 4230)}},
                       {}}
            << "Leitura concluída: 70 horas" << QString() << "convite"
            << "70 horas"
            << "Começar a ganhar"
            << "Mais jogados"
            << "+3 outros jogos jogados";
        // Eight games at 1 minute each: none reaches the card threshold, so the title stays "Seus
        // jogos", and the footer counts 8 − 5 = 3.
        QTest::newRow("oito linhas")
            << Roteiro{{Pronto{comFatos(jogos({1, 1, 1, 1, 1, 1, 1, 1}), 8)}}, {}}
            << "Leitura concluída" << QString() << "convite" << QString() << "Começar a ganhar"
            << "Seus jogos"
            << "+3 outros jogos";
        // Exactly five games leaves nothing for a footer.
        QTest::newRow("exatamente cinco linhas")
            << Roteiro{{Pronto{comFatos(jogos({0, 0, 0, 0, 0}), 0)}}, {}} << "Leitura concluída"
            << QString() << "convite" << QString() << "Começar a ganhar"
            << "Seus jogos" << QString();
        // With facts but no games there is no list, so neither title nor footer.
        QTest::newRow("so fatos") << Roteiro{{Pronto{comFatos({}, 0)}}, {}} << "Leitura concluída"
                                  << QString() << "convite" << QString() << "Começar a ganhar"
                                  << QString() << QString();
    }

    void estados() {
        QFETCH(Roteiro, roteiro);
        // The leading :: reaches the namespace function, because the local roteiro shadows it.
        TelaPrimeiroAcesso tela({}, ::roteiro(roteiro));
        tela.resize(1280, 800);
        tela.show();
        const int esperados = static_cast<int>(roteiro.estados.size()) + (roteiro.falha ? 1 : 0);
        // Scripts of up to two events include ones that end still loading, so the wait is skipped
        // for them. Longer scripts first wait for the seal to leave the loading text.
        QTRY_VERIFY(selo(&tela) != QStringLiteral("Lendo seus jogos") || esperados <= 2);
        teste::drenarFila();  // every queued state delivered

        QTEST(selo(&tela), "selo");
        QFETCH(QString, marcas);
        // An empty expected value skips the check rather than requiring the phase list to be gone.
        if (!marcas.isEmpty()) QCOMPARE(::marcas(&tela), marcas);
        QTEST(conteudo(&tela, "slotDoConvite"), "convite");
        QTEST(textoDoTotal(&tela), "total");
        QTEST(chamada(&tela), "chamada");
        QTEST(rotulo(&tela, "tituloDaLista"), "titulo");
        QTEST(rotulo(&tela, "textoDoRodape"), "rodape");
    }

    // The failure's text can be selected and copied.
    void falhaSelecionavel() {
        TelaPrimeiroAcesso tela({}, roteiro({{Falhou{QStringLiteral("E/S: o disco sumiu.")}}, {}}));
        tela.show();
        QTRY_VERIFY(visivel<QLabel>(&tela, QStringLiteral("erro")));
        auto* erro = visivel<QLabel>(&tela, QStringLiteral("erro"));
        QCOMPARE(erro->text(), QStringLiteral("E/S: o disco sumiu."));
        // Selection must work by both mouse and keyboard.
        QVERIFY(erro->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(erro->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    }

    // Pending rows sit at 45 %; a stopped one at full opacity with the dash.
    void opacidadeDasLinhas() {
        const auto& f = textosDasFases();
        // SemJogos during phase 0 gives one stopped row followed by three pending rows.
        TelaPrimeiroAcesso tela({}, roteiro({{Carregando{f[0]}, SemJogos{{}}}, {}}));
        tela.show();
        QTRY_COMPARE(marcas(&tela), QStringLiteral("-..."));
        const auto linhas = visiveis<LinhaDeEtapa>(&tela);
        QCOMPARE(linhas[0]->opacidade(), 1.0);
        for (int i = 1; i < 4; ++i) QCOMPARE(linhas[i]->opacidade(), 0.45);
        QCOMPARE(linhas[0]->accessibleDescription(), QStringLiteral("parada"));
    }

    void marcaDaEtapa_data() {
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("atual");
        QTest::addColumn<bool>("carregando");
        QTest::addColumn<bool>("parado");
        QTest::addColumn<int>("marca");
        // Arguments are row index, current phase, loading and stopped. Rows before the current one
        // are done and rows after it are pending. The current row is running while loading,
        // stopped when stopped, and done when neither.
        QTest::newRow("antes") << 0 << 2 << true << false << int(MarcaDaEtapa::feita);
        QTest::newRow("depois") << 3 << 2 << false << true << int(MarcaDaEtapa::pendente);
        QTest::newRow("corrente") << 2 << 2 << true << false << int(MarcaDaEtapa::corrente);
        QTest::newRow("parada") << 2 << 2 << false << true << int(MarcaDaEtapa::parada);
        QTest::newRow("pronta") << 2 << 2 << false << false << int(MarcaDaEtapa::feita);
    }
    void marcaDaEtapa() {
        QFETCH(int, i);
        QFETCH(int, atual);
        QFETCH(bool, carregando);
        QFETCH(bool, parado);
        QTEST(int(lumora::marcaDaEtapa(i, atual, carregando, parado)), "marca");
    }

    // The program's own scan waits for the screen's first frame: nothing runs while the screen
    // is built, the scan starts once the frame has been painted, and a screen that is never
    // painted (a window opened minimised) starts it a moment later all the same.
    void leituraDepoisDoPrimeiroQuadro() {
        // Counts Paint events reaching the window frame, so the test can tell whether a frame was
        // painted before the scan began.
        struct Pinturas : QObject {
            int n = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint) ++n;
                return false;
            }
        } pinturas;
        int pinturasAoLer = -1;
        Leitura l;
        OperacoesDaLeitura o = l.operacoes();
        o.depoisDoPrimeiroQuadro = true;
        // Records the paint count at the moment the scan starts, then delegates to Leitura's own
        // carregar captured in the init-capture.
        o.carregar = [&pinturas, &pinturasAoLer,
                      carregar = o.carregar](const std::optional<QString>& pasta) {
            pinturasAoLer = pinturas.n;
            return carregar(pasta);
        };
        {
            TelaPrimeiroAcesso tela({}, o);
            // Building the screen must not start the scan, yet the seal already shows the loading
            // text.
            QVERIFY(l.chamadas.empty());
            QCOMPARE(selo(&tela), QStringLiteral("Lendo seus jogos"));
            auto* moldura = tela.findChild<Janela*>();
            QVERIFY(moldura);
            moldura->installEventFilter(&pinturas);
            tela.resize(1280, 800);
            tela.show();
            QTRY_COMPARE(l.chamadas.size(), std::size_t{1});
            QVERIFY(pinturasAoLer >= 1);
            l.chamadas.back().emissor.evento(SemJogos{{}});
            QTRY_COMPARE(selo(&tela), QStringLiteral("Nenhum jogo localizado"));
            // Leaves time for the unpainted-screen fallback to fire, and checks that it does not
            // start a second scan.
            QTest::qWait(400);
            QCOMPARE(l.chamadas.size(), std::size_t{1});  // the fallback does not scan again
        }
        {
            // Never shown, so never painted. No call happens at construction, but the scan still
            // starts on its own shortly after. It shares l, so the count goes from 1 to 2.
            TelaPrimeiroAcesso escondida({}, o);
            QCOMPARE(l.chamadas.size(), std::size_t{1});
            QTRY_COMPARE(l.chamadas.size(), std::size_t{2});
        }
    }

    // --- pointing at a folder ---------------------------------------------------------------

    void pickerCanceladoNaoMudaNada() {
        Leitura l;
        TelaPrimeiroAcesso tela({}, l.operacoes());
        tela.show();
        l.chamadas.back().emissor.evento(SemJogos{{QStringLiteral("nada")}});
        QTRY_COMPARE(conteudo(&tela, "slotDoConvite"), QStringLiteral("semJogos"));
        // escolha is unset, so the picker is cancelled: no folder is pointed at, no new scan
        // starts and the seal is unchanged.
        tela.findChild<QAbstractButton*>(QStringLiteral("mostrarPasta"))->click();
        QCOMPARE(l.escolhas, 1);
        QVERIFY(l.apontadas.empty());
        QCOMPARE(l.chamadas.size(), std::size_t{1});
        QCOMPARE(selo(&tela), QStringLiteral("Nenhum jogo localizado"));
    }

    void pastaRecusadaSoMostraOAviso() {
        Leitura l;
        l.escolha = QStringLiteral("/home/ana/Fotos");
        l.resposta = NaoApontado{QStringLiteral("Essa pasta não tem um jogo que eu reconheça.")};
        TelaPrimeiroAcesso tela({}, l.operacoes());
        tela.show();
        l.chamadas.back().emissor.evento(SemJogos{{QStringLiteral("nada")}});
        QTRY_COMPARE(conteudo(&tela, "slotDoConvite"), QStringLiteral("semJogos"));
        // Calls escolherPasta directly instead of clicking the button.
        tela.escolherPasta();
        // A NaoApontado reply shows its text in a BarraDeAviso and changes nothing else: no new
        // scan, same seal, same invite piece.
        QTRY_VERIFY(tela.findChild<BarraDeAviso*>());
        QCOMPARE(tela.findChild<BarraDeAviso*>()->texto(),
                 QStringLiteral("Essa pasta não tem um jogo que eu reconheça."));
        QCOMPARE(l.apontadas, std::vector<QString>{QStringLiteral("/home/ana/Fotos")});
        QCOMPARE(l.chamadas.size(), std::size_t{1});
        QCOMPARE(selo(&tela), QStringLiteral("Nenhum jogo localizado"));
        QCOMPARE(conteudo(&tela, "slotDoConvite"), QStringLiteral("semJogos"));
    }

    void raizDaSteamRecomecaEIgnoraAVarreduraAntiga() {
        Leitura l;
        l.escolha = QStringLiteral("/mnt/jogos/Steam");
        l.resposta = RaizDaSteam{QStringLiteral("/mnt/jogos/Steam")};
        TelaPrimeiroAcesso tela({}, l.operacoes());
        tela.show();
        // Keeps a copy of the first scan's emitter so the test can still push events through it
        // after a new scan has replaced it.
        auto antiga = l.chamadas.back().emissor;
        antiga.evento(Carregando{textosDasFases()[1]});
        antiga.evento(SemJogos{{QStringLiteral("nada")}});
        QTRY_COMPARE(chamada(&tela), QStringLiteral("Instalar e jogar primeiro"));

        // A RaizDaSteam reply starts a new scan with that folder and resets the screen to the
        // loading look.
        tela.escolherPasta();
        QTRY_COMPARE(l.chamadas.size(), std::size_t{2});
        QCOMPARE(l.chamadas.back().pasta,
                 std::optional<QString>(QStringLiteral("/mnt/jogos/Steam")));
        // Back to the loading look.
        QCOMPARE(selo(&tela), QStringLiteral("Lendo seus jogos"));
        QCOMPARE(marcas(&tela), QStringLiteral("o..."));
        QCOMPARE(chamada(&tela), QString());
        QCOMPARE(conteudo(&tela, "slotDoConvite"), QStringLiteral("convite"));

        // The old scan speaks again; nothing of it shows.
        antiga.evento(Pronto{comFatos(jogos({600}), 600)});
        auto nova = l.chamadas.back().emissor;
        nova.evento(Carregando{textosDasFases()[2]});
        teste::drenarFila();
        QCOMPARE(selo(&tela), QStringLiteral("Lendo seus jogos"));
        QCOMPARE(marcas(&tela), QStringLiteral("vvo."));
        QVERIFY(!visivel<RevelacaoView>(&tela));
    }

    // A report arriving on screen is spread over turns: the seal first, the report view
    // later. A scan started again in between drops the rest, and a view already built with it.
    void relatorioEmTurnos() {
        Leitura l;
        TelaPrimeiroAcesso tela({}, l.operacoes());
        tela.resize(1280, 800);
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        teste::drenarFila();
        l.chamadas.back().emissor.evento(Pronto{comFatos(jogos({600, 300}), 900)});
        // One pass of posted events runs only the first turn: the seal says done while the body
        // still shows the phase list. Draining the queue finishes the remaining turns.
        QCoreApplication::sendPostedEvents();
        QVERIFY(selo(&tela).startsWith(QStringLiteral("Leitura concluída")));
        QCOMPARE(conteudo(&tela, "corpoDaLeitura"), QStringLiteral("etapas"));
        teste::drenarFila();
        QCOMPARE(conteudo(&tela, "corpoDaLeitura"), QStringLiteral("revelacao"));
        QCOMPARE(tela.findChildren<RevelacaoView*>().size(), 1);

        // A new scan started between turns drops the rest: after the drain the seal is back to
        // loading and the body shows the phase list again.
        tela.varrer();
        l.chamadas.back().emissor.evento(Pronto{comFatos(jogos({600}), 600)});
        QCoreApplication::sendPostedEvents();
        QVERIFY(selo(&tela).startsWith(QStringLiteral("Leitura concluída")));
        tela.varrer();
        teste::drenarFila();
        QCOMPARE(selo(&tela), QStringLiteral("Lendo seus jogos"));
        QCOMPARE(conteudo(&tela, "corpoDaLeitura"), QStringLiteral("etapas"));

        l.chamadas.back().emissor.evento(Pronto{comFatos(jogos({900}), 900)});
        QCoreApplication::sendPostedEvents();
        // Two passes get as far as building the view. The varrer that follows must discard it, so
        // no RevelacaoView is left as a direct child of the screen.
        QCoreApplication::sendPostedEvents();  // the view is built, not yet shown
        tela.varrer();
        teste::drenarFila();
        QCOMPARE(conteudo(&tela, "corpoDaLeitura"), QStringLiteral("etapas"));
        QVERIFY(tela.findChildren<RevelacaoView*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    }

    void jogoApontadoRecomecaSemPasta() {
        Leitura l;
        l.escolha = QStringLiteral("/home/ana/Jogos/Caverna");
        // A JogoApontado reply restarts the scan without a folder, as the nullopt pasta checks.
        l.resposta = JogoApontado{};
        TelaPrimeiroAcesso tela({}, l.operacoes());
        tela.show();
        l.chamadas.back().emissor.evento(SemJogos{{}});
        QTRY_COMPARE(conteudo(&tela, "slotDoConvite"), QStringLiteral("semJogos"));
        tela.findChild<QAbstractButton*>(QStringLiteral("mostrarPasta"))->click();
        QTRY_COMPARE(l.chamadas.size(), std::size_t{2});
        QCOMPARE(l.chamadas.back().pasta, std::nullopt);
        QCOMPARE(selo(&tela), QStringLiteral("Lendo seus jogos"));
    }

    void continuarRodaAAcao() {
        int continuou = 0;
        // The continue action only counts its runs. Clicking the call to action must run it
        // exactly once.
        TelaPrimeiroAcesso tela([&] { ++continuou; },
                                roteiro({{Pronto{comFatos(jogos({300}), 300)}}, {}}));
        tela.show();
        QTRY_VERIFY(tela.findChild<QAbstractButton*>(QStringLiteral("chamada")));
        tela.findChild<QAbstractButton*>(QStringLiteral("chamada"))->click();
        QCOMPARE(continuou, 1);
    }

    // --- the report's own reading ----------------------------------------------------------

    void acessores_data() {
        QTest::addColumn<QList<std::int64_t>>("minutos");
        QTest::addColumn<int>("cartoes");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("rodape");
        // 119 minutes makes no card and 120 makes one. With seven games over the threshold the
        // cards stop at five.
        QTest::newRow("119 nao vira cartao") << QList<std::int64_t>{119} << 0 << "Seus jogos"
                                             << "";
        QTest::newRow("120 vira cartao") << QList<std::int64_t>{120} << 1 << "Mais jogados"
                                         << "";
        QTest::newRow("sete com horas")
            << QList<std::int64_t>{700, 600, 500, 400, 300, 200, 120} << 5 << "Mais jogados"
            << "+2 outros jogos jogados";
        // One played game beyond the five switches the footer to its singular form.
        QTest::newRow("um a mais jogado")
            << QList<std::int64_t>{700, 600, 500, 400, 300, 5, 0} << 5 << "Mais jogados"
            << "+1 outro jogo jogado";
        QTest::newRow("seis linhas") << QList<std::int64_t>{0, 0, 0, 0, 0, 0} << 0 << "Seus jogos"
                                     << "+1 outro jogo";
        // QList(1005, 0) holds 1005 games at 0 minutes. 1005 − 5 = 1000, shown with a thousands
        // separator.
        QTest::newRow("mil e poucos") << QList<std::int64_t>(1005, 0) << 0 << "Seus jogos"
                                      << "+1.000 outros jogos";
    }
    void acessores() {
        QFETCH(QList<std::int64_t>, minutos);
        // The total is passed as 0 because these accessors are checked only against the games
        // list.
        const Revelacao r = comFatos(jogos(minutos), 0);
        QTEST(int(maisJogados(r).size()), "cartoes");
        QTEST(tituloDaLista(r).value_or(QString()), "titulo");
        QTEST(rodape(r).value_or(QString()), "rodape");
        QVERIFY(temLista(r));
    }

    void sobreUmJogo() {
        // A fixed moment keeps the relative texts from depending on when the test runs.
        const QDateTime agora(QDate(2026, 12, 15), QTime(12, 0));
        JogoAchado j = jogo(QStringLiteral("A"), 0);
        QCOMPARE(sobre(j, agora), QString());
        j.instaladoEm = agora.addDays(-3);
        QCOMPARE(sobre(j, agora), QStringLiteral("instalado há 3 dias"));
        j.ultimaVez = agora.addDays(-1);
        j.minutos = 150;
        // 150 minutes shows as whole hours, "2 h". Once a last play exists it is shown in place of
        // the install date.
        QCOMPARE(sobre(j, agora), QStringLiteral("2 h  ·  jogado ontem"));
    }

    void cartoesERelativos() {
        TelaPrimeiroAcesso tela(
            {}, roteiro({{Pronto{comFatos(jogos({600, 300, 119, 120}), 1139)}}, {}}));
        tela.resize(1280, 800);
        tela.show();
        QTRY_VERIFY(tela.findChild<RevelacaoView*>());
        auto* vista = tela.findChild<RevelacaoView*>();
        const auto horas = vista->findChildren<Linha*>(QStringLiteral("horas"));
        QCOMPARE(horas.size(), 3);
        QCOMPARE(horas[0]->texto(), QStringLiteral("10h"));
        QCOMPARE(horas[0]->cor(), tema::acento);
        QCOMPARE(horas[2]->texto(), QStringLiteral("2h"));
        QCOMPARE(horas[2]->cor(), tema::textoPrincipal);
        // Motion off: the bars stand at their fractions at once.
        const auto barras = vista->findChildren<BarraDeHoras*>();
        QCOMPARE(barras[0]->mostrado(), 1.0);
        QCOMPARE(barras[1]->mostrado(), 0.5);
        QCOMPARE(barras[2]->mostrado(), 0.2);
        QCOMPARE(vista->findChildren<Entrada*>(QStringLiteral("cartao"))[1]->accessibleName(),
                 QStringLiteral("Jogo 2, 5 horas"));
    }

    // With motion off the total and the bars jump, while entrances still play.
    void semMovimentoAsEntradasAindaTocam() {
        TelaPrimeiroAcesso tela({}, roteiro({{Pronto{comFatos(jogos({600, 300}), 900)}}, {}}));
        tela.resize(1280, 800);
        tela.show();
        QTRY_VERIFY(tela.findChild<RevelacaoView*>());
        auto* total = tela.findChild<Total*>();
        QVERIFY(total);
        // 900 minutes is 15 hours, shown at once because motion is off.
        QCOMPARE(total->texto(), QStringLiteral("15 horas"));
        const auto entradas = tela.findChildren<Entrada*>(QStringLiteral("cartao"));
        QCOMPARE(entradas.size(), 2);
        // The second card's entrance is still under way, and it must still run to its end.
        QVERIFY(entradas[1]->valor() < 1);
        QTRY_VERIFY(entradas[1]->terminou());
        QCOMPARE(total->accessibleName(), QStringLiteral("15 horas"));
    }

    void totalContaComAUnidadeFinal() {
        // Motion on here, so the total counts up instead of jumping.
        movimento::forcar(false);
        Total t(5 * 60);
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        QTRY_VERIFY(t.texto() != QStringLiteral("0 horas"));
        // On its way to 5 the unit already reads "horas", whatever the number.
        QVERIFY(t.texto().endsWith(QStringLiteral(" horas")));
        QTRY_COMPARE(t.texto(), QStringLiteral("5 horas"));
        // Hours are whole: 119 minutes reads "1 hora" and 120 reads "2 horas".
        QCOMPARE(Total(119).textoFinal(), QStringLiteral("1 hora"));
        QCOMPARE(Total(120).textoFinal(), QStringLiteral("2 horas"));
    }

    void entradaEscalonada() {
        // The value is 0 through 90 and 1 by 450. At 270, midway between those, it is already past
        // 0.8.
        QCOMPARE(Entrada::valorEm(90, 0), 0.0);
        QCOMPARE(Entrada::valorEm(90, 90), 0.0);
        QVERIFY(Entrada::valorEm(90, 270) > 0.8);  // ease-out: most of the way at half time
        QCOMPARE(Entrada::valorEm(90, 450), 1.0);
    }

    void nomesAcessiveis() {
        // With phase 1 running, its row's accessible name is the phase text and its description
        // says it is in progress.
        TelaPrimeiroAcesso tela({}, roteiro({{Carregando{textosDasFases()[1]}}, {}}));
        tela.show();
        QTRY_COMPARE(marcas(&tela), QStringLiteral("vo.."));
        auto* etapas = visivel(&tela, QStringLiteral("etapas"));
        QCOMPARE(etapas->accessibleName(), QStringLiteral("Etapas da leitura"));
        const auto linhas = visiveis<LinhaDeEtapa>(&tela);
        QCOMPARE(linhas[1]->accessibleName(), QStringLiteral("Lendo sua biblioteca..."));
        QCOMPARE(linhas[1]->accessibleDescription(), QStringLiteral("em andamento"));
        QCOMPARE(selo(&tela), QStringLiteral("Lendo seus jogos"));
    }
};

QTEST_MAIN(TstPrimeiroAcesso)
#include "tst_primeiro_acesso.moc"
