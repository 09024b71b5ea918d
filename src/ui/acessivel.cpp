/*
 * Gives screen readers a view of the program's own widgets through one accessibility factory. A
 * widget flagged as decoration becomes an invisible, nameless node, the option row reads as a
 * toggleable check box, and the progress bar exposes a value from 0 to 100. Announcements go to an
 * optional in-process listener and out as an Alert event.
 */
#include "ui/acessivel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

#include "ui/barra_de_progresso.h"
#include "ui/instalador.h"

namespace lumora::acessivel {
namespace {

const char* const kDecoracao = "lumoraDecoracao";

// A function-local static, so the listener exists before the first announcement whatever the order
// of static initialisation.
std::function<void(const QString&)>& ouvinteDosAnuncios() {
    static std::function<void(const QString&)> o;
    return o;
}

class Decoracao : public QAccessibleWidget {
public:
    explicit Decoracao(QWidget* w) : QAccessibleWidget(w, QAccessible::NoRole) {}
    // Marked invisible so readers skip the widget, and text is empty for every kind, so nothing is
    // read even if they do not.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

class CaixaDeOpcao : public QAccessibleWidget {
public:
    explicit CaixaDeOpcao(LinhaDeOpcao* w) : QAccessibleWidget(w, QAccessible::CheckBox) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        // Checked mirrors the row's value each time it is asked, so no state is kept here.
        s.checked = linha()->valor();
        return s;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& acao) override {
        // Press is accepted as well as toggle, and either flips the row once.
        if (acao == toggleAction() || acao == pressAction()) linha()->alternar();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    LinhaDeOpcao* linha() const { return static_cast<LinhaDeOpcao*>(widget()); }
};

class Barra : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit Barra(BarraDeProgresso* w) : QAccessibleWidget(w, QAccessible::ProgressBar) {}
    // Qt asks through interface_cast for the value interface. Without this branch, the bar would
    // expose no value.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override {
        return static_cast<BarraDeProgresso*>(widget())->porcento();
    }
    void setCurrentValue(const QVariant&) override {}  // the install sets it, not the player
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

// The decoration flag is checked before the class name, so a flagged bar or row stays hidden. Any
// other widget gets null, which leaves Qt's default interface.
QAccessibleInterface* fabrica(const QString& classe, QObject* o) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return nullptr;
    if (w->property(kDecoracao).toBool()) return new Decoracao(w);
    if (classe == QLatin1String("lumora::LinhaDeOpcao"))
        return new CaixaDeOpcao(static_cast<LinhaDeOpcao*>(w));
    if (classe == QLatin1String("lumora::Texto"))
        return new QAccessibleWidget(w, QAccessible::StaticText);
    if (classe == QLatin1String("lumora::BarraDeProgresso"))
        return new Barra(static_cast<BarraDeProgresso*>(w));
    return nullptr;
}

}  // namespace

void instalar() {
    // The static's initialiser runs once even with concurrent first calls, so the factory is
    // installed only once.
    static const bool feito = [] {
        QAccessible::installFactory(&fabrica);
        return true;
    }();
    (void)feito;
}

void decoracao(QWidget* w) {
    instalar();
    w->setProperty(kDecoracao, true);
    // Setting a name or a text already made and cached the widget's ordinary interface: drop
    // it, so the next reader to ask gets the decoration.
    if (QAccessibleInterface* antes = QAccessible::queryAccessibleInterface(w))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(antes));
}

void ouvirAnuncios(std::function<void(const QString&)> ouvinte) {
    ouvinteDosAnuncios() = std::move(ouvinte);
}

void anunciar(QWidget* w, const QString& texto) {
    if (ouvinteDosAnuncios()) ouvinteDosAnuncios()(texto);
    // The name is set before the alert, so a reader fetching the widget's name on the event hears
    // the new text.
    w->setAccessibleName(texto);
    QAccessibleEvent e(w, QAccessible::Alert);
    QAccessible::updateAccessibility(&e);
}

}  // namespace lumora::acessivel
