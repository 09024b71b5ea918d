/*
 * Builds the setup application around a Fluxo. SetupApp reads the command line into either a local
 * package or a remote one, and criarFluxo wires the system operations (download, unpack, register,
 * open, close) into the flow, narrowing download authorities, client launch and unpack size from
 * its own fields. configurarAplicacao sets names, locale, a lazily decoded icon and the theme, and
 * criarJanela sizes the VistaDoFluxo to the screen and corrects it for the real frame.
 * depoisDoPrimeiroQuadro runs work once after the first paint or a timeout, and trazerParaFrente
 * restores and activates a window.
 */
#include "app/app.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>
#include <array>
#include <map>

#include "app/rede_do_programa.h"
#include "core/baixar/baixar_io.h"
#include "core/disco/disco.h"
#include "core/fluxo/pacote.h"
#include "core/instalacao/instalacao.h"
#include "core/sistema/sistema.h"
#include "ui/tema.h"
#include "ui/vista_do_fluxo.h"

namespace lumora {

SetupApp::SetupApp(std::optional<QString> pacote, RemotoDosDefines remotoDosDefines)
    : pacote_(std::move(pacote)), remotoDosDefines_(std::move(remotoDosDefines)) {}

SetupApp SetupApp::daLinhaDeComando(const QStringList& argumentos,
                                    RemotoDosDefines remotoDosDefines, QString* erro) {
    // The first argument is skipped, as in the usual argv layout where it is the program's path.
    const QStringList args = argumentos.mid(1);
    const RemotoDaLinha daLinha = remotoDosArgumentos(args);
    // erro may be null; when given, it receives the parse error whether or not a remote package
    // was read.
    if (erro) *erro = daLinha.erro;
    // With no remote on the command line, the package from the arguments (possibly none) is used,
    // and the build-time remote source is kept for criarFluxo.
    if (!daLinha.remoto) return SetupApp(pacoteDosArgumentos(args), std::move(remotoDosDefines));
    // A remote from the command line replaces the build-time source: the lambda returns a copy of
    // it on each call, and with no local package criarFluxo will ask for it.
    SetupApp app(std::nullopt, [r = *daLinha.remoto] { return std::optional<PacoteRemoto>(r); });
    // Authorities are only taken in this path, so they apply only to a remote named on the command
    // line.
    app.autoridades_ = daLinha.autoridades;
    return app;
}

OperacoesDoFluxo SetupApp::operacoesDoSistema() {
    OperacoesDoFluxo o;
    // Downloads use empty options here; criarFluxo swaps in a version with the authorities when
    // any were given.
    o.baixar = [](const PacoteRemoto& r) { return detail::baixarPacote(r, {}, &trabalharNaRede); };
    o.registrarInstalacao = [](const RegistroDeInstalacao& r) { return registrarNoSistema(r); };
    o.abrirClientInstalado = [](const QString& pasta) { return abrirNoSistema(pasta); };
    o.desempacotarPacote = [](const QString& pasta, const QString& pacote) {
        return desempacotarPacote(pasta, pacote);
    };
    o.descartarPacote = [](const QString& p) { return descartarPacote(p); };
    o.lerNecessario = [](const QString& p) { return lerNecessario(p); };
    o.espacoLivre = [](const QString& pasta) { return espacoLivre(pasta); };
    o.pastaDeInstalacaoPadrao = [] { return pastaDeInstalacaoPadrao(); };
    o.fecharClient = [](const QString& pasta) { return fecharClient(pasta); };
    return o;
}

std::unique_ptr<Fluxo> SetupApp::criarFluxo() const {
    // With a local package the build-time settings are not consulted at all.
    std::optional<PacoteRemoto> remoto;
    if (!pacote_) remoto = remotoDosDefines_();
    OperacoesDoFluxo ops = operacoesDoSistema();
    if (!autoridades_.isEmpty()) {
        OpcoesDoDownload d;
        d.autoridades = autoridades_;
        ops.baixar = [d](const PacoteRemoto& r) {
            return detail::baixarPacote(r, d, &trabalharNaRede);
        };
    }
    if (encerrar_) {
        ops.abrirClientInstalado = [e = encerrar_](const QString& pasta) {
            return abrirNoSistema(pasta, e);
        };
    }
    // A published size of 500 MB allows at most 1000 MB unpacked; with a size of 0 or less, the
    // operation from operacoesDoSistema stays as it is.
    if (remoto && remoto->tamanhoInstalado > 0) {
        // A downloaded package that unpacks to far more than was published is corrupt.
        const std::int64_t limite = 2 * remoto->tamanhoInstalado;
        ops.desempacotarPacote = [limite](const QString& pasta, const QString& pacote) {
            return desempacotarPacote(pasta, pacote, {limite, {}});
        };
    }
    // When pacote_ is set, remoto stays empty; both can be empty if the build-time source yields
    // nothing.
    return std::make_unique<Fluxo>(pacote_, remoto, std::move(ops));
}

namespace {

// The program's icon, each drawing decoded when a size is first asked for: the window system
// asks for one or two (a title bar, a taskbar), never before start-up needs them, and the
// large one is most of the decoding.
class IconeDoPrograma : public QIconEngine {
public:
    QPixmap pixmap(const QSize& tamanho, QIcon::Mode modo, QIcon::State estado) override {
        const int lado = ladoPara(tamanho);
        // operator[] inserts a null pixmap on the first request for a side, so each PNG is decoded
        // once per engine and then reused.
        QPixmap& p = desenhos_[lado];
        if (p.isNull())
            p = QPixmap::fromImage(
                tema::imagemPng(QStringLiteral(":/marca/icone-%1.png").arg(lado)));
        // Drawings are only scaled down: a 20x20 request takes the 32 drawing and shrinks it to
        // 20, while a 300x300 request gets the 256 drawing unchanged.
        QPixmap saida = p.width() > tamanho.width() || p.height() > tamanho.height()
                            ? p.scaled(tamanho, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            : p;
        // Disabled and selected looks come from the current style's generated pixmap; the on/off
        // state makes no difference.
        if (modo == QIcon::Disabled || modo == QIcon::Selected) {
            QStyleOption o;
            saida = QApplication::style()->generatedIconPixmap(modo, saida, &o);
        }
        (void)estado;
        return saida;
    }
    void paint(QPainter* p, const QRect& r, QIcon::Mode modo, QIcon::State estado) override {
        p->drawPixmap(r, pixmap(r.size(), modo, estado));
    }
    QSize actualSize(const QSize& tamanho, QIcon::Mode, QIcon::State) override {
        // Never larger than the request or the chosen drawing: 300x300 gives 256x256, and 20x40
        // picks the 48 drawing but reports 20x20.
        const int lado = std::min({ladoPara(tamanho), tamanho.width(), tamanho.height()});
        return {lado, lado};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> s;
        for (const int lado : kLados) s << QSize(lado, lado);
        return s;
    }
    // The copy carries the pixmaps already decoded, so a cloned icon does not decode them again.
    QIconEngine* clone() const override { return new IconeDoPrograma(*this); }
    QString key() const override { return QStringLiteral("lumora"); }

private:
    static constexpr std::array<int, 4> kLados{16, 32, 48, 256};
    // The smallest drawing at least as large as asked, else the largest.
    static int ladoPara(const QSize& tamanho) {
        // A 24x40 request asks for 40 and gets 48; anything above 256 gets 256.
        const int pedido = std::max(tamanho.width(), tamanho.height());
        for (const int lado : kLados)
            if (lado >= pedido) return lado;
        return kLados.back();
    }
    std::map<int, QPixmap> desenhos_;
};

}  // namespace

void configurarAplicacao(QApplication& app) {
    app.setApplicationName(QStringLiteral("lumora"));
    app.setApplicationDisplayName(QStringLiteral("lumora"));
    // Every later default-constructed QLocale is US English, whatever the system locale is.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Title bar and taskbar (the executable's own icon resource is the same drawing).
    app.setWindowIcon(QIcon(new IconeDoPrograma));
    tema::construirTema(app);
}

std::unique_ptr<QWidget> criarJanela(Fluxo& fluxo) {
    auto janela = std::make_unique<VistaDoFluxo>(fluxo);
    janela->setWindowTitle(QStringLiteral("lumora"));
    janela->setMinimumSize(tamanhoMinimoDaJanela());
    // The frame is known once the window is shown; until then, a Windows title bar and borders.
    const QMargins moldura(8, 32, 8, 8);
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        janela->setGeometry(geometriaDaJanela(tela->availableGeometry(), moldura));
        QWidget* w = janela.get();
        // The timer is tied to w, so it does not fire if the window is destroyed first.
        QTimer::singleShot(0, w, [w] {
            // Shown: when the real frame is larger than the guess, it decides.
            const QRect fora = w->frameGeometry(), dentro = w->geometry();
            // Margins are the distance from client area to frame on each side: a frame left of 100
            // with a client left of 108 gives 8.
            const QMargins real(dentro.left() - fora.left(), dentro.top() - fora.top(),
                                fora.right() - dentro.right(), fora.bottom() - dentro.bottom());
            const QScreen* s = w->screen();
            // The guessed geometry stays when the real frame fits the available area; it is
            // recomputed only when the frame spills over.
            if (!s || s->availableGeometry().contains(fora)) return;
            w->setGeometry(geometriaDaJanela(s->availableGeometry(), real));
        });
    } else {
        // Without a primary screen, a fixed 1280x800 is used and no later correction is made.
        janela->resize(1280, 800);
    }
    return janela;
}

namespace {

// Runs a callback once, on the watched window's first paint or after espera milliseconds,
// whichever comes first. As a child of the window, it is destroyed with it.
class PrimeiroQuadro : public QObject {
public:
    PrimeiroQuadro(QWidget& janela, std::function<void()> fazer, int espera)
        : QObject(&janela), fazer_(std::move(fazer)) {
        janela.installEventFilter(this);
        QTimer::singleShot(espera, this, [this] { disparar(); });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // After the frame has reached the screen, not inside its painting.
        if (e->type() == QEvent::Paint)
            QMetaObject::invokeMethod(
                this, [this] { disparar(); }, Qt::QueuedConnection);
        return QObject::eventFilter(o, e);
    }

private:
    void disparar() {
        // The timer and every later paint reach here; an empty fazer_ marks the work as done, so
        // only the first call runs it.
        if (!fazer_) return;
        // The callback is moved out and cleared before it runs, so a nested disparar from inside
        // it finds nothing. deleteLater keeps this object alive until the call returns.
        const auto fazer = std::move(fazer_);
        fazer_ = nullptr;
        deleteLater();
        fazer();
    }
    std::function<void()> fazer_;
};

}  // namespace

void depoisDoPrimeiroQuadro(QWidget& janela, std::function<void()> fazer, int espera) {
    // Owned by janela, and deletes itself once it has fired.
    new PrimeiroQuadro(janela, std::move(fazer), espera);
}

void trazerParaFrente(QWidget& janela) {
    // Only the minimized bit is cleared, so a maximized or full-screen state survives, and the
    // active flag is added before showing, raising and activating.
    janela.setWindowState((janela.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    janela.show();
    janela.raise();
    janela.activateWindow();
}

}  // namespace lumora
