/*
 * Builds the texts of thrown failures and words any exception in flight as a Portuguese reason.
 * ParseError composes its text from the format's exception name, the message and the offset.
 * descreverFalha rethrows the exception_ptr, and the first catch clause that matches chooses the
 * wording.
 */
#include "core/base/falhas.h"

#include <new>
#include <system_error>

#include "core/base/arquivo.h"

namespace lumora {

namespace {

// AppInfo and Utf8 get no name, so their texts carry no prefix.
const char* nomeDoFormato(ParseError::Format f) {
    switch (f) {
        case ParseError::Format::Vdf:
            return "VdfException";
        case ParseError::Format::BinKv:
            return "BinKvException";
        case ParseError::Format::Protobuf:
            return "ProtobufException";
        case ParseError::Format::AppInfo:
        case ParseError::Format::Utf8:
            break;
    }
    return nullptr;
}

QString textoDoFormato(ParseError::Format f, const QString& mensagem, qsizetype onde) {
    if (f == ParseError::Format::Utf8) return mensagem;
    const char* nome = nomeDoFormato(f);
    // Vdf with "bad key" at 12 gives "VdfException: bad key (offset 12)", while AppInfo with the
    // same gives "bad key (offset 12)".
    return (nome ? QString::fromLatin1(nome) + QStringLiteral(": ") : QString()) + mensagem +
           QStringLiteral(" (offset ") + QString::number(onde) + u')';
}

QString ouDesconhecido(const QString& t) {
    const QString limpo = t.trimmed();
    // Blank or whitespace-only text would leave an empty reason after "…: ", so it becomes "motivo
    // desconhecido".
    return limpo.isEmpty() ? QStringLiteral("motivo desconhecido") : limpo;
}

}  // namespace

Erro::Erro(const QString& texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}

// The base Erro is built first, from message before it is moved into message_, so the composed
// text is complete.
ParseError::ParseError(Format format, QString message, qsizetype offset)
    : Erro(textoDoFormato(format, message, offset)),
      format_(format),
      message_(std::move(message)),
      offset_(offset) {}

QString descreverFalha(std::exception_ptr falha) {
    // Clause order matters: Erro derives from std::runtime_error and std::system_error derives
    // from std::exception, so both must be caught before the std::exception clause.
    try {
        std::rethrow_exception(std::move(falha));
    } catch (const Erro& e) {
        return ouDesconhecido(e.texto());
    } catch (const std::bad_alloc&) {
        return QStringLiteral("faltou memória");
    } catch (const std::system_error& e) {
        // what() is the library's English; the code has Portuguese words.
        return erroDoSistema(e.code()).descricao();
    } catch (const std::exception&) {
        // The library's own exceptions (out_of_range, bad_variant_access, …) speak English
        // and mean a fault of ours, not of the player's PC.
        return QStringLiteral("erro interno do programa");
    } catch (const QString& t) {
        return ouDesconhecido(t);
    } catch (...) {
    }
    return QStringLiteral("motivo desconhecido");
}

}  // namespace lumora
