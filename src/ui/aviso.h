#pragma once
// Snack bars: a transient notice floating above the content near the bottom of a screen.
// Line-coloured ground, radius 8, no elevation, body text in primary colour and an optional
// action in the accent.
#include <QWidget>

#include <functional>

class QLabel;

namespace lumora {

class BarraDeAviso : public QWidget {
    Q_OBJECT
public:
    // Shows `texto` over `sobre` (replacing a notice already there) for a few seconds.
    static BarraDeAviso* mostrar(QWidget* sobre, const QString& texto,
                                 const QString& rotuloDaAcao = {}, std::function<void()> acao = {});
    QString texto() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    BarraDeAviso(QWidget* sobre, const QString& texto, const QString& rotuloDaAcao,
                 std::function<void()> acao);
    void posicionar();
    QLabel* texto_;
};

}  // namespace lumora
