// One download (or reuse check) through baixarPacote, for bench/download/run.
// Usage: bench_download URL SHA256 SIZE CA_FILE CACHE_FOLDER
// Prints the seconds from listening to the end; exit 1 with the message on failure.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>

#include <cstdio>

#include "core/baixar/baixar.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 6) {
        std::fprintf(stderr, "uso: bench_download URL SHA256 TAMANHO CA PASTA\n");
        return 2;
    }
    lumora::PacoteRemoto remoto{QUrl(a[1]), a[2], a[3].toLongLong(), 0};
    lumora::OpcoesDoDownload opcoes;
    opcoes.autoridades = a[4];
    opcoes.pastaDoCache = a[5];

    int codigo = 1;
    QElapsedTimer relogio;
    relogio.start();
    auto assinatura = lumora::baixarPacote(remoto, opcoes)
                          .ouvir(
                              [&](const lumora::Baixando& b) {
                                  if (b.arquivo) codigo = 0;
                              },
                              [&](const lumora::Falha& f) {
                                  std::fprintf(stderr, "%s\n", qPrintable(f.texto));
                                  codigo = 1;
                              },
                              [&] { app.exit(codigo); });
    const int r = app.exec();
    if (r == 0) std::printf("%.3f\n", static_cast<double>(relogio.nsecsElapsed()) / 1e9);
    return r;
}
