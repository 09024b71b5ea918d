#pragma once
// The first-access screen. The game scan it will run is not wired yet: for now it shows the
// reading's phases as pending and the way on to the install.
#include <QWidget>

#include <functional>

namespace lumora {

class TelaPrimeiroAcesso : public QWidget {
    Q_OBJECT
public:
    TelaPrimeiroAcesso(std::function<void()> continuar, QWidget* parent = nullptr);
};

}  // namespace lumora
