// Unpacks PACKAGE into FOLDER through the same worker the setup program uses; prints on
// stdout the seconds it took, the files written, and the seconds of the unpack and of the swap
// that follows it (the failure on stderr, exit 1).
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
    qint64 troca = -1;  // when the swap began, in ns
    auto a = lumora::desempacotarPacote(pasta, pacote)
                 .ouvir(
                     [&](const lumora::Progresso& p) {
                         arquivos = p.arquivosGravados;
                         if (p.etapa == lumora::etapaDaTroca) troca = t.nsecsElapsed();
                     },
                     [&](const lumora::Falha& f) {
                         std::fprintf(stderr, "%s\n", f.texto.toLocal8Bit().constData());
                         codigo = 1;
                     },
                     [&] { app.exit(codigo); });
    const int r = app.exec();
    lumora::esperarTrabalhos(10000);
    const double total = static_cast<double>(t.nsecsElapsed()) / 1e9;
    const double desempacote = troca < 0 ? total : static_cast<double>(troca) / 1e9;
    std::printf("%.3f %lld %.3f %.3f\n", total, static_cast<long long>(arquivos), desempacote,
                total - desempacote);
    return r;
}
