// Stand-in for powershell on systems other than Windows: understands exactly the command
// texts the setup program sends, and fails like the real tool on anything else.
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include "comandos.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const qsizetype i = args.indexOf(QStringLiteral("-Command"));
    if (i < 0 || i + 1 >= args.size()) {
        std::fputs("powershell (stand-in): falta -Command\n", stderr);
        return 1;
    }
    const QString comando = args.mid(i + 1).join(u' ');
    int codigo = 1;
    if (tratarEspacoLivre(comando, codigo) || tratarAtalho(comando, codigo)) return codigo;
    std::fprintf(stderr, "powershell (stand-in): comando desconhecido: %s\n",
                 comando.toLocal8Bit().constData());
    return 1;
}
