/*
 * Lists Rockstar Games Launcher titles from the exported registry: each subkey under the 32-bit
 * software key's "Rockstar Games" is a candidate, handed to jogoSeExiste with the key's last name
 * as title.
 */
#include "core/stores/rockstar.h"

#include "core/stores/achado.h"
#include "core/stores/lancadores.h"

namespace lumora {

QList<JogoInstalado> jogosDaRockstar(const RegistroExportado& registro) {
    QList<JogoInstalado> jogos;
    for (const QString& chave :
         registro.subchaves(chaveDeSoftware32() + QStringLiteral("\\Rockstar Games"))) {
        const QString titulo = ultimoNome(chave);
        const QString pasta =
            registro.valor(chave, QStringLiteral("InstallFolder")).value_or(QString());
        // A blank or whitespace-only InstallFolder leaves nothing to check, so the key is skipped
        // before any file-system call.
        if (pasta.trimmed().isEmpty() || ehLancadorOuAuxiliar(titulo)) continue;
        if (auto j = jogoSeExiste({std::nullopt, pasta, titulo}, Loja::rockstar)) jogos.append(*j);
    }
    return jogos;
}

}  // namespace lumora
