/*
 * Words the outcomes of an install for the user: the repair count, the install folder made
 * absolute in native form, and one sentence for whatever exception stopped the unpack. descrever
 * rethrows the stored exception and picks a wording by its type.
 */
#include "core/instalacao/instalacao.h"

#include <QDir>

#include "core/base/arquivo.h"
#include "core/base/caminhos.h"
#include "core/base/falhas.h"
#include "core/base/trabalho.h"

namespace lumora {

QString textoDoReparo(std::int64_t reparados) {
    if (reparados == 0) return QStringLiteral("tudo já estava no lugar");
    // Any other value, negatives included, takes the plural form built from the number.
    if (reparados == 1) return QStringLiteral("1 arquivo reparado");
    return QString::number(reparados) + QStringLiteral(" arquivos reparados");
}

}  // namespace lumora

namespace lumora::detail {

QString pastaAbsoluta(const QString& pasta) {
    // A relative folder is resolved against the process's current directory and then cleaned, so
    // lumora/../x from /opt gives /opt/x.
    return QDir::toNativeSeparators(
        QDir::cleanPath(QDir::current().absoluteFilePath(caminhoNativo(pasta))));
}

namespace {

QString descreverArquivo(const ErroDeArquivo& a, const QString& pasta) {
    // An error without a path is reported against the install folder.
    const QString onde = a.caminho().isEmpty() ? pasta : a.caminho();
    // Without a system error, the exception's own message is shown.
    if (!a.erro())
        return QStringLiteral("Não consegui gravar ") + onde + QStringLiteral(": ") + a.mensagem();
    const ErroDeSistema& erro = *a.erro();
    // A failed read concerns the package, so it is worded as a package problem whatever the cause.
    if (a.leitura())
        return QStringLiteral("Não consegui ler o pacote ") + onde + QStringLiteral(": ") +
               erro.descricao() + u'.';
    // Only three causes get their own advice, and the access and disk messages name the install
    // folder rather than the file. NaoEncontrado and Outra fall through to the generic sentence.
    switch (erro.causa) {
        case Causa::AcessoNegado:
            return QStringLiteral("Sem permissão para gravar em ") + pasta +
                   QStringLiteral(". Escolha outra pasta.");
        case Causa::EmUso:
            return QStringLiteral(
                "Um arquivo do lumora está em uso. Feche o lumora e tente de novo.");
        case Causa::DiscoCheio:
            return QStringLiteral("Faltou espaço em disco para instalar em ") + pasta + u'.';
        case Causa::NaoEncontrado:
        case Causa::Outra:
            break;
    }
    return QStringLiteral("Não consegui gravar ") + onde + QStringLiteral(": ") + erro.descricao();
}

}  // namespace

QString descrever(std::exception_ptr falha, const QString& pasta) {
    try {
        // falha must hold an exception. Any type not matched below is worded as an unexpected stop
        // of the install.
        std::rethrow_exception(falha);
    } catch (const ErroDeArquivo& a) {
        return descreverArquivo(a, pasta);
    } catch (const ErroDeFormato& f) {
        return QStringLiteral("O pacote do client está corrompido (") + f.mensagem() +
               QStringLiteral("). Baixe o instalador de novo.");
    } catch (const FraseDeFalha& f) {
        return f.texto();
    } catch (...) {
        return fraseDeParada(QStringLiteral("a instalação"), std::current_exception());
    }
}

}  // namespace lumora::detail
