#pragma once
// How failures travel. Expected failures of the file layer are values (`Resultado`,
// arquivo.h); a reader that cannot go on throws, and everything thrown is an `Erro`, whose
// text is Portuguese. At each worker's boundary `descreverFalha` words whatever arrived.
#include <QString>

#include <exception>
#include <stdexcept>

namespace lumora {

// The one family of thrown failures. `texto()` is the failure in Portuguese, ready to follow
// "…: " in a note or a sentence; `what()` is the same text in UTF-8.
class Erro : public std::runtime_error {
public:
    explicit Erro(const QString& texto);
    const QString& texto() const { return texto_; }

private:
    QString texto_;
};

// A failure already worded as the sentence the player reads, shown unchanged.
class FraseDeFalha : public Erro {
public:
    using Erro::Erro;
};

// Where the data of another program's file stops making sense: the text and binary
// KeyValues readers (the app cache's walk among them), the UTF-8 check and the product
// database. The position is a byte offset, or UTF-16 code units for decoded text.
class ParseError : public Erro {
public:
    enum class Format { Vdf, BinKv, AppInfo, Protobuf, Utf8 };

    ParseError(Format format, QString message, qsizetype offset);

    Format format() const { return format_; }
    const QString& message() const { return message_; }
    qsizetype offset() const { return offset_; }
    // "VdfException: <message> (offset <offset>)" (BinKvException, ProtobufException); for
    // the app cache "<message> (offset <offset>)"; for UTF-8 the message alone, which says
    // where.
    const QString& text() const { return texto(); }

private:
    Format format_;
    QString message_;
    qsizetype offset_;
};

// The failure in flight, in Portuguese and never in the C library's English: an `Erro` by its
// text, a system error by `erroDoSistema`, memory as "faltou memória"; any other standard
// exception is the program's own fault ("erro interno do programa"); anything else is
// "motivo desconhecido".
QString descreverFalha(std::exception_ptr falha);

}  // namespace lumora
