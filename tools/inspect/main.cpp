// lumora-inspect: runs the program's own readers on real files and prints JSON.
#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "comando.h"

namespace inspect {
namespace {
// A function-local static is built on first use, so registrar can run before main, for example
// from static initializers, without depending on initialization order.
std::vector<Comando>& comandos() {
    static std::vector<Comando> todos;
    return todos;
}

void imprimirUso() {
    // The list is sorted as a copy, so the registration order in comandos() stays as it was.
    std::vector<Comando> lista = comandos();
    std::sort(lista.begin(), lista.end(),
              [](const Comando& a, const Comando& b) { return std::strcmp(a.nome, b.nome) < 0; });
    std::fputs("uso: lumora-inspect COMANDO [ARGUMENTOS]\n", stderr);
    for (const auto& c : lista) std::fprintf(stderr, "  %s %s\n", c.nome, c.uso);
}
}  // namespace

bool registrar(const Comando& c) {
    comandos().push_back(c);
    return true;
}

int recusar(const QString& texto) {
    const QByteArray t = texto.toUtf8() + '\n';
    std::fwrite(t.constData(), 1, static_cast<size_t>(t.size()), stderr);
    return 1;
}

// Prints the usage line of each command whose name matches. It returns 2, the same code main gives
// for a missing or unknown command.
int usoErrado(const char* nome) {
    for (const auto& c : comandos())
        if (std::strcmp(c.nome, nome) == 0)
            std::fprintf(stderr, "uso: lumora-inspect %s %s\n", nome, c.uso);
    return 2;
}

}  // namespace inspect

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        inspect::imprimirUso();
        return 2;
    }
    const QString nome = args.takeFirst();
    for (const auto& c : inspect::comandos())
        if (nome == QLatin1String(c.nome)) return c.rodar(args);
    inspect::imprimirUso();
    return 2;
}
