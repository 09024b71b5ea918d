/*
 * Lists itch games from the app's butler.db: arquivoDoItch finds the database, itensDoItch queries
 * the installed caves with their games and install locations, and jogosDoItch keeps the ones whose
 * folder exists.
 */
#include "core/stores/itch.h"

#include "core/base/arquivo.h"
#include "core/stores/achado.h"
#include "core/stores/sqlite_io.h"

namespace lumora {

QString arquivoDoItch(const QProcessEnvironment& ambiente) {
    const QString roaming = ambiente.value(QStringLiteral("APPDATA"));
    if (roaming.isEmpty()) return {};
    return (Caminho(roaming) / QStringLiteral("itch") / QStringLiteral("db") /
            QStringLiteral("butler.db"))
        .texto();
}

QList<ItemDeLoja> itensDoItch(const QString& arquivo, QStringList& erros) {
    QList<ItemDeLoja> itens;
    // The LEFT JOIN keeps caves that have no install location. Only games that are unclassified or
    // classified 'game' are read, in the caves' row order.
    const TabelaSqlite t =
        consultarSqlite(arquivo,
                        "SELECT g.title, c.custom_install_folder, l.path, c.install_folder_name "
                        "FROM caves c JOIN games g ON g.id = c.game_id "
                        "LEFT JOIN install_locations l ON l.id = c.install_location_id "
                        "WHERE g.classification IS NULL OR g.classification = 'game' "
                        "ORDER BY c.rowid");
    // A query error is recorded, and whatever rows came back are still used.
    if (t.erro) erros.append(*t.erro);
    for (const QStringList& linha : t.linhas) {
        // A custom folder wins; otherwise the folder is the location's path joined with the folder
        // name.
        QString pasta = linha.value(1);
        if (pasta.trimmed().isEmpty()) {
            const QString local = linha.value(2);
            const QString nome = linha.value(3);
            // A folder name is one component; anything else would leave the install location.
            if (local.trimmed().isEmpty() || nome.trimmed().isEmpty() || nome.contains(u'/') ||
                nome.contains(u'\\') || nome == QLatin1String("..") || nome == QLatin1String("."))
                continue;
            pasta = (Caminho(local) / nome).texto();
        }
        QString titulo = linha.value(0).trimmed();
        // Without a title, the folder's last name is used, and an item with neither is dropped. No
        // executable is ever given.
        if (titulo.isEmpty()) titulo = ultimoNome(pasta);
        if (titulo.isEmpty()) continue;
        itens.append({std::nullopt, pasta, titulo});
    }
    return itens;
}

QList<JogoInstalado> jogosDoItch(const QProcessEnvironment& ambiente, QStringList& erros) {
    QList<JogoInstalado> jogos;
    const QString arquivo = arquivoDoItch(ambiente);
    // A missing variable or a missing database file means no games and no error.
    if (arquivo.isEmpty() || !eArquivo(arquivo)) return jogos;
    for (const ItemDeLoja& item : itensDoItch(arquivo, erros))
        if (auto j = jogoSeExiste(item, Loja::itch)) jogos.append(*j);
    return jogos;
}

}  // namespace lumora
