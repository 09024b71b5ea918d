#pragma once
// The install-options screen: what the client does, where it goes, two options, accept.
#include <QWidget>

#include <functional>
#include <optional>

#include "core/fluxo/fluxo.h"

class QHBoxLayout;
class QLabel;

namespace lumora {

// From a picked folder to the install folder: "D:\Jogos" → "D:\Jogos\lumora".
QString pastaDoClient(const QString& escolhida);

// A full-width clickable row with a checkbox and a label.
class LinhaDeOpcao : public QWidget {
    Q_OBJECT
public:
    LinhaDeOpcao(const QString& rotulo, bool valor, bool ultima, QWidget* parent = nullptr);
    bool valor() const { return valor_; }
    void definir(bool v);
    // What a click, Space or a screen reader's toggle asks for: `mudou` with the other value.
    void alternar() { Q_EMIT mudou(!valor_); }

Q_SIGNALS:
    void mudou(bool valor);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;

private:
    QString rotulo_;
    bool focoDoTeclado_ = false;  // the ring shows for focus the keyboard brought
    bool valor_;
    bool ultima_;
};

// The folder text for a field `largura` wide in `fonte`: lines break only at spaces, and a
// piece wider than the field is cut with an ellipsis in its middle, so that the end of the
// path, the folder itself, stays in sight.
QString textoDaPasta(const QString& pasta, const QFont& fonte, int largura);

class TelaInstalador : public QWidget {
    Q_OBJECT
public:
    using EscolherPasta = std::function<std::optional<QString>(QWidget*)>;
    // `escolherPasta` opens the folder picker (replaced in tests and in the scripted demo).
    TelaInstalador(Fluxo& fluxo, EscolherPasta escolherPasta = {}, QWidget* parent = nullptr);
    const OpcoesInstalacao& opcoes() const { return opcoes_; }
    void usarPasta(const QString& escolhida);

private:
    void lerDisco();
    void mostrar();
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    QHBoxLayout* colunas_ = nullptr;
    Fluxo& fluxo_;
    EscolherPasta escolher_;
    OpcoesInstalacao opcoes_;
    std::optional<QString> livre_, necessario_;
    QLabel* pasta_ = nullptr;
    QLabel* necessarioRotulo_ = nullptr;
    QLabel* livreRotulo_ = nullptr;
};

}  // namespace lumora
