#pragma once
// What screen readers meet: our own controls' roles and values, decoration kept out of their
// way, and the moments a player waits for announced.
#include <QString>

#include <functional>

class QWidget;

namespace lumora::acessivel {

// Installs the interfaces of the option row (a check box) and the progress bar (a value).
// Called by those widgets; installing twice does nothing.
void instalar();

// Screen readers skip `w`: a dot, a separator, a label whose words are said elsewhere. Before
// anything asks for `w`'s interface, so from its constructor or its maker.
void decoracao(QWidget* w);

// Says `texto` now, as an alert from `w` (whose accessible name becomes `texto`).
void anunciar(QWidget* w, const QString& texto);

// Tests hear every announcement here too (Qt drops the alert where no reader is running).
void ouvirAnuncios(std::function<void(const QString&)> ouvinte);

}  // namespace lumora::acessivel
