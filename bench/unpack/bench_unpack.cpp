// Unpacks PACKAGE into FOLDER through the same worker the setup program uses; prints the
// seconds it took on stdout (the failure on stderr, exit 1).
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

#include "core/base/trabalho.h"
#include "core/instalacao/instalacao.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("uso: bench_unpack PACOTE PASTA\n", stderr);
        return 2;
    }
    const QString pacote = QString::fromLocal8Bit(argv[1]);
    const QString pasta = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer t;
    t.start();
    int codigo = 0;
    qint64 arquivos = 0;
    auto a = lumora::desempacotarPacote(pasta, pacote)
                 .ouvir([&](const lumora::Progresso& p) { arquivos = p.arquivosGravados; },
                        [&](const lumora::Falha& f) {
                            std::fprintf(stderr, "%s\n", f.texto.toLocal8Bit().constData());
                            codigo = 1;
                        },
                        [&] { app.exit(codigo); });
    const int r = app.exec();
    lumora::esperarTrabalhos(10000);
    std::printf("%.3f %lld\n", static_cast<double>(t.nsecsElapsed()) / 1e9,
                static_cast<long long>(arquivos));
    return r;
}
