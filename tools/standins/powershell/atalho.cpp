#include "comandos.h"

bool tratarAtalho(const QString&, int&) { return false; }
