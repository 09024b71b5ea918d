#include "comandos.h"

bool tratarEspacoLivre(const QString&, int&) { return false; }
