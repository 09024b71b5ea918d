#pragma once
// File-system helpers shared by the Steam readers: existence checks that tell "not there"
// from a real error, real paths, strict UTF-8 text.
#include <QByteArrayView>
#include <QString>

#include <filesystem>
#include <stdexcept>

namespace lumora::steamfs {

// `caminhoFs` and `deCaminhoFs` of the file layer, under the names the Steam readers use.
std::filesystem::path paraFs(const QString& caminho);
QString deFs(const std::filesystem::path& caminho);

// `pasta` + the platform's separator + `nome`.
QString juntar(const QString& pasta, const QString& nome);

// True for a directory (links followed), false when nothing is there or it is something else.
// Any other file-system error (refused access, a link loop) throws
// std::filesystem::filesystem_error.
bool eDiretorio(const QString& caminho);
bool eArquivo(const QString& caminho);

// The folder with links and junctions resolved; when that fails, its absolute path,
// normalised.
QString caminhoReal(const QString& caminho);

// Reading or decoding a text file failed; `texto` is the failure's text form.
class FalhaDeLeitura : public std::runtime_error {
public:
    explicit FalhaDeLeitura(const QString& texto)
        : std::runtime_error(texto.toStdString()), texto_(texto) {}
    const QString& texto() const { return texto_; }

private:
    QString texto_;
};

// Offset of the first byte that breaks UTF-8 (overlong forms, surrogates and cut sequences
// included), or -1 when the whole text is valid.
qsizetype primeiroByteInvalido(QByteArrayView bytes);
// Strict UTF-8; a byte-order mark stays in the text as U+FEFF. Throws FalhaDeLeitura.
QString decodificarUtf8(QByteArrayView bytes);
// The same without a leading byte-order mark: Steam's files are read this way, since some
// tools that edit them write one.
QString decodificarSemMarca(QByteArrayView bytes);
// Reads the whole file and decodes it strictly. Throws FalhaDeLeitura, whose text is the
// file layer's Portuguese words for a read failure.
QString lerUtf8(const QString& arquivo);

}  // namespace lumora::steamfs
