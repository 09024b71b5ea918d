/*
 * Builds tar archives byte by byte and drives external tools for the package tests. cabecalho
 * fills a ustar header and its checksum through somaDe, entrada follows that header with the data
 * padded to whole 512-byte blocks, fimDoTar gives the two zero blocks that close an archive, and
 * pax sizes one extended record. rodar and gzip run external programs through QProcess. gravar,
 * ler and arvore write, read and snapshot files, so a test can compare a whole folder as one
 * sorted list.
 */
#include "apoio/pacotes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace teste {

QString sha256(const QByteArray& dados) {
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex());
}

QByteArray linhaDoArquivo(const QString& nome, const QByteArray& dados) {
    // The line has the form ":sha256:<hex>:<size>:<name>" plus a line feed, encoded as UTF-8.
    return (":sha256:" + sha256(dados) + u':' + QString::number(dados.size()) + u':' + nome + u'\n')
        .toUtf8();
}

QByteArray somaDe(const QByteArray& c, bool comSinal) {
    long soma = 0;
    // Sums all 512 bytes, counting the checksum field itself (bytes 148 to 155) as eight spaces, 8
    // × 32 = 256.
    for (int i = 0; i < 512; ++i) {
        if (i >= 148 && i < 156)
            soma += 32;
        else
            soma += comSinal ? static_cast<signed char>(c[i]) : static_cast<unsigned char>(c[i]);
    }
    // The sum in octal, padded to six digits, then NUL and space: a sum of 4000 gives "007640\0 ".
    QByteArray s = QByteArray::number(static_cast<qlonglong>(soma), 8).rightJustified(6, '0');
    s.append('\0').append(' ');
    return s;
}

QByteArray cabecalho(const QByteArray& nome, qint64 tamanho, char tipo, const QByteArray& prefixo,
                     std::optional<QByteArray> soma) {
    QByteArray c(512, '\0');
    // Names longer than 100 bytes are cut; the rest of a path goes in the prefix field at 345.
    c.replace(0, std::min<qsizetype>(nome.size(), 100), nome.left(100));
    c.replace(100, 8, QByteArray("0000644\0", 8));
    c.replace(108, 8, QByteArray("0000000\0", 8));
    c.replace(116, 8, QByteArray("0000000\0", 8));
    // The size as 11 octal digits plus NUL: 1000 bytes gives "00000001750".
    c.replace(124, 12, QByteArray::number(tamanho, 8).rightJustified(11, '0').append('\0'));
    c.replace(136, 12, QByteArray("14712345670\0", 12));
    c[156] = tipo;
    c.replace(257, 8,
              QByteArray("ustar\0"
                         "00",
                         8));
    c.replace(345, std::min<qsizetype>(prefixo.size(), 155), prefixo.left(155));
    // Computed last, after every other field is in place, since the sum covers the whole header; a
    // given soma is written as is.
    c.replace(148, 8, soma ? *soma : somaDe(c));
    return c;
}

QByteArray entrada(const QByteArray& nome, const QByteArray& dados, char tipo) {
    QByteArray e = cabecalho(nome, dados.size(), tipo) + dados;
    // Pads to the next multiple of 512: 700 bytes get 324 more, while 0 or an exact multiple gets
    // none.
    e.append(QByteArray((512 - dados.size() % 512) % 512, '\0'));
    return e;
}

QByteArray fimDoTar() {
    return QByteArray(1024, '\0');
}

QByteArray pax(const QByteArray& chave, const QByteArray& valor) {
    const QByteArray corpo = ' ' + chave + '=' + valor + '\n';
    // A record's length counts its own digits, so n rises until digits plus body match: a 10-byte
    // body gives n = 12, since 2 digits + 10 = 12.
    qsizetype n = corpo.size() + 1;
    while (QByteArray::number(n).size() + corpo.size() != n) ++n;
    return QByteArray::number(n) + corpo;
}

QByteArray rodar(const QString& programa, const QStringList& args, const QString& pasta) {
    QProcess p;
    if (!pasta.isEmpty()) p.setWorkingDirectory(pasta);
    p.start(programa, args);
    // Waits up to 120 s; failing to start, timing out or a non-zero exit logs stderr, marks the
    // test failed and returns an empty result.
    if (!p.waitForStarted() || !p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("%s %s: %s", qPrintable(programa), qPrintable(args.join(u' ')),
                 p.readAllStandardError().constData());
        QTest::qFail("comando falhou", __FILE__, __LINE__);
        return {};
    }
    return p.readAllStandardOutput();
}

QByteArray gzip(const QByteArray& dados) {
    QProcess p;
    // -c writes to stdout and -n leaves out the name and time, so equal input gives equal bytes.
    p.start(QStringLiteral("gzip"), {QStringLiteral("-c"), QStringLiteral("-n")});
    p.waitForStarted();
    p.write(dados);
    p.closeWriteChannel();
    p.waitForFinished();
    return p.readAllStandardOutput();
}

void gravar(const QString& caminho, const QByteArray& dados) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(caminho));
    f.write(dados);
}

QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QStringList arvore(const QString& raiz) {
    QStringList r;
    QDirIterator it(raiz, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(raiz);
    while (it.hasNext()) {
        const QString c = it.next();
        const QFileInfo i(c);
        const QString rel = base.relativeFilePath(c);
        // Links are tested before folders and listed as links without their contents; files become
        // their relative path and their bytes in Base64.
        if (i.isSymLink())
            r << rel + QStringLiteral(" -> link");
        else if (i.isDir())
            r << rel + u'/';
        else
            r << rel + QStringLiteral(" = ") + QString::fromLatin1(ler(c).toBase64());
    }
    // Sorting makes the list independent of the order the folder is walked.
    r.sort();
    return r;
}

}  // namespace teste
