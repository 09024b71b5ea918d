// The screens over a flow with stand-in operations: captions, titles, stale answers, the
// walk through the three steps and the cross-fade.
#include <QAbstractButton>
#include <QGraphicsEffect>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include "apoio/fila.h"
#include "apoio/leitura_imediata.h"
#include "apoio/palco_do_fluxo.h"
#include "core/fluxo/fluxo.h"
#include "ui/aviso.h"
#include "ui/barra_de_progresso.h"
#include "ui/chamada.h"
#include "ui/instalador.h"
#include "ui/movimento.h"
#include "ui/progresso.h"
#include "ui/tela.h"
#include "ui/tema.h"
#include "ui/transicao.h"
#include "ui/vista_do_fluxo.h"

using namespace lumora;

namespace {

// The free space is answered by the test, folder by folder.
struct Palco : teste::PalcoDoFluxo {
    // Setting livreEmEspera holds each free-space question in perguntasDeEspaco, keyed by client
    // folder, until a test answers it through evento. pastaPadrao is the folder the options start
    // with, so tests that expect it in fluxo.opcoes() are comparing against this value.
    Palco() {
        livreEmEspera = true;
        pastaPadrao = QStringLiteral("C:\\Users\\ana\\AppData\\Local\\Programs\\lumora");
    }
};

// Finds a label by object name. A missing label yields "<ausente>", so a QCOMPARE fails with
// readable text instead of dereferencing null.
QString texto(QWidget* w, const char* nome) {
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(nome));
    // Without the word joiners that keep the folder from breaking inside a piece.
    return l ? l->text().remove(QChar(0x2060)) : QStringLiteral("<ausente>");
}

// The whole folder behind the field (its text may be cut to fit).
QString pasta(QWidget* w) {
    // Reads accessibleDescription rather than text, because the visible text may be shortened
    // while the description keeps the full path.
    auto* l = w->findChild<QLabel*>(QStringLiteral("pasta"));
    return l ? l->accessibleDescription() : QStringLiteral("<ausente>");
}

// The "Necessário" and "Disponível" texts, as shown.
QString par(QWidget* w, const QString& rotulo) {
    // Each label's text goes through QTextDocument so that tags and entities become plain text
    // before the prefix check. The first label in findChildren order whose plain text starts with
    // rotulo wins.
    for (auto* l : w->findChildren<QLabel*>()) {
        QTextDocument d;
        d.setHtml(l->text());
        if (d.toPlainText().startsWith(rotulo)) return d.toPlainText();
    }
    return QStringLiteral("<ausente>");
}
// Both helpers return the whole plain line, label included, so tests check the value with endsWith
// or contains.
QString disponivel(QWidget* w) {
    return par(w, QStringLiteral("Disponível"));
}
QString necessario(QWidget* w) {
    return par(w, QStringLiteral("Necessário"));
}

// Every event carries 5 MiB and 12 files written. That is where captions such as "5 MB ·
// bin/lumora_app.exe" and "12 arquivos · 5 MB" in the tables come from.
Progresso evento(std::int64_t feitos, std::int64_t total, bool concluido = false) {
    Progresso p;
    p.feitos = feitos;
    p.total = total;
    p.bytesGravados = 5 * 1048576;
    p.arquivosGravados = 12;
    // A finished install names no step; a finished repair does (see "reparo").
    if (!concluido) p.etapa = QStringLiteral("bin/lumora_app.exe");
    p.concluido = concluido;
    return p;
}

}  // namespace

