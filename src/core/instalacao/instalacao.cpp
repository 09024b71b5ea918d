#include "core/instalacao/instalacao.h"

#include <QDir>
#include <QFileInfo>

#include "core/instalacao/arquivo_io.h"

namespace lumora::detail {

QString pastaAbsoluta(const QString& pasta) {
    return QDir::toNativeSeparators(QFileInfo(caminhoNativo(pasta)).absoluteFilePath());
}

QString descrever(const FalhaDoDesempacote& falha, const QString& pasta) {
    if (const auto* a = std::get_if<ErroDeArquivo>(&falha)) {
        const QString onde = a->caminho().isEmpty() ? pasta : a->caminho();
        if (!a->codigo())
            return QStringLiteral("Não consegui gravar ") + onde + QStringLiteral(": ") +
                   a->mensagem();
        switch (arquivo::codigoDoWindows(a->codigo())) {
            case 5:
                return QStringLiteral("Sem permissão para gravar em ") + pasta +
                       QStringLiteral(". Escolha outra pasta.");
            case 32:
                return QStringLiteral(
                    "Um arquivo do lumora está em uso. Feche o lumora e tente de novo.");
            case 112:
                return QStringLiteral("Faltou espaço em disco para instalar em ") + pasta + u'.';
            default:
                return QStringLiteral("Não consegui gravar ") + onde + QStringLiteral(": ") +
                       QString::fromLocal8Bit(a->codigo().message()).trimmed();
        }
    }
    if (const auto* f = std::get_if<ErroDeFormato>(&falha))
        return QStringLiteral("O pacote do client está corrompido (") + f->mensagem() +
               QStringLiteral("). Baixe o instalador de novo.");
    return std::get<QString>(falha);
}

}  // namespace lumora::detail
