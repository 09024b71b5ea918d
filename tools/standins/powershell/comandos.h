#pragma once
// The PowerShell command texts this stand-in understands, one handler per form.
#include <QString>

// Each handler gives true when it recognised `comando` and sets the exit code; it writes its
// own output. Unrecognised commands fall through to the next handler.
bool tratarEspacoLivre(const QString& comando, int& codigo);  // espaco.cpp
bool tratarAtalho(const QString& comando, int& codigo);       // atalho.cpp