class TstTelas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows pin the folder rule. "lumora" is appended unless the last piece already is lumora
    // in any case, a trailing separator is dropped, and forward slashes work too. Only the last
    // piece counts, so "D:\lumora\Jogos" still gets "\lumora" added.
    void pastaDoClient_data() {
        QTest::addColumn<QString>("escolhida");
        QTest::addColumn<QString>("pasta");
        QTest::newRow("pasta comum") << "D:\\Jogos"
                                     << "D:\\Jogos\\lumora";
        QTest::newRow("barra no fim") << "D:\\Jogos\\"
                                      << "D:\\Jogos\\lumora";
        QTest::newRow("ja e lumora") << "D:\\Jogos\\Lumora"
                                     << "D:\\Jogos\\Lumora";
        QTest::newRow("raiz") << "E:\\"
                              << "E:\\lumora";
        QTest::newRow("barras normais") << "/home/ana/jogos/"
                                        << "/home/ana/jogos/lumora";
        QTest::newRow("LUMORA com barra no fim") << "D:\\LUMORA\\"
                                                 << "D:\\LUMORA";
        QTest::newRow("lumora no meio nao conta") << "D:\\lumora\\Jogos"
                                                  << "D:\\lumora\\Jogos\\lumora";
    }
    // One call per row of pastaDoClient_data; the result must match the expected folder exactly,
    // case included.
    void pastaDoClient() {
        QFETCH(QString, escolhida);
        QFETCH(QString, pasta);
        QCOMPARE(lumora::pastaDoClient(escolhida), pasta);
    }

    // caso selects the event built in legendas. For "baixando", 12·1048576 = 12582912 done over a
    // total of 2·175338216 = 350676432 gives 0.0359, and 175338216 bytes shows as 167 MB. For "com
    // etapa", 999999/1000000 is capped at 0.99 because the event is not finished.
    void legendas_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("legenda");
        QTest::addColumn<double>("fracao");
        QTest::newRow("sem evento") << 0 << "Abrindo o pacote…" << 0.0;
        QTest::newRow("baixando") << 1 << "baixando o lumora · 12 MB de 167 MB" << 0.0359;
        QTest::newRow("com etapa") << 2 << "5 MB · bin/lumora_app.exe" << 0.99;
        QTest::newRow("concluido") << 3 << "12 arquivos · 5 MB" << 1.0;
        QTest::newRow("sem total") << 4 << "5 MB" << 0.0;
        QTest::newRow("reparo") << 5 << "2 arquivos reparados" << 1.0;
    }
    // Case 0 leaves e empty, which is the state before any event and gives "Abrindo o pacote…"
    // with fraction 0.
    void legendas() {
        QFETCH(int, caso);
        QFETCH(QString, legenda);
        QFETCH(double, fracao);
        std::optional<Progresso> e;
        if (caso == 1) {
            Progresso p;
            // The pair is (bytes downloaded, download size) and produces the "baixando" caption.
            // feitos and total are set separately and drive the fraction.
            p.transferencia = std::make_pair(std::int64_t{12 * 1048576}, std::int64_t{175338216});
            p.feitos = 12 * 1048576;
            p.total = 2 * 175338216;
            e = p;
        } else if (caso == 2) {
            e = evento(999999, 1000000);  // at most 99 % before the end
        } else if (caso == 3) {
            e = evento(10, 10, true);
        } else if (caso == 4) {
            e = evento(0, 0);
            // With no total and no step, only the written size is left for the caption.
            e->etapa.reset();
        } else if (caso == 5) {
            e = evento(10, 10, true);
            // A finished event that carries a step shows the step text alone, in place of the
            // files-and-size summary.
            e->etapa = QStringLiteral("2 arquivos reparados");
        }
        QCOMPARE(lumora::legenda(e), legenda);
        // Fractions are compared within 0.001, so 0.03588 passes for 0.0359.
        QVERIFY(qAbs(lumora::fracao(e) - fracao) < 0.001);
    }

    // Two picks in quick succession: whatever order the free-space answers arrive in, the
    // screen ends with the second folder's.
    void duasEscolhasRapidas_data() {
        // true answers the second folder's question before the first one's.
        QTest::addColumn<bool>("segundaPrimeiro");
        QTest::newRow("respostas em ordem") << false;
        QTest::newRow("respostas invertidas") << true;
    }
    // Both picks land before either free-space answer. The answer for the replaced folder must
    // then be ignored, whichever order the answers arrive in.
    void duasEscolhasRapidas() {
        QFETCH(bool, segundaPrimeiro);
        Palco palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        fluxo.continuar();
        // The picker lambda hands out these folders in order, one per click of "procurar".
        QStringList escolhas{"D:\\A", "E:\\B"};
        TelaInstalador tela(
            fluxo, [&](QWidget*) -> std::optional<QString> { return escolhas.takeFirst(); });
        tela.resize(1280, 800);
        tela.show();
        auto* procurar = tela.findChild<QAbstractButton*>("procurar");
        procurar->click();
        procurar->click();
        // The field already shows the second pick, with lumora appended, before any answer
        // arrives.
        QCOMPARE(texto(&tela, "pasta"), QStringLiteral("E:\\B\\lumora"));
        QVERIFY(disponivel(&tela).endsWith("—"));  // cleared at once
        // at() throws if a folder was never asked about, so these lines also prove that both picks
        // sent a question.
        auto a = palco.perguntasDeEspaco.at("D:\\A\\lumora");
        auto b = palco.perguntasDeEspaco.at("E:\\B\\lumora");
        if (segundaPrimeiro) {
            b.evento(QStringLiteral("2,0 GB"));
            a.evento(QStringLiteral("1,0 GB"));
        } else {
            a.evento(QStringLiteral("1,0 GB"));
            b.evento(QStringLiteral("2,0 GB"));
        }
        // Answers are delivered later through the queue, so the check waits for the second
        // folder's value.
        QTRY_VERIFY(disponivel(&tela).contains("2,0 GB"));
        // Draining delivers anything still pending, including a late "1,0 GB". The check after it
        // proves that answer did not overwrite the screen.
        teste::drenarFila();
        QVERIFY(disponivel(&tela).contains("2,0 GB"));
        // The options handed over follow the second pick as well, not only the label.
        QCOMPARE(tela.opcoes().pasta, QStringLiteral("E:\\B\\lumora"));
    }

    // A cancelled picker changes nothing; a missing free-space answer and no needed-space
    // source both read "—".
    void semRespostas() {
        // The cancelled pick must leave the options equal to the defaults. A null free-space
        // answer and a flow without a package path both have to read "—".
        Palco palco;
        Fluxo fluxo(std::nullopt, std::nullopt, palco.operacoes());  // staged: no needed space
        fluxo.continuar();
        // An empty optional from the picker stands for a cancelled dialog.
        TelaInstalador tela(fluxo, [](QWidget*) { return std::optional<QString>(); });
        tela.show();
        tela.findChild<QAbstractButton*>("procurar")->click();
        QCOMPARE(tela.opcoes(), fluxo.opcoesPadrao());
        // The first recorded question is answered with nullopt, meaning no value could be
        // obtained.
        palco.perguntasDeEspaco.begin()->second.evento(std::nullopt);
        teste::drenarFila();
        QVERIFY(disponivel(&tela).endsWith("—"));
        QVERIFY(necessario(&tela).endsWith("—"));
    }

    // Ticking and unticking, on the row or on its box, is what "Aceitar e instalar" hands over.
    void opcoesEntregues_data() {
        // linha is the object name of the option row, and naCaixa picks the click point. atalho
        // and iniciar are the expected flags. The "nada" row shows both start ticked, so an odd
        // number of clicks flips a flag and an even number restores it.
        QTest::addColumn<QString>("linha");
        QTest::addColumn<bool>("naCaixa");
        QTest::addColumn<int>("cliques");
        QTest::addColumn<bool>("atalho");
        QTest::addColumn<bool>("iniciar");
        QTest::newRow("nada") << "atalho" << false << 0 << true << true;
        QTest::newRow("atalho pela linha") << "atalho" << false << 1 << false << true;
        QTest::newRow("atalho pela caixa") << "atalho" << true << 1 << false << true;
        QTest::newRow("atalho de volta") << "atalho" << true << 2 << true << true;
        QTest::newRow("iniciar pela linha") << "iniciarComSistema" << false << 1 << true << false;
        QTest::newRow("iniciar pela caixa") << "iniciarComSistema" << true << 1 << true << false;
        QTest::newRow("iniciar tres vezes") << "iniciarComSistema" << false << 3 << true << false;
    }
    // Clicks the row the given number of times, then presses the call to action, and checks what
    // the flow received.
    void opcoesEntregues() {
        QFETCH(QString, linha);
        QFETCH(bool, naCaixa);
        QFETCH(int, cliques);
        QFETCH(bool, atalho);
        QFETCH(bool, iniciar);
        Palco palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        fluxo.continuar();
        TelaInstalador tela(fluxo, [](QWidget*) { return std::optional<QString>(); });
        tela.resize(1280, 800);
        tela.show();
        // Rows are found by object name, which is the linha value.
        auto* l = tela.findChild<LinhaDeOpcao*>(linha);
        QVERIFY(l);
        // x = 9 at half height is the point treated as the box. width - 10 near the top is the
        // point treated as the rest of the row.
        const QPoint onde = naCaixa ? QPoint(9, l->height() / 2) : QPoint(l->width() - 10, 5);
        for (int i = 0; i < cliques; ++i) QTest::mouseClick(l, Qt::LeftButton, {}, onde);
        // "chamada" is the call-to-action button, and pressing it moves the flow to the installing
        // step.
        tela.findChild<QAbstractButton*>("chamada")->click();
        QCOMPARE(fluxo.passo(), Passo::instalando);
        QCOMPARE(fluxo.opcoes(),
                 (OpcoesInstalacao{"C:\\Users\\ana\\AppData\\Local\\Programs\\lumora", atalho,
                                   iniciar}));
    }

    // The installing screen from its events: title, caption, percentage, the open button.
    void telaInstalando_data() {
        // Each row feeds the events in order and checks the final state. "baixando" has fraction
        // 0.0359 and shows 3%, not 4%. 100 of 100 without concluido shows 99%. A zero total shows
        // 0%. In "concluido" the last event wins.
        QTest::addColumn<QList<Progresso>>("eventos");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("legenda");
        QTest::addColumn<QString>("porcentagem");
        QTest::addColumn<bool>("abrir");
        Progresso baixando;
        baixando.transferencia =
            std::make_pair(std::int64_t{12 * 1048576}, std::int64_t{175338216});
        baixando.feitos = 12 * 1048576;
        baixando.total = 2 * 175338216;
        // A finished event with no step and its own counts, so the caption becomes "1234 arquivos
        // · 350 MB".
        Progresso pronto = evento(100, 100, true);
        pronto.arquivosGravados = 1234;
        pronto.bytesGravados = 350 * std::int64_t{1048576};
        QTest::newRow("nenhum evento") << QList<Progresso>{} << "Instalando…"
                                       << "Abrindo o pacote…"
                                       << "0%" << false;
        QTest::newRow("baixando") << QList<Progresso>{baixando} << "Instalando…"
                                  << "baixando o lumora · 12 MB de 167 MB"
                                  << "3%" << false;
        QTest::newRow("tudo feito sem concluir")
            << QList<Progresso>{evento(100, 100)} << "Instalando…"
            << "5 MB · bin/lumora_app.exe"
            << "99%" << false;
        QTest::newRow("total zero") << QList<Progresso>{evento(70, 0)} << "Instalando…"
                                    << "5 MB · bin/lumora_app.exe"
                                    << "0%" << false;
        QTest::newRow("concluido")
            << QList<Progresso>{evento(40, 100), pronto} << "Pronto, instalado."
            << "1234 arquivos · 350 MB"
            << "100%" << true;
    }
    // The screen is built once the flow is already in the installing step, and then receives the
    // row's events.
    void telaInstalando() {
        QFETCH(QList<Progresso>, eventos);
        QFETCH(QString, titulo);
        QFETCH(QString, legenda);
        QFETCH(QString, porcentagem);
        QFETCH(bool, abrir);
        Palco palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        // continuar and then instalar must come first, so that the screen is built for a flow that
        // is already installing.
        fluxo.continuar();
        fluxo.instalar(fluxo.opcoes());
        TelaInstalando tela(fluxo);
        tela.resize(1280, 800);
        tela.show();
        // The unpack call is recorded when the install starts, not at once, so the test waits
        // before sending events through it.
        QTRY_VERIFY(palco.desempacotar.has_value());
        for (const Progresso& p : eventos) palco.desempacotar->evento(p);
        // Events reach the screen asynchronously, so the caption is polled. The other fields are
        // read once the caption has settled.
        QTRY_COMPARE(texto(&tela, "legenda"), legenda);
        QCOMPARE(texto(&tela, "titulo"), titulo);
        QCOMPARE(texto(&tela, "porcentagem"), porcentagem);
        // The open button appears only when the install is finished. Without a failure the retry
        // button stays hidden. The bar shines exactly while the install is unfinished.
        QCOMPARE(tela.findChild<QAbstractButton*>("chamada")->isVisible(), abrir);
        QVERIFY(!tela.findChild<QAbstractButton*>("deNovo")->isVisible());
        QCOMPARE(tela.findChild<BarraDeProgresso*>()->brilhando(), !abrir);
    }

    // Another setup holds the download: only its sentence shows, no "Abrindo o pacote… 0%".
    void falhaAntesDeQualquerProgresso() {
        // A failure sent before any progress event must replace the caption and percentage with
        // the error label.
        Palco palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        fluxo.continuar();
        fluxo.instalar(fluxo.opcoes());
        TelaInstalando tela(fluxo);
        tela.resize(1280, 800);
        tela.show();
        QTRY_VERIFY(palco.desempacotar.has_value());
        const QString outro =
            QStringLiteral("Outro instalador do lumora já está baixando o client.");
        // No evento call comes first, so the screen has never shown a progress value.
        palco.desempacotar->falha(FalhaNaInstalacao(outro));
        QTRY_COMPARE(texto(&tela, "erro"), outro);
        QVERIFY(tela.findChild<QLabel*>("erro")->isVisible());
        QVERIFY(!tela.findChild<QLabel*>("legenda")->isVisible());
        QVERIFY(!tela.findChild<QLabel*>("porcentagem")->isVisible());
    }

    // Without the desktop shortcut the confirmation shows the dash in muted colour.
    void confirmacaoDoAtalho_data() {
        // Each row installs with the shortcut on or off and checks the colours of the confirmation
        // line.
        QTest::addColumn<bool>("atalho");
        QTest::newRow("com atalho") << true;
        QTest::newRow("sem atalho") << false;
    }
    void confirmacaoDoAtalho() {
        QFETCH(bool, atalho);
        Palco palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        fluxo.continuar();
        // The default options go through copyWith with the row's shortcut flag as its second
        // argument.
        fluxo.instalar(fluxo.opcoes().copyWith(std::nullopt, atalho));
        TelaInstalando tela(fluxo);
        // The confirmation is rich text, so the colours appear in it as colour names.
        const QString t = tela.findChild<QLabel*>("confirmacao")->text();
        // QColor::name() gives "#rrggbb", the form searched for in the label's markup.
        const QString sucesso = QColor::fromRgba(tema::sucesso).name();
        const QString apagado = QColor::fromRgba(tema::textoApagado).name();
        QCOMPARE(t.contains("✓"), atalho);
        QCOMPARE(t.contains("–"), !atalho);
        QCOMPARE(t.contains(sucesso), atalho);
        // Without the shortcut the muted colour appears twice; with it, not at all.
        QCOMPARE(t.count(apagado), atalho ? 0 : 2);
    }

    // The bar glides over 420 ms and shines while active; with motion off it jumps and
    // stays still.
    void barra() {
        // With forcar(false) the bar glides; forcar(true) makes it jump. The last line undoes the
        // forcing so later tests don't run with it.
        movimento::forcar(false);
        BarraDeProgresso b(QStringLiteral("Progresso da instalação"), 6);
        b.resize(360, 6);
        b.show();
        // The second argument says whether the install is still running, which is what turns the
        // shine on.
        b.definir(0.5, true);
        QVERIFY(b.brilhando());
        // porcento follows the target at once, while valorMostrado lags behind during the glide
        // and reaches 0.5 only later.
        QCOMPARE(b.porcento(), 50);
        QVERIFY(b.valorMostrado() < 0.5);
        QTRY_COMPARE(b.valorMostrado(), 0.5);
        b.definir(0.7, false);  // finished or failed: no shine
        QVERIFY(!b.brilhando());
        movimento::forcar(true);
        // Here the shown value jumps straight to the target, and there is no shine even though the
        // install is active.
        b.definir(0.2, true);
        QCOMPARE(b.valorMostrado(), 0.2);
        QVERIFY(!b.brilhando());
        b.definir(1.5, true);  // clamped
        QCOMPARE(b.valorMostrado(), 1.0);
        // The clamped value of 1.0 reads as 100.
        QCOMPARE(b.porcento(), 100);
        movimento::forcar(std::nullopt);
    }

    // The field breaks lines only at spaces and cuts a piece too wide in its middle.
    void textoDaPasta_data() {
        // An empty esperado means the path must come back unchanged. Otherwise the text must
        // contain it, end in the folder name and fit the width.
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<int>("largura");
        QTest::addColumn<QString>("esperado");  // "" : shown whole
        QTest::newRow("cabe") << "D:\\Jogos\\lumora" << 400 << "";
        QTest::newRow("com espacos cabe") << "D:\\Meus Jogos\\lumora" << 400 << "";
        // At 150 px this path cannot fit, so its middle gets cut to "…".
        QTest::newRow("longo demais")
            << "C:\\Users\\ana\\AppData\\Local\\Programs\\lumora" << 150 << "…";
    }
    void textoDaPasta() {
        QFETCH(QString, pasta);
        QFETCH(int, largura);
        QFETCH(QString, esperado);
        // This is the font the folder field uses, so the width check measures what is drawn.
        const QFont f = tema::fonte(tema::Estilo::monoPequeno);
        const QString t = lumora::textoDaPasta(pasta, f, largura);
        // Joiners are removed before comparing, but the loop below checks the raw text, where they
        // must be present.
        const QString visto = QString(t).remove(QChar(0x2060));
        if (esperado.isEmpty()) {
            QCOMPARE(visto, pasta);
        } else {
            QVERIFY(visto.contains(esperado));
            QVERIFY2(visto.endsWith("lumora"), qPrintable(visto));  // the folder stays in sight
            // The cut result, without joiners, must fit within largura pixels.
            QVERIFY(QFontMetrics(f).horizontalAdvance(visto) <= largura);
        }
        // Breaks only where the path has spaces: every other gap is joined.
        for (qsizetype i = 1; i < t.size(); ++i)
            if (t.at(i) != QChar(0x2060) && t.at(i - 1) != QChar(0x2060) && t.at(i) != u' ' &&
                t.at(i - 1) != u' ' && !t.at(i).isLowSurrogate())
                QFAIL(qPrintable("break allowed at " + QString::number(i)));
    }

    // A window too short for the columns scrolls them instead of squeezing their content.
    void janelaBaixaRola() {
        // Both screens have to scroll when the window is too short, and stop scrolling once it is
        // tall enough.
        Palco palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        fluxo.continuar();
        // The options screen is built before instalar, while the flow is still on that step. The
        // installing screen is built after.
        TelaInstalador opcoes(fluxo, [](QWidget*) { return std::optional<QString>(); });
        fluxo.instalar(fluxo.opcoes());
        TelaInstalando instalando(fluxo);
        for (QWidget* w : {static_cast<QWidget*>(&opcoes), static_cast<QWidget*>(&instalando)}) {
            // At 260 px the content does not fit, so the scroll range must grow above zero.
            w->resize(1024, 260);
            w->show();
            QTRY_VERIFY(w->findChild<QScrollArea*>()->verticalScrollBar()->maximum() > 0);
            // After growing back to 1280×800 the range must fall back to 0.
            w->resize(1280, 800);
            QTRY_COMPARE(w->findChild<QScrollArea*>()->verticalScrollBar()->maximum(), 0);
        }
    }

    // The running client holds the install's files: the screen offers to close it, and once
    // closed the install starts again; a client that would not close leaves a notice.
    void clientAbertoOfereceFechar_data() {
        // fecha decides whether closing the client succeeds.
        QTest::addColumn<bool>("fecha");
        QTest::newRow("fecha") << true;
        QTest::newRow("não fecha") << false;
    }
    // A failure whose message starts with mensagemDoClientAberto shows a close button. Pressing it
    // calls fecharClient on the install folder. Success restarts the unpack, and failure shows a
    // notice and waits for a retry.
    void clientAbertoOfereceFechar() {
        QFETCH(bool, fecha);
        Palco palco;
        // The operations are copied so that only fecharClient is replaced.
        auto ops = palco.operacoes();
        QStringList fechadas;
        // Records every folder asked to close, then completes or fails depending on the row.
        ops.fecharClient = [&](const QString& pasta) {
            fechadas << pasta;
            return fecha ? Conclusao::vazia()
                         : Conclusao::falhando(FalhaNaInstalacao(QStringLiteral("não fechou")));
        };
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, ops);
        VistaDoFluxo vista(fluxo, [](QWidget*) { return std::optional<QString>(); });
        vista.resize(1280, 800);
        vista.show();
        fluxo.continuar();
        fluxo.instalar(fluxo.opcoes());
        QTRY_VERIFY(palco.desempacotar.has_value());
        // Only the prefix is fixed. The text after it still has to produce the close offer.
        palco.desempacotar->falha(FalhaNaInstalacao(
            mensagemDoClientAberto + QStringLiteral(" (lumora_app.exe). Posso fechar.")));
        // The screen is taken once and reused, so every later check is on the same widget across
        // the restart.
        QWidget* tela = vista.telaAtual();
        auto* fechar = tela->findChild<QAbstractButton*>("fecharClient");
        QTRY_VERIFY(fechar->isVisible());
        QVERIFY(tela->findChild<QAbstractButton*>("deNovo")->isVisible());
        fechar->click();
        // Exactly one close request, for the folder the install uses.
        QCOMPARE(fechadas, QStringList({fluxo.opcoes().pasta}));
        if (fecha) {
            // A second unpack proves the install started again; the close button then goes away.
            QTRY_COMPARE(palco.desempacotamentos, 2);
            QTRY_VERIFY(!fechar->isVisible());
        } else {
            // The notice carries the failure text as given. No new unpack starts until "deNovo" is
            // pressed.
            QTRY_VERIFY(vista.findChild<BarraDeAviso*>());
            QCOMPARE(vista.findChild<BarraDeAviso*>()->texto(), QStringLiteral("não fechou"));
            QCOMPARE(palco.desempacotamentos, 1);
            tela->findChild<QAbstractButton*>("deNovo")->click();
            QTRY_COMPARE(palco.desempacotamentos, 2);
        }
        // Any other failure offers only "Tentar de novo".
        palco.desempacotar->falha(FalhaNaInstalacao(QStringLiteral("Faltou espaço.")));
        // palco.desempacotar now refers to the second run, so this failure lands on the restarted
        // install.
        QTRY_VERIFY(tela->findChild<QAbstractButton*>("deNovo")->isVisible());
        QVERIFY(!fechar->isVisible());
    }

    // "Abrir o lumora" failing leaves the program running with a transient notice.
    void abrirFalhaMostraAviso() {
        // A finished install shows "Abrir o lumora". A failing open must show a notice, which
        // starts with a fixed lead followed by the failure text.
        Palco palco;
        auto ops = palco.operacoes();
        // Every attempt to open the installed client fails with this message.
        ops.abrirClientInstalado = [](const QString&) {
            return Conclusao::falhando(Falha::outra(QStringLiteral("lumora_app.exe não existe")));
        };
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, ops);
        VistaDoFluxo vista(fluxo, [](QWidget*) { return std::optional<QString>(); });
        vista.resize(1280, 800);
        vista.show();
        fluxo.continuar();
        fluxo.instalar(fluxo.opcoes());
        QTRY_VERIFY(palco.desempacotar.has_value());
        // A finished event makes the open button appear on the installing screen.
        palco.desempacotar->evento(evento(10, 10, true));
        QTRY_VERIFY(vista.telaAtual()->findChild<QAbstractButton*>("chamada")->isVisible());
        vista.telaAtual()->findChild<QAbstractButton*>("chamada")->click();
        QTRY_VERIFY(vista.findChild<BarraDeAviso*>());
        QCOMPARE(vista.findChild<BarraDeAviso*>()->texto(),
                 QStringLiteral("Não consegui abrir o lumora: lumora_app.exe não existe"));
    }

    // A disabled call to action loses its glow and gets it back when enabled.
    void chamadaDesativadaSemBrilho() {
        // The button has a graphics effect from construction, since the test dereferences it
        // without a check. Toggling enabled toggles the effect.
        BotaoDeChamada b(QStringLiteral("Aceitar e instalar"));
        QVERIFY(b.graphicsEffect()->isEnabled());
        b.setEnabled(false);
        QVERIFY(!b.graphicsEffect()->isEnabled());
        b.setEnabled(true);
        QVERIFY(b.graphicsEffect()->isEnabled());
    }

    void transicaoCruzaAsCurvas() {
        // Both curves must reach their end points exactly at 0 and 1.
        QCOMPARE(Transicao::opacidadeEntrando(0), 0.0);
        QCOMPARE(Transicao::opacidadeEntrando(1), 1.0);
        QCOMPARE(Transicao::opacidadeSaindo(0), 1.0);
        QCOMPARE(Transicao::opacidadeSaindo(1), 0.0);
        // Ease-out in, ease-in out: at mid-way the newcomer is mostly there, the old one mostly
        // gone.
        QVERIFY(Transicao::opacidadeEntrando(0.5) > 0.8);
        // A value below 0.2 at mid-way means the old screen fades faster than linearly at the
        // start.
        QVERIFY(Transicao::opacidadeSaindo(0.5) < 0.2);
    }

    // Walks the whole flow through its buttons: the default folder, a late free-space answer being
    // dropped, unticking the shortcut, progress, a failure, a retry and completion.
    void tresPassosPelosBotoes() {
        Palco palco;
        Fluxo fluxo(QStringLiteral("/p.tar.gz"), std::nullopt, palco.operacoes());
        // Every pick returns "D:\Jogos", so the field becomes "D:\Jogos\lumora". The third
        // argument is leituraImediata() from the test support.
        VistaDoFluxo vista(
            fluxo, [](QWidget*) { return std::optional<QString>(QStringLiteral("D:\\Jogos")); },
            leituraImediata());
        vista.resize(1280, 800);
        vista.show();
        // A QVERIFY2 failure inside the lambda returns only from the lambda. The test is marked
        // failed, but the caller goes on running.
        auto aperte = [&](const char* nome) {
            auto* b = vista.telaAtual()->findChild<QAbstractButton*>(QString::fromLatin1(nome));
            QVERIFY2(b, nome);
            b->click();
        };
        // The first screen is built after the view starts, so the test waits until its button
        // exists.
        QTRY_VERIFY(vista.telaAtual()->findChild<QAbstractButton*>(QStringLiteral("chamada")));
        aperte("chamada");
        // The step changes as soon as the button is clicked, while the cross-fade is still
        // running. The test waits for the fade to end before reading the new screen.
        QCOMPARE(fluxo.passo(), Passo::instalador);
        QVERIFY(vista.transicao()->animando());
        QTRY_VERIFY(!vista.transicao()->animando());
        // Before any pick, the field shows the default folder set in Palco.
        QTRY_COMPARE(pasta(vista.telaAtual()),
                     QStringLiteral("C:\\Users\\ana\\AppData\\Local\\Programs\\lumora"));

        aperte("procurar");
        // The pick updates the field at once, before any free-space answer.
        QCOMPARE(pasta(vista.telaAtual()), QStringLiteral("D:\\Jogos\\lumora"));
        // The answer for the folder that was replaced arrives late and is dropped.
        palco.perguntasDeEspaco.at(QStringLiteral("D:\\Jogos\\lumora"))
            .evento(QStringLiteral("10,0 GB"));
        // This answer is for the default folder, which has already been replaced, so it must not
        // show.
        palco.perguntasDeEspaco
            .at(QStringLiteral("C:\\Users\\ana\\AppData\\Local\\Programs\\lumora"))
            .evento(QStringLiteral("99 MB"));
        // Draining delivers both answers before the labels are scanned.
        teste::drenarFila();
        auto* tela = vista.telaAtual();
        bool temDez = false, temNoventa = false;
        // Raw label text is searched, so a value inside markup is found too.
        for (auto* l : tela->findChildren<QLabel*>()) {
            temDez |= l->text().contains(QStringLiteral("10,0 GB"));
            temNoventa |= l->text().contains(QStringLiteral("99 MB"));
        }
        QVERIFY(temDez);
        QVERIFY(!temNoventa);

        // A click on the shortcut row unticks it, since it starts ticked.
        auto* atalho = tela->findChild<QWidget*>(QStringLiteral("atalho"));
        QTest::mouseClick(atalho, Qt::LeftButton);
        aperte("chamada");
        QCOMPARE(fluxo.passo(), Passo::instalando);
        // The options carry the picked folder, the shortcut off and the start-with-system flag
        // left on.
        QCOMPARE(fluxo.opcoes(),
                 (OpcoesInstalacao{QStringLiteral("D:\\Jogos\\lumora"), false, true}));
        QTRY_VERIFY(!vista.transicao()->animando());

        // The installing screen is taken once and stays the same through the failure and the
        // retry.
        QWidget* instalando = vista.telaAtual();
        QCOMPARE(texto(instalando, "titulo"), QStringLiteral("Instalando…"));
        QCOMPARE(texto(instalando, "legenda"), QStringLiteral("Abrindo o pacote…"));
        QCOMPARE(texto(instalando, "porcentagem"), QStringLiteral("0%"));
        QTRY_VERIFY(palco.desempacotar.has_value());
        // 50 of 100 gives fraction 0.5 and shows 50%.
        palco.desempacotar->evento(evento(50, 100));
        QTRY_COMPARE(texto(instalando, "porcentagem"), QStringLiteral("50%"));
        palco.desempacotar->falha(FalhaNaInstalacao(QStringLiteral("Não há espaço em disco.")));
        // The failure changes the title and shows the message, while the percentage keeps its last
        // value.
        QTRY_COMPARE(texto(instalando, "titulo"), QStringLiteral("A instalação parou"));
        QCOMPARE(texto(instalando, "erro"), QStringLiteral("Não há espaço em disco."));
        QCOMPARE(texto(instalando, "porcentagem"), QStringLiteral("50%"));  // the last value stays

        // Retry: back to the start, listening to the new sequence.
        aperte("deNovo");
        // The click resets the title, percentage and caption at once, without waiting for the new
        // run's events.
        QCOMPARE(texto(instalando, "titulo"), QStringLiteral("Instalando…"));
        QCOMPARE(texto(instalando, "porcentagem"), QStringLiteral("0%"));
        QCOMPARE(texto(instalando, "legenda"), QStringLiteral("Abrindo o pacote…"));
        QVERIFY(!instalando->findChild<QAbstractButton*>(QStringLiteral("deNovo"))->isVisible());
        // A second unpack must have started before events are sent to palco.desempacotar, which
        // now refers to the new run.
        QTRY_COMPARE(palco.desempacotamentos, 2);
        palco.desempacotar->evento(evento(100, 100, true));
        QTRY_COMPARE(texto(instalando, "titulo"), QStringLiteral("Pronto, instalado."));
        QCOMPARE(texto(instalando, "porcentagem"), QStringLiteral("100%"));
        // Completion shows "Pronto, instalado." and 100%, and brings back the call-to-action
        // button.
        QVERIFY(instalando->findChild<QAbstractButton*>(QStringLiteral("chamada"))->isVisible());
    }
};

// Creates the application object the widgets need, then runs every private slot, each row of a
// _data table counting as one run.
QTEST_MAIN(TstTelas)
#include "tst_telas.moc"
