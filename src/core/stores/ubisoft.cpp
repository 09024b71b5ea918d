/*
 * Lists Ubisoft Connect installs from the exported registry: each subkey of Launcher\Installs
 * gives a folder, the matching "Uplay Install <id>" uninstall entry gives the title, and the
 * result goes to jogoSeExiste.
 */
#include "core/stores/ubisoft.h"

#include "core/stores/achado.h"
#include "core/stores/lancadores.h"

namespace lumora {

QList<JogoInstalado> jogosDaUbisoft(const RegistroExportado& registro) {
    QList<JogoInstalado> jogos;
    const QString s = chaveDeSoftware32() + u'\\';
    for (const QString& chave :
         registro.subchaves(s + QStringLiteral("Ubisoft\\Launcher\\Installs"))) {
        const QString pasta =
            registro.valor(chave, QStringLiteral("InstallDir")).value_or(QString());
        if (pasta.trimmed().isEmpty()) continue;
        const QString desinstalar =
            s + QStringLiteral("Microsoft\\Windows\\CurrentVersion\\Uninstall\\Uplay Install ") +
            ultimoNome(chave);
        QString titulo =
            registro.valor(desinstalar, QStringLiteral("DisplayName")).value_or(QString());
        // A blank DisplayName falls back to the folder's last name: with no uninstall entry and
        // InstallDir D:\Games\Foo, the title is Foo.
        if (titulo.trimmed().isEmpty()) titulo = ultimoNome(pasta);
        // The fallback name can itself be empty, and such a title is skipped along with the
        // launcher and its helpers.
        if (titulo.isEmpty() || ehLancadorOuAuxiliar(titulo)) continue;
        if (auto j = jogoSeExiste({std::nullopt, pasta, titulo}, Loja::ubisoft)) jogos.append(*j);
    }
    return jogos;
}

}  // namespace lumora
