/*
 * Implements the appinfo subcommand. It reads one file with lumora::readAppInfo and prints a JSON
 * object with two parts: names, keyed by app id in decimal, and messages, the reader's messages in
 * the order it gives them.
 */
#include "comando.h"
#include "core/steam/appinfo.h"
#include "json.h"

namespace {

// Names in file order and the reader's messages; the reader never refuses a file.
int appinfo(const QStringList& args) {
    using inspect::Json;
    if (args.size() != 1) return inspect::usoErrado("appinfo");
    const lumora::AppInfo info = lumora::readAppInfo(args[0]);
    Json nomes = Json::objeto();
    // Names are visited in the order names() returns them. Entries with an empty name are left
    // out, so an id the file holds can be missing from the names object.
    for (const lumora::AppName& n : info.names())
        if (!n.name.isEmpty()) nomes.com(QString::number(n.appId), n.name);
    Json mensagens = Json::lista();
    for (const QString& m : info.messages()) mensagens.mais(m);
    return inspect::imprimir(Json::objeto()
                                 .com(QStringLiteral("names"), nomes)
                                 .com(QStringLiteral("messages"), mensagens));
}

}  // namespace

LUMORA_COMANDO("appinfo", "ARQUIVO", appinfo);
