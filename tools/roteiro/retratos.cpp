// lumora-roteiro --tela=NOME [--estado=ESTADO] [--tamanho=LxA] SAIDA.png
//
// Renders one screen or shared piece at 1280×800 (or the logical size given; with
// QT_SCALE_FACTOR the picture has the device pixels of that scaling) to a PNG, over a flow whose
// operations are stand-ins (nothing is installed). Motion is off, so every picture is the settled
// state.
//
//   telas:  primeiro-acesso (--estado=lendo|relatorio|jogos|fatos|sem-horas|vazio|falhou),
//           opcoes (--estado=escolhas|sem-respostas),
//           instalando (--estado=inicio|baixando|meio|erro|pronto|sem-atalho)
//   peças:  janela, mosaico (--estado=VALOR_DO_LACO, 0..1), botoes (--estado=foco-na-chamada),
//           marca, tipos, aviso, sair (the question on closing mid-install)
#include "retratos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "apoio/palco_do_fluxo.h"
#include "core/fluxo/fluxo.h"
#include "ui/aviso.h"
#include "ui/chamada.h"
#include "ui/instalador.h"
#include "ui/janela.h"
#include "ui/marca.h"
#include "ui/mosaico.h"
#include "ui/movimento.h"
#include "ui/tela.h"
#include "ui/tema.h"
#include "ui/vista_do_fluxo.h"

