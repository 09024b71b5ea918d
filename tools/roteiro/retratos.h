#pragma once
#include <QStringList>

// Renders one screen or piece to a PNG (see retratos.cpp); returns the exit code.
int retratar(const QStringList& args);
