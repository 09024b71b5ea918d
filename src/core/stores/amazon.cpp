/*
 * Lists games installed through the Amazon Games app. arquivoDaAmazon finds the app's SQLite
 * database under LOCALAPPDATA, itensDaAmazon turns its installed rows into store items, and
 * jogosDaAmazon keeps those whose folder still exists. A missing database gives no games and adds
 * no error line.
 */
#include "core/stores/amazon.h"

#include "core/base/arquivo.h"
#include "core/stores/achado.h"
#include "core/stores/lancadores.h"
#include "core/stores/sqlite_io.h"

namespace lumora {

QString arquivoDaAmazon(const QProcessEnvironment& ambiente) {
    const QString local = ambiente.value(QStringLiteral("LOCALAPPDATA"));
    if (local.isEmpty()) return {};
    QString a = local;
    for (const char* parte : {"Amazon Games", "Data", "Games", "Sql", "GameInstallInfo.sqlite"})
        a = (Caminho(a) / QString::fromLatin1(parte)).texto();
    return a;
}

QList<ItemDeLoja> itensDaAmazon(const QString& arquivo, QStringList& erros) {
    QList<ItemDeLoja> itens;
    const TabelaSqlite t = consultarSqlite(
        arquivo, "SELECT ProductTitle, InstallDirectory FROM DbSet WHERE Installed = 1");
    if (t.erro) erros.append(*t.erro);
    for (const QStringList& linha : t.linhas) {
        const QString titulo = linha.value(0).trimmed();
        const QString pasta = linha.value(1);
        // A row with a blank folder cannot be checked on disk, so it is dropped before its title
        // is looked at.
        if (pasta.trimmed().isEmpty()) continue;
        // An untitled row takes its folder's last name, so "D:\\Amazon\\Foo\\" gives "Foo".
        const QString nome = titulo.isEmpty() ? ultimoNome(pasta) : titulo;
        if (nome.isEmpty() || ehLancadorOuAuxiliar(nome)) continue;
        itens.append({std::nullopt, pasta, nome});
    }
    return itens;
}

QList<JogoInstalado> jogosDaAmazon(const QProcessEnvironment& ambiente, QStringList& erros) {
    QList<JogoInstalado> jogos;
    const QString arquivo = arquivoDaAmazon(ambiente);
    // eArquivo may throw FalhaDoSistema out of here. A plain absence only returns the empty list.
    if (arquivo.isEmpty() || !eArquivo(arquivo)) return jogos;
    for (const ItemDeLoja& item : itensDaAmazon(arquivo, erros))
        if (auto j = jogoSeExiste(item, Loja::amazon)) jogos.append(*j);
    return jogos;
}

}  // namespace lumora
