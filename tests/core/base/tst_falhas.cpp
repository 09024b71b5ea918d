// Whatever a worker lets out is worded in Portuguese at its boundary, never with the C
// library's English.
#include <QTest>

#include <cerrno>
#include <exception>
#include <new>
#include <stdexcept>
#include <system_error>
#include <variant>
#include <vector>

#include "core/base/arquivo.h"
#include "core/base/falhas.h"
#include "core/base/trabalho.h"

using namespace lumora;

// Registers std::exception_ptr with Qt's meta-type system so it can be a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {
// Runs f and returns the exception it threw, exactly as the library raised it, or a null pointer
// if f returned normally; a null row then fails the QVERIFY in the test body.
template <class F>
std::exception_ptr doLancado(F f) {
    try {
        f();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}
}  // namespace

class TstFalhas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void descreverFalha_data();
    void descreverFalha();
};

// Each row pairs an exception with the Portuguese text descreverFalha must give; no expected value
// contains a library exception's English what().
void TstFalhas::descreverFalha_data() {
    QTest::addColumn<std::exception_ptr>("falha");
    QTest::addColumn<QString>("esperado");

    // What std::thread throws when no thread can be made.
    QTest::newRow("thread sem recursos")
        << std::make_exception_ptr(
               std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)))
        << "o recurso está temporariamente indisponível";
    // The "open" context given to system_error is dropped: only the translated reason for EACCES
    // is expected.
    QTest::newRow("erro do sistema com causa")
        << std::make_exception_ptr(std::system_error(EACCES, std::generic_category(), "open"))
        << "acesso negado";
    // A code outside the generic and system categories falls back to its number:
    // std::io_errc::stream is 1, giving "erro 1 do sistema".
    QTest::newRow("erro de outra categoria")
        << std::make_exception_ptr(std::system_error(std::make_error_code(std::io_errc::stream)))
        << "erro 1 do sistema";
    QTest::newRow("sem memória") << std::make_exception_ptr(std::bad_alloc()) << "faltou memória";
    // Parse errors keep the format's name as a prefix and the offset as a suffix, so Vdf with
    // offset 30 becomes "VdfException: aspas não fechadas (offset 30)".
    QTest::newRow("erro de análise com posição")
        << std::make_exception_ptr(
               ParseError(ParseError::Format::Vdf, QStringLiteral("aspas não fechadas"), 30))
        << "VdfException: aspas não fechadas (offset 30)";
    QTest::newRow("binário com posição")
        << std::make_exception_ptr(
               ParseError(ParseError::Format::BinKv, QStringLiteral("faltam 4 bytes"), 3))
        << "BinKvException: faltam 4 bytes (offset 3)";
    // For the Utf8 format the message is expected unchanged, with no prefix and no offset suffix,
    // since it already names the byte.
    QTest::newRow("UTF-8 diz onde")
        << std::make_exception_ptr(ParseError(
               ParseError::Format::Utf8, QStringLiteral("texto não é UTF-8 válido (byte 7)"), 7))
        << "texto não é UTF-8 válido (byte 7)";
    // System failures put the path first, then ": " and the translated reason.
    QTest::newRow("falha do sistema de arquivos")
        << std::make_exception_ptr(
               FalhaDoSistema(Caminho(QStringLiteral("/x/y")),
                              erroDoSistema(std::make_error_code(std::errc::permission_denied))))
        << "/x/y: acesso negado";
    QTest::newRow("frase pronta") << std::make_exception_ptr(
                                         FraseDeFalha(QStringLiteral("Escolha outra pasta.")))
                                  << "Escolha outra pasta.";
    // Logic errors raised by the standard library, and a runtime_error with its own text, all give
    // the same generic phrase.
    QTest::newRow("índice fora do vetor")
        << doLancado([] { (void)std::vector<int>().at(3); }) << "erro interno do programa";
    QTest::newRow("variante vazia")
        << doLancado([] { (void)std::get<int>(std::variant<int, QString>(QString())); })
        << "erro interno do programa";
    QTest::newRow("exceção da biblioteca com texto")
        << std::make_exception_ptr(std::runtime_error("locale::facet::_S_create_c_locale"))
        << "erro interno do programa";
    // A thrown value that is not an exception, and an Erro with empty text, both give "motivo
    // desconhecido".
    QTest::newRow("tipo desconhecido") << std::make_exception_ptr(42) << "motivo desconhecido";
    QTest::newRow("texto vazio") << std::make_exception_ptr(Erro(QString()))
                                 << "motivo desconhecido";
}

// Checks the bare description and the stopping phrase built from it: "a leitura" is capitalised,
// the description follows and a period closes it, e.g. "A leitura parou por um erro inesperado:
// acesso negado."
void TstFalhas::descreverFalha() {
    QFETCH(std::exception_ptr, falha);
    QFETCH(QString, esperado);
    QVERIFY(falha);
    QCOMPARE(lumora::descreverFalha(falha), esperado);
    QCOMPARE(detail::fraseDeParada(QStringLiteral("a leitura"), falha),
             QStringLiteral("A leitura parou por um erro inesperado: ") + esperado + u'.');
}

QTEST_GUILESS_MAIN(TstFalhas)
#include "tst_falhas.moc"
