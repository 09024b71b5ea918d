// lumora_fuzz: lumora_instalacao
// Arbitrary bytes through the tar reader into a scratch folder: the reader may refuse them,
// but must never write outside the destination.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "core/instalacao/leitor_tar.h"

namespace {

QTemporaryDir& raiz() {
    static QTemporaryDir d;
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
    const QString pai = raiz().path();
    const QString destino = pai + QStringLiteral("/destino");
    QDir().mkpath(destino);
    {
        lumora::detail::LeitorTar leitor(destino);
        // The first byte picks the chunk size, so headers get split in every way.
        const std::size_t passo = n > 0 ? std::size_t{dados[0]} * 7 + 1 : 1;
        try {
            for (std::size_t pos = n > 0 ? 1 : 0; pos < n; pos += passo) {
                const std::size_t k = std::min(passo, n - pos);
                leitor.consumir(reinterpret_cast<const char*>(dados + pos), k);
            }
        } catch (const lumora::ErroDeFormato&) {
            leitor.abortar();
        } catch (const lumora::ErroDeArquivo&) {
            leitor.abortar();
        }
        if (leitor.bytesGravados() < 0 || leitor.arquivosGravados() < 0) std::abort();
    }
    // Only the destination may exist beside it, and nothing in it may be a link.
    const QStringList vizinhos =
        QDir(pai).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (vizinhos != QStringList{QStringLiteral("destino")}) std::abort();
    QDirIterator it(destino, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo i(it.next());
        if (i.isSymLink() || !i.canonicalFilePath().startsWith(destino + u'/')) std::abort();
    }
    QDir(destino).removeRecursively();
    return 0;
}