namespace {

using namespace lumora;

// The logical size used when no --tamanho is given.
constexpr QSize tamanhoPadrao{1280, 800};

// Unlike the walk's version, this gives no result. It only pumps events until pronto holds or ms
// milliseconds pass.
void esperarAte(const std::function<bool()>& pronto, int ms) {
    QElapsedTimer t;
    t.start();
    while (!pronto() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Waits up to 5 s until every visible Mosaico has stopped loading and has its image. Five more
// event passes then let queued layouts and repaints land before the grab.
void assentar(QWidget* w) {
    esperarAte(
        [w] {
            for (auto* m : w->findChildren<Mosaico*>())
                if (m->isVisible() && (m->carregando() || !m->temImagem())) return false;
            return true;
        },
        5000);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

QWidget* folha(QWidget* conteudo) {
    auto* w = new Janela(conteudo);
    return w;
}

// Builds one grid row per state name: the label in column 0, the call button in column 1 and the
// secondary button in column 2. Each button's object name is its state, which is how
// acertarEstados later finds the hover and focus rows. The stretch on column 3 and row 5 keeps the
// grid packed at the top left.
QWidget* botoes() {
    auto* c = new QWidget;
    auto* g = new QGridLayout(c);
    g->setContentsMargins(tema::margemDaColuna);
    g->setHorizontalSpacing(32);
    g->setVerticalSpacing(28);
    const char* estados[] = {"normal", "sobre", "foco", "desativado", "desativado + sobre"};
    for (int i = 0; i < 5; ++i) {
        g->addWidget(rotulo(QString::fromUtf8(estados[i]).toUpper(), tema::Estilo::sobrelinha,
                            tema::textoApagado),
                     i, 0, Qt::AlignVCenter);
        auto* chamada =
            new BotaoDeChamada(QStringLiteral("Começar a ganhar"), {}, tema::larguraDaChamada);
        auto* secundario = new BotaoSecundario(QStringLiteral("Tentar de novo"));
        for (auto* b : std::initializer_list<Botao*>{chamada, secundario}) {
            b->setObjectName(QString::fromUtf8(estados[i]));
            // Rows 3 and 4 are "desativado" and "desativado + sobre", so the disabled row with
            // hover still receives an Enter event later.
            if (i == 3 || i == 4) b->setEnabled(false);
        }
        g->addWidget(chamada, i, 1);
        g->addWidget(secundario, i, 2, Qt::AlignVCenter);
    }
    g->setColumnStretch(3, 1);
    g->setRowStretch(5, 1);
    return folha(c);
}

// Only one control has the focus at a time: the secondary button's ring unless
// `focoNaChamada`.
void acertarEstados(QWidget* raiz, bool focoNaChamada) {
    // Buttons whose name contains "sobre" get a synthetic Enter event, so they paint as hovered
    // without a real mouse. Of the two buttons named "foco", the equality picks exactly one: the
    // call button when focoNaChamada is set, and the secondary button otherwise.
    for (auto* b : raiz->findChildren<Botao*>()) {
        const QString n = b->objectName();
        if (n.contains(QStringLiteral("sobre"))) {
            QEvent e(QEvent::Enter);
            QApplication::sendEvent(b, &e);
        }
        if (n == QStringLiteral("foco") &&
            focoNaChamada == (qobject_cast<BotaoDeChamada*>(b) != nullptr))
            b->setFocus(Qt::TabFocusReason);
    }
}

// Stacks the header, the mark and a row holding the logo. The row's stretch keeps the logo at its
// natural width on the left.
QWidget* marcas() {
    auto* c = new QWidget;
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(tema::margemDaColuna);
    l->setSpacing(28);
    l->addWidget(cabecalho());
    l->addWidget(marca());
    auto* logo = new QWidget;
    auto* ll = new QHBoxLayout(logo);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(new Logotipo);
    ll->addStretch(1);
    l->addWidget(logo);
    l->addStretch(1);
    return folha(c);
}

// Builds one row per text style: the style's name in muted mono small, then a sample in that
// style. pequenoForte uses the accent color. monoEtiqueta gets a filled, rounded background and
// left alignment, so the tag fits its text instead of spanning the column.
QWidget* tipos() {
    struct Linha {
        tema::Estilo e;
        const char* nome;
        const char* texto;
    };
    const Linha linhas[] = {
        {tema::Estilo::heroi, "hero", "Sua diversão agora"},
        {tema::Estilo::numeroGrande, "figure large", "1.234 horas"},
        {tema::Estilo::tituloGrande, "title large", "Pronto, instalado."},
        {tema::Estilo::titulo, "title", "Não achei jogos neste PC."},
        {tema::Estilo::tituloPequeno, "title small", "Algo deu errado aqui dentro."},
        {tema::Estilo::destaque, "lead",
         "O lumora transforma sua jogatina em recompensas do mundo real."},
        {tema::Estilo::corpo, "body", "Eu fico em segundo plano, você nem percebe."},
        {tema::Estilo::corpoForte, "body strong", "Mostrar a pasta de um jogo"},
        {tema::Estilo::pequeno, "small", "Atalho na Área de Trabalho"},
        {tema::Estilo::pequenoForte, "small strong", "rewards gaming"},
        {tema::Estilo::sobrelinha, "overline", "LEITURA CONCLUÍDA"},
        {tema::Estilo::monoPequeno, "mono small",
         "C:\\Users\\ana\\AppData\\Local\\Programs\\lumora  0123456789"},
        {tema::Estilo::monoNumero, "mono figure", "1111% 8888%"},
        {tema::Estilo::monoEtiqueta, "mono tag", "STEAM  EPIC  GOG"},
    };
    auto* c = new QWidget;
    auto* g = new QGridLayout(c);
    g->setContentsMargins(tema::margemDaColuna);
    g->setVerticalSpacing(6);
    g->setHorizontalSpacing(24);
    int i = 0;
    for (const Linha& l : linhas) {
        g->addWidget(
            rotulo(QString::fromUtf8(l.nome), tema::Estilo::monoPequeno, tema::textoApagado), i, 0,
            Qt::AlignVCenter);
        auto* t = rotulo(QString::fromUtf8(l.texto), l.e,
                         l.e == tema::Estilo::pequenoForte ? tema::acento : tema::textoPrincipal);
        if (l.e == tema::Estilo::monoEtiqueta) {
            t->setStyleSheet(
                QStringLiteral("background:%1; color:%2; padding:2px 6px; border-radius:4px;")
                    .arg(tema::css(tema::textoSecundario), tema::css(tema::superficie)));
            g->addWidget(t, i++, 1, Qt::AlignLeft);
            continue;
        }
        g->addWidget(t, i++, 1);
    }
    g->setColumnStretch(1, 1);
    // After the loop, i equals the row count (14 here). The stretch on that row keeps the rows
    // packed at the top.
    g->setRowStretch(i, 1);
    return folha(c);
}

// Bytes written are 147 MiB mid-way or 350 MiB when finished, and etapa names a file only while
// unfinished. For example, evento(42, 100, false) gives 42 of 100 with 147 × 1048576 = 154140672
// bytes written.
Progresso evento(std::int64_t feitos, std::int64_t total, bool concluido) {
    Progresso p;
    p.feitos = feitos;
    p.total = total;
    p.bytesGravados = (concluido ? 350 : 147) * std::int64_t{1048576};
    p.arquivosGravados = 1234;
    if (!concluido) p.etapa = QStringLiteral("bin/lumora_app.exe");
    p.concluido = concluido;
    return p;
}

// A player with a few games, for the report pictures.
enum class Exemplo { cartoes, linhas, fatos, semHoras };

// Only cartoes uses the list with many hours played. Every other kind uses a list where all but
// one game have 0 minutes and no last-played date.
Revelacao revelacaoDeExemplo(Exemplo tipo) {
    const bool comHoras = tipo == Exemplo::cartoes;
    const QDateTime agora = QDateTime::currentDateTime();
    const auto jogo = [&](const char* titulo, std::int64_t minutos, int diasAtras,
                          int instaladoHa) {
        JogoAchado j;
        j.titulo = QString::fromUtf8(titulo);
        j.loja = QStringLiteral("Steam");
        j.minutos = minutos;
        // A negative day count leaves the date unset, and n ≥ 0 sets it n days before now.
        if (diasAtras >= 0) j.ultimaVez = agora.addDays(-diasAtras);
        if (instaladoHa >= 0) j.instaladoEm = agora.addDays(-instaladoHa);
        return j;
    };
    QList<JogoAchado> jogos;
    if (comHoras) {
        jogos = {jogo("Terra Rachada", 18420, 0, 400), jogo("Noite de Ferro", 9030, 1, 300),
                 jogo("Corrida Solar", 4275, 12, 200), jogo("Vale das Brumas", 2710, 40, 500),
                 jogo("Porto Antigo", 1260, 95, 600),  jogo("Cripta 9", 730, 200, 700),
                 jogo("Maré Baixa", 45, 300, 720),     jogo("Campo Aberto", 0, -1, 30)};
    } else {
        jogos = {jogo("Terra Rachada", 0, -1, 2),  jogo("Noite de Ferro", 0, -1, 20),
                 jogo("Corrida Solar", 50, 3, 90), jogo("Vale das Brumas", 0, -1, 400),
                 jogo("Porto Antigo", 0, -1, 800), jogo("Cripta 9", 0, -1, 900),
                 jogo("Maré Baixa", 0, -1, 1000),  jogo("Campo Aberto", 0, -1, 1100)};
    }
    // semHoras returns before any facts are built, through semFatos with the empty-history reason
    // and its two texts.
    if (tipo == Exemplo::semHoras)
        return Revelacao::semFatos(
            Vazio{MotivoDoVazio::semHistorico, QStringLiteral("Seus jogos ainda não contam horas."),
                  QStringLiteral("Jogue um pouco e eu volto a somar.")},
            jogos, 50, 0);
    QList<Fato> fatos = {
        {QStringLiteral("612"), QStringLiteral("horas desde março de 2019"), TipoFato::acumulo},
        {QStringLiteral("38%"), QStringLiteral("das conquistas de Terra Rachada"),
         TipoFato::dominio},
        {QStringLiteral("14"), QStringLiteral("jogos que você nunca abriu"), TipoFato::backlog},
    };
    // Facts and no game lines: a long total beside them ("5.050 horas").
    if (tipo == Exemplo::fatos) return Revelacao::comFatos(fatos, {}, 303000, 1);
    // Both cartoes and linhas reach this line, with their own game list and total.
    return Revelacao::comFatos(fatos, jogos, comHoras ? 36465 : 50, 1);
}

// The first screen's scan, standing still at the state asked for.
OperacoesDaLeitura leituraDoRetrato(const QString& estado) {
    // Each state becomes a list of loads that the sequence emits in order, and the screen rests on
    // the last one. An unknown estado leaves the list empty, so nothing is emitted. The fases[3]
    // uses require textosDasFases to have at least four entries.
    const auto& fases = textosDasFases();
    std::vector<Carga> estados;
    if (estado.isEmpty() || estado == QLatin1String("lendo")) {
        estados = {Carregando{fases[0]}, Carregando{fases[1]}};
    } else if (estado == QLatin1String("relatorio")) {
        estados = {Carregando{fases[3]}, Pronto{revelacaoDeExemplo(Exemplo::cartoes)}};
    } else if (estado == QLatin1String("jogos")) {
        estados = {Carregando{fases[3]}, Pronto{revelacaoDeExemplo(Exemplo::linhas)}};
    } else if (estado == QLatin1String("fatos")) {
        estados = {Carregando{fases[3]}, Pronto{revelacaoDeExemplo(Exemplo::fatos)}};
    } else if (estado == QLatin1String("sem-horas")) {
        estados = {Carregando{fases[3]}, Pronto{revelacaoDeExemplo(Exemplo::semHoras)}};
    } else if (estado == QLatin1String("vazio")) {
        estados = {Carregando{fases[0]},
                   SemJogos{{QStringLiteral("Steam: não achei a pasta da Steam neste PC."),
                             QStringLiteral("Epic Games: nenhum jogo instalado."),
                             QStringLiteral("GOG: nenhum jogo instalado."),
                             QStringLiteral("Xbox: nenhum jogo instalado.")}}};
    } else if (estado == QLatin1String("falhou")) {
        estados = {Carregando{fases[1]}, Carregando{fases[2]},
                   Falhou{QStringLiteral("Leitura das conquistas parou por um erro inesperado: "
                                         "bad_alloc.")}};
    }
    OperacoesDaLeitura o;
    // estados is captured by value, so the lambda and the sequence stay valid after this function
    // returns. The optional folder argument is ignored.
    o.carregar = [estados](const std::optional<QString>&) {
        return Sequencia<Carga>([estados](Emissor<Carga> e) {
            for (const Carga& c : estados) e.evento(c);  // no end: the last state stays
        });
    };
    // Pointing at a folder gives an empty sequence, and picking a folder gives no folder.
    o.apontarPasta = [](const QString&) { return Sequencia<Apontado>::vazia(); };
    o.escolherPasta = [](QWidget*) { return std::optional<QString>(); };
    return o;
}

// On success, the path is printed on standard output. On failure, a message goes to standard
// error, and the caller turns false into exit code 1.
bool gravar(QWidget* w, const QString& caminho) {
    const QImage img = w->grab().toImage();
    if (!img.save(caminho)) {
        std::fprintf(stderr, "não gravei %s\n", qPrintable(caminho));
        return false;
    }
    std::printf("%s\n", qPrintable(caminho));
    return true;
}

}  // namespace

// A later argument of the same kind overrides an earlier one. Any argument without a known prefix
// becomes the output path, so the last such argument wins.
int retratar(const QStringList& args) {
    QString tela, estado, saida;
    QSize tamanho = tamanhoPadrao;
    for (const QString& a : args) {
        if (a.startsWith(QLatin1String("--tela=")))
            tela = a.mid(7);
        else if (a.startsWith(QLatin1String("--tamanho=")))
            tamanho =
                QSize(a.mid(10).section(u'x', 0, 0).toInt(), a.mid(10).section(u'x', 1, 1).toInt());
        else if (a.startsWith(QLatin1String("--estado=")))
            estado = a.mid(9);
        else
            saida = a;
    }
    if (tela.isEmpty() || saida.isEmpty()) {
        std::fputs("uso: lumora-roteiro --tela=NOME [--estado=ESTADO] SAIDA.png\n", stderr);
        return 2;
    }
    movimento::forcar(true);

    // The mosaic is painted straight into an image, with no widgets. An empty or non-numeric
    // estado parses as 0.0. The code returns 1 if the source image cannot be loaded or the frame
    // cannot be saved.
    if (tela == QLatin1String("mosaico")) {
        // One frame of the loop at the value asked for, with the art column's darkening left out.
        const QImage img(Mosaico::caminhoPadrao());
        if (img.isNull()) return 1;
        const QImage padrao = img.scaled(img.size() * tema::escalaDoMosaico, Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
        QImage quadro(tamanho, QImage::Format_RGB32);
        QPainter p(&quadro);
        Mosaico::pintar(p, QRectF(QPointF(0, 0), QSizeF(tamanho)), padrao, estado.toDouble());
        pintarVeuDoPe(p, QRectF(QPointF(0, 0), QSizeF(tamanho)));
        p.end();
        // The comma expression prints the path first, then yields 0.
        return quadro.save(saida) ? (std::printf("%s\n", qPrintable(saida)), 0) : 1;
    }

    // Stand-ins: a default folder, disk answers, and an unpack driven from here.
    teste::PalcoDoFluxo palco;
    // These fields are set before palco.operacoes() is taken for the flow below.
    palco.livre = QStringLiteral("211,4 GB");
    palco.pastaPadrao = QStringLiteral("C:\\Users\\ana\\AppData\\Local\\Programs\\lumora");
    std::unique_ptr<Fluxo> fluxo;
    std::unique_ptr<QWidget> w;
    // The three flow screens share one Fluxo and one VistaDoFluxo. Only primeiro-acesso passes its
    // estado to leituraDoRetrato. The others pass an empty string, which selects the "lendo" scan.
    if (tela == QLatin1String("primeiro-acesso") || tela == QLatin1String("opcoes") ||
        tela == QLatin1String("instalando")) {
        // Without answers: staged (no space needed) and a free space that cannot be read.
        const bool semRespostas = estado == QLatin1String("sem-respostas");
        // sem-respostas clears the free-space answer and passes no package path.
        if (semRespostas) palco.livre = std::nullopt;
        std::optional<QString> pacote;
        if (!semRespostas) pacote = QStringLiteral("C:\\Users\\ana\\Downloads\\lumora.tar.gz");
        fluxo = std::make_unique<Fluxo>(pacote, std::nullopt, palco.operacoes());
        // The folder picker always answers the same folder. The escolhas state shows it after
        // clicking "procurar".
        w = std::make_unique<VistaDoFluxo>(
            *fluxo,
            [](QWidget*) { return std::optional<QString>(QStringLiteral("D:\\Jogos Instalados")); },
            leituraDoRetrato(tela == QLatin1String("primeiro-acesso") ? estado : QString()));
    } else if (tela == QLatin1String("janela")) {
        w.reset(new Janela(new QWidget));
    } else if (tela == QLatin1String("botoes")) {
        w.reset(botoes());
    } else if (tela == QLatin1String("marca")) {
        w.reset(marcas());
    } else if (tela == QLatin1String("tipos")) {
        w.reset(tipos());
    } else if (tela == QLatin1String("aviso")) {
        w.reset(new Janela(new QWidget));
    } else if (tela == QLatin1String("sair")) {
        // The question asked on closing mid-install, on its own.
        w.reset(caixaDeSaida(nullptr));
        // sair is grabbed after a single event pass. It skips the resize, the settling and the
        // entrance wait, so the picture has the dialog's own size.
        w->show();
        QApplication::processEvents();
        const bool ok = w->grab().save(saida);
        if (ok) std::printf("%s\n", qPrintable(saida));
        return ok ? 0 : 1;
    } else {
        std::fprintf(stderr, "tela desconhecida: %s\n", qPrintable(tela));
        return 2;
    }
    // The resize happens before show, so the first layout already has the requested size. The
    // window is made active so the focus set by acertarEstados belongs to the active window.
    w->resize(tamanho);
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    // Every flow screen except the first is moved forward once with continuar.
    if (fluxo && tela != QLatin1String("primeiro-acesso")) fluxo->continuar();
    // For escolhas, this waits up to 3 s for the "procurar" button and clicks it, so the fixed
    // folder is picked. It then emits mudou(false) on the "atalho" row, as a user unticking it
    // would.
    if (fluxo && tela == QLatin1String("opcoes") && estado == QLatin1String("escolhas")) {
        // A folder picked with "Procurar…" and the shortcut unticked on its row.
        esperarAte([&] { return w->findChild<QAbstractButton*>(QStringLiteral("procurar")); },
                   3000);
        w->findChild<QAbstractButton*>(QStringLiteral("procurar"))->click();
        if (auto* atalho = w->findChild<LinhaDeOpcao*>(QStringLiteral("atalho")))
            Q_EMIT atalho->mudou(false);
    }
    // Starts the install, with the shortcut unless sem-atalho, and waits up to 3 s for the unpack
    // emitter. An empty estado, meio or sem-atalho gets 42%. inicio matches no branch, so the
    // screen stays at its start. reparado is finished with an etapa text.
    if (fluxo && tela == QLatin1String("instalando")) {
        fluxo->instalar(
            fluxo->opcoes().copyWith(std::nullopt, estado != QLatin1String("sem-atalho")));
        esperarAte([&] { return palco.desempacotar.has_value(); }, 3000);
        if (estado == QLatin1String("meio") || estado == QLatin1String("sem-atalho") ||
            estado.isEmpty())
            palco.desempacotar->evento(evento(42, 100, false));
        else if (estado == QLatin1String("baixando")) {
            Progresso p;
            // Reports 61 MiB transferred out of 175338216 bytes. feitos is that byte count and
            // total is twice the size: 63963136 of 350676432, about 18%.
            p.transferencia = std::make_pair(std::int64_t{61 * 1048576}, std::int64_t{175338216});
            p.feitos = p.transferencia->first;
            p.total = 2 * p.transferencia->second;
            palco.desempacotar->evento(p);
        } else if (estado == QLatin1String("erro")) {
            // For erro, progress reaches 61% first, so the failure is shown over a partly filled
            // bar.
            palco.desempacotar->evento(evento(61, 100, false));
            palco.desempacotar->falha(FalhaNaInstalacao(
                QStringLiteral("Não há espaço livre no disco para instalar o lumora.")));
        } else if (estado == QLatin1String("pronto")) {
            palco.desempacotar->evento(evento(100, 100, true));
        } else if (estado == QLatin1String("reparado")) {
            Progresso p = evento(100, 100, true);
            p.etapa = QStringLiteral("2 arquivos reparados");
            palco.desempacotar->evento(p);
        }
    }
    if (tela == QLatin1String("aviso"))
        BarraDeAviso::mostrar(w.get(),
                              QStringLiteral("Essa pasta não tem um jogo que eu reconheça."),
                              QStringLiteral("Entendi"));
    // Runs for every screen, but only pieces with buttons named "sobre" or "foco" are changed.
    acertarEstados(w.get(), estado == QLatin1String("foco-na-chamada"));
    assentar(w.get());
    // Entrances play even with motion off; the picture is of where they end.
    esperarAte(
        [&] {
            for (auto* e : w->findChildren<Entrada*>())
                if (!e->terminou()) return false;
            return true;
        },
        3000);
    // One more event pass lets the final entrance state be painted before the grab.
    QApplication::processEvents();
    const bool ok = gravar(w.get(), saida);
    // The view was built over *fluxo, so it is released before the flow.
    w.reset();
    fluxo.reset();
    return ok ? 0 : 1;
}
