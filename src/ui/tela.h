#pragma once
// The first-access screen and the report view. The screen runs the game scan as soon as it
// opens, shows its four phases, then the player's report beside the invitation to install, why
// nothing was found, or that the reading failed. Pointing at a game's folder scans again.
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/base/sequencia.h"
#include "core/report/modelo.h"
#include "core/scan/carga.h"

class QLabel;

namespace lumora {

class BotaoDeChamada;
class Troca;

// --- what the report view shows (the screen's reading of a report) -----------------------------
// Games of at least two hours, report order, at most five.
QList<JogoAchado> maisJogados(const Revelacao& r);
// "Mais jogados", "Seus jogos" or nothing.
std::optional<QString> tituloDaLista(const Revelacao& r);
bool temLista(const Revelacao& r);
// "+3 outros jogos", "+12 outros jogos jogados", or nothing.
std::optional<QString> rodape(const Revelacao& r);
// The second line of a game row: hours and when it was last played (or installed).
QString sobre(const JogoAchado& jogo, const QDateTime& agora);

// The scan and the pointing at a folder, handed in so tests can stand in for the PC.
struct OperacoesDaLeitura {
    std::function<Sequencia<Carga>(const std::optional<QString>& pastaEscolhida)> carregar;
    std::function<Sequencia<Apontado>(const QString& pasta)> apontarPasta;
    // Opens the folder picker; nothing when cancelled.
    std::function<std::optional<QString>(QWidget* sobre)> escolherPasta;
    // The first scan waits for the screen's first frame instead of starting with the screen.
    bool depoisDoPrimeiroQuadro = false;
    // The real scan of this PC (after the first frame) and the system's folder picker.
    static OperacoesDaLeitura doSistema();
};

// --- report view pieces ---------------------------------------------------------------------
// A staggered entrance: invisible for `atraso` ms, then fades in over `duracao` ms (360 by
// default) rising `subida` px (8). Plays whatever the motion switch says.
class Entrada : public QWidget {
    Q_OBJECT
public:
    Entrada(int atraso, QWidget* conteudo, QWidget* parent = nullptr);
    Entrada(int atraso, QWidget* conteudo, int duracao, int subida, QWidget* parent = nullptr);
    double valor() const { return valor_; }
    bool terminou() const { return valor_ >= 1; }
    static double valorEm(int atraso, int ms);  // the default entrance `ms` after its start
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int w) const override;

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void aplicar(double v);
    QWidget* conteudo_;
    int atraso_, duracao_, subida_;
    double valor_ = 0;
    bool comecou_ = false;
    QVariantAnimation animacao_;
};

// The hours total counting up: "12 horas" in accent, tabular figures.
class Total : public QWidget {
    Q_OBJECT
public:
    explicit Total(std::int64_t minutos, QWidget* parent = nullptr);
    QString texto() const;  // what is drawn now
    QString textoFinal() const;
    static QString textoDe(std::int64_t minutos);  // "5.050 horas"
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    std::int64_t horas_;
    double mostrado_ = 0;
    bool comecou_ = false;
    QVariantAnimation animacao_;
};

// A card's hour bar: a 4-px pill track, the fill growing to `fracao` over delay + 700 ms
// (at once with motion off).
class BarraDeHoras : public QWidget {
    Q_OBJECT
public:
    BarraDeHoras(double fracao, QRgb cor, int atraso, QWidget* parent = nullptr);
    double mostrado() const { return mostrado_; }
    double fracao() const { return fracao_; }

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    double fracao_;
    QRgb cor_;
    int atraso_;
    double mostrado_ = 0;
    bool comecou_ = false;
    QVariantAnimation animacao_;
};

class RevelacaoView : public QScrollArea {
    Q_OBJECT
public:
    explicit RevelacaoView(const Revelacao& r, QWidget* parent = nullptr);
};

// The empty-state title and its detail.
QWidget* semHoras(const Revelacao& r, QWidget* parent = nullptr);
// The footer block: a divider, a dot and the text.
QWidget* rodapeDaLista(const QString& texto, QWidget* parent = nullptr);

// --- the first-access screen -----------------------------------------------------------------
enum class MarcaDaEtapa { feita, corrente, parada, pendente };

// The mark of phase `i` given the current phase and the two flags.
MarcaDaEtapa marcaDaEtapa(int i, int atual, bool carregando, bool parado);

class LinhaDeEtapa : public QWidget {
    Q_OBJECT
public:
    LinhaDeEtapa(const QString& texto, MarcaDaEtapa marca, QWidget* parent = nullptr);
    void definir(MarcaDaEtapa marca);
    MarcaDaEtapa marca() const { return marca_; }
    double opacidade() const;  // where the row's opacity is now
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void desenharSinal(QPainter& p, MarcaDaEtapa m, const QRectF& caixa, double escala);
    QString texto_;
    MarcaDaEtapa marca_, anterior_;
    double t_ = 1;     // the 280-ms change, 0..1
    double giro_ = 0;  // the spinning ring, 0..1
    QVariantAnimation mudanca_;
    QVariantAnimation roda_;
};

class TelaPrimeiroAcesso : public QWidget {
    Q_OBJECT
public:
    TelaPrimeiroAcesso(std::function<void()> continuar, OperacoesDaLeitura leitura,
                       QWidget* parent = nullptr);
    ~TelaPrimeiroAcesso() override;

    const Carga& estado() const { return estado_; }
    int fase() const { return fase_; }

    // Starts (again) the scan, optionally with a Steam folder; the running one is dropped. The
    // screen starts the first one itself.
    void varrer(const std::optional<QString>& pasta = std::nullopt);
    // The point-at-a-folder action of the nothing-found panel.
    void escolherPasta();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void receber(const Carga& c);
    void mostrar();

    std::function<void()> continuar_;
    OperacoesDaLeitura leitura_;
    Carga estado_;
    int fase_ = 0;
    Assinatura assinatura_;
    Assinatura apontando_;
    int geracao_ = 0;    // a new scan's number; states of an older one are dropped
    int anunciada_ = 0;  // the scan whose end was announced
    int mostrado_ = 0;   // states shown so far; a later one drops what an earlier one queued

    Troca* convite_ = nullptr;  // invitation / nothing found / failure
    QPointer<Troca> total_;     // inside the invitation: skeleton, total, empty title
    Troca* chamada_ = nullptr;  // the call to action slot
    Troca* corpo_ = nullptr;    // phases or the report
    QWidget* selo_ = nullptr;
    QLabel* tituloDaLista_ = nullptr;
    QList<LinhaDeEtapa*> linhas_;
    Troca* rodape_ = nullptr;
};

}  // namespace lumora
