#pragma once
// Cross-fade inside a screen: the new content fades in over the old one, both at the top-left,
// in 420 ms (instant with motion off, or while the slot is not on screen).
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace lumora {

class Troca : public QWidget {
    Q_OBJECT
public:
    explicit Troca(QWidget* parent = nullptr);
    // Shows what `fazer` makes (nullptr: nothing, no height) under `chave`. The same key again
    // keeps what is shown and never calls `fazer`. Returns what is shown afterwards.
    QWidget* trocar(const QString& chave, const std::function<QWidget*()>& fazer);
    QWidget* atual() const { return atual_; }
    const QString& chave() const { return chave_; }
    bool animando() const { return animacao_.state() == QAbstractAnimation::Running; }
    // The content takes the slot's whole height instead of its own (a list that scrolls).
    void preencher(bool p) { preencher_ = p; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void terminar();
    QVBoxLayout* layout_;
    QPointer<QWidget> atual_;
    QString chave_;
    bool primeira_ = true;
    bool preencher_ = false;
    QPixmap saindo_, entrando_;
    double t_ = 1;
    QVariantAnimation animacao_;
};

}  // namespace lumora
