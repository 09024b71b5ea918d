#pragma once
// The installing screen: title, folder, the progress bar with its caption and percentage,
// the failure with "Tentar de novo", and "Abrir o lumora" once finished.
#include <QWidget>

#include <optional>

#include "core/base/eventos.h"
#include "core/base/sequencia.h"
#include "core/fluxo/fluxo.h"

class QLabel;
class QScrollArea;

namespace lumora {

class BarraDeProgresso;
class BotaoDeChamada;
class BotaoSecundario;
class Mosaico;

// Nearest whole number of MiB, then " MB".
QString megabytes(std::int64_t bytes);
// The caption under the bar for the last event (none: not started yet).
QString legenda(const std::optional<Progresso>& e);
// The bar's fraction: 1 when finished, at most 0.99 before.
double fracao(const std::optional<Progresso>& e);

class TelaInstalando : public QWidget {
    Q_OBJECT
public:
    explicit TelaInstalando(Fluxo& fluxo, QWidget* parent = nullptr);
    ~TelaInstalando() override;
    // The install still runs (download included): it neither finished, failed nor was dropped.
    bool emAndamento() const { return ouvindo_ && !falha_ && !(ultimo_ && ultimo_->concluido); }
    // Stops the install: its workers stop between chunks and undo what they wrote.
    void cancelar();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void ouvir();
    void mostrar();
    Fluxo& fluxo_;
    Assinatura assinatura_;
    std::optional<Progresso> ultimo_;
    std::optional<Falha> falha_;
    bool ouvindo_ = false;
    int anunciado_ = 0;  // the end last announced: none, finished, failed
    QLabel* titulo_;
    QLabel* legenda_;
    QLabel* porcentagem_;
    QLabel* erro_;
    BarraDeProgresso* barra_;
    BotaoSecundario* deNovo_;
    BotaoSecundario* fecharClient_;  // only while the running client holds the install's files
    BotaoDeChamada* abrir_;
    QWidget* falhaBloco_;  // gap, failure text, gap, "Tentar de novo"
    QWidget* abrirBloco_;  // gap, "Abrir o lumora"
    Mosaico* mosaico_;
    QScrollArea* rolagem_;
};

}  // namespace lumora
