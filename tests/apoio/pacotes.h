#pragma once
// Fixtures: tar archives built byte by byte, and real packages made by GNU tar and gzip.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/base/sequencia.h"

namespace teste {

// One 512-byte header with a correct checksum (unless `soma` is given).
QByteArray cabecalho(const QByteArray& nome, qint64 tamanho, char tipo = '0',
                     const QByteArray& prefixo = {}, std::optional<QByteArray> soma = {});
// A header followed by its data and the filler.
QByteArray entrada(const QByteArray& nome, const QByteArray& dados, char tipo = '0');
QByteArray fimDoTar();
// One PAX record with its length computed.
QByteArray pax(const QByteArray& chave, const QByteArray& valor);
// The checksum of a header as an octal field ("%06o\0 ").
QByteArray somaDe(const QByteArray& cabecalho, bool comSinal = false);

// Runs a program with an argument list; fails the test on a non-zero exit.
QByteArray rodar(const QString& programa, const QStringList& args, const QString& pasta = {});
QByteArray gzip(const QByteArray& dados);
void gravar(const QString& caminho, const QByteArray& dados);
QByteArray ler(const QString& caminho);

// SHA-256 as 64 lower-case hex digits.
QString sha256(const QByteArray& dados);
// The install record's line for a file written with `dados`, line feed included.
QByteArray linhaDoArquivo(const QString& nome, const QByteArray& dados);

// Every regular file and folder under `raiz`, relative, with the file contents (sorted).
QStringList arvore(const QString& raiz);

template <class T>
struct Resultado {
    QList<T> eventos;
    std::optional<lumora::Falha> falha;
    bool terminou = false;
};

// Listens to a sequence until it ends (or `ms` pass).
template <class T>
Resultado<T> coletar(lumora::Sequencia<T> s, int ms = 60000);

}  // namespace teste

#include "apoio/pacotes_impl.h"
