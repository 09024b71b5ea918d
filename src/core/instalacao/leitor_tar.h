#pragma once
// Streaming tar reader (ustar, GNU long names, PAX path records) that writes regular files
// and folders under one destination and nothing else.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "core/base/arquivo_io.h"
#include "core/base/falhas.h"

namespace lumora {

// The package is not what it should be; `mensagem` goes inside the corrupt-package sentence.
class ErroDeFormato : public Erro {
public:
    explicit ErroDeFormato(const QString& mensagem) : Erro(mensagem) {}
    const QString& mensagem() const { return texto(); }
};

// A file-system operation failed. `erro` is empty when there is no operating-system error.
// Its text is the path and the error's words; the unpack words it by the cause instead.
class ErroDeArquivo : public Erro {
public:
    ErroDeArquivo(QString caminho, std::optional<ErroDeSistema> erro, QString mensagem = {});
    // A failed call of the file layer, at the path it names.
    explicit ErroDeArquivo(const Resultado& falha)
        : ErroDeArquivo(falha.caminho.texto(), falha.erro) {}
    // The package itself could not be read: worded as a read failure, whatever the cause.
    static ErroDeArquivo naLeitura(const Resultado& falha) {
        ErroDeArquivo e(falha);
        e.leitura_ = true;
        return e;
    }
    bool leitura() const { return leitura_; }
    const QString& caminho() const { return caminho_; }
    const std::optional<ErroDeSistema>& erro() const { return erro_; }
    const QString& mensagem() const { return mensagem_; }

private:
    QString caminho_;
    std::optional<ErroDeSistema> erro_;
    QString mensagem_;
    bool leitura_ = false;
};

class Sha256;

namespace detail {

class LeitorTar {
public:
    // Larger "L" or "x" entries are refused: a name never needs this much, and the entry is
    // held in memory whole.
    static constexpr std::int64_t limiteDeMetadados = 1 << 20;

    // `destino`: the absolute destination folder, in this system's form.
    explicit LeitorTar(QString destino);
    ~LeitorTar();
    LeitorTar(const LeitorTar&) = delete;
    LeitorTar& operator=(const LeitorTar&) = delete;

    // Processes a chunk of archive bytes completely. Throws ErroDeFormato / ErroDeArquivo.
    void consumir(const char* dados, std::size_t n);
    // Closes the file being written, ignoring errors. Used after a failure.
    void abortar();
    // At most `bytes` of file data in all; more is a corrupt package (a gzip bomb would
    // otherwise fill the disk).
    void limitar(std::int64_t bytes) { limite_ = bytes; }
    // Called with each new entry of `gravados` as it is made (the install record grows with
    // the unpack, so a killed run leaves a record of what it wrote).
    void aoAnotar(std::function<void(const QString&)> f) { aoAnotar_ = std::move(f); }
    // Called as each file is closed whole: its record name, size and SHA-256.
    void aoFechar(std::function<void(const QString&, std::int64_t, const QString&)> f);
    // Only the files this accepts (by record name) are written; the others' data is read past,
    // and they are neither counted nor noted. Folders are made as usual.
    void filtrar(std::function<bool(const QString&)> f) { filtro_ = std::move(f); }

    bool fim() const { return fim_; }
    std::int64_t restante() const { return restante_; }
    int noCabecalho() const { return noCabecalho_; }
    std::int64_t bytesGravados() const { return bytesGravados_; }
    std::int64_t arquivosGravados() const { return arquivosGravados_; }
    const std::optional<QString>& atual() const { return atual_; }
    // What was written, relative to the destination, with backslashes, in writing order:
    // each file, and each folder (ending in a backslash) before the first thing inside it.
    const QStringList& gravados() const { return gravados_; }

    // Exposed for tests: the output path of an archive name, or a refusal (ErroDeFormato).
    QString caminhoSeguro(const QString& nome, bool podeSerRaiz = false) const;
    // The "path" value of PAX records, or none.
    static std::optional<QString> caminhoPax(const QByteArray& dados);

private:
    void abrirEntrada();
    bool modoExecutavel() const;
    void fecharEntrada();
    void conferirSoma() const;
    QString nomeDoCabecalho() const;
    void criarPastaDe(const QString& caminho);
    QStringList partesSeguras(const QString& nome, bool podeSerRaiz) const;
    void anotar(const QStringList& partes, bool pasta);
    [[noreturn]] void falharNaGravacao(const Resultado& falha);
    void semLinks(const QStringList& partes, const QString& nome);

    QString destino_;
    std::array<unsigned char, 512> cabecalho_{};
    int noCabecalho_ = 0;
    std::int64_t restante_ = 0;
    std::int64_t enchimento_ = 0;
    arquivo::Saida arquivoAberto_;
    QString caminhoAberto_;
    std::optional<QByteArray> metadados_;
    char tipoDosMetadados_ = 0;
    std::optional<QString> nomePendente_;
    bool fim_ = false;
    std::int64_t bytesGravados_ = 0;
    std::int64_t limite_ = std::numeric_limits<std::int64_t>::max();
    std::int64_t arquivosGravados_ = 0;
    std::optional<QString> atual_;
    QStringList gravados_;
    std::function<void(const QString&)> aoAnotar_;
    std::function<void(const QString&, std::int64_t, const QString&)> aoFechar_;
    std::function<bool(const QString&)> filtro_;
    std::unique_ptr<Sha256> sha_;  // only with aoFechar
    QString relativoAberto_;
    std::int64_t tamanhoAberto_ = 0;
    QSet<QString> anotados_;
    QSet<QString> semLinkConferido_;
    QString ultimaPasta_;  // parent folder created last: consecutive files skip the mkdir
};

}  // namespace detail
}  // namespace lumora
