/*
 * Builds minimal PE images in memory for the detection tests. imagemPe writes the DOS header, the
 * PE signature, the file header and an optional header sized for PE32 or PE32+. imagemComVersao
 * adds one .rsrc section whose three-level resource directory leads to a VS_VERSION_INFO tree made
 * by bloco. All offsets are fixed, so the section always starts at file offset 0x200 and address
 * 0x1000. exe and exeComVersao write these images to disk, exe growing the file to a requested
 * size.
 */
#include "apoio/pe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace teste {

namespace {
void poe16(QByteArray& b, int em, quint16 v) {
    // Writes at a byte offset in an array that must already be long enough.
    qToLittleEndian(v, b.data() + em);
}
void poe32(QByteArray& b, int em, quint32 v) {
    qToLittleEndian(v, b.data() + em);
}
void alinhar(QByteArray& b, int multiplo) {
    while (b.size() % multiplo) b.append('\0');
}

QByteArray utf16(const QString& s) {
    QByteArray r;
    for (const QChar c : s) {
        r.append(char(c.unicode() & 0xFF));
        r.append(char(c.unicode() >> 8));
    }
    // Each character as two bytes, low first, plus a two-byte zero terminator.
    return r.append(2, '\0');
}

// One block of the version tree: length, value length, type, key, value, children.
QByteArray bloco(const QString& chave, const QByteArray& valor, bool texto,
                 const QList<QByteArray>& filhos) {
    // The six header bytes stay zero until the end, when the block's full length, children
    // included, is known.
    QByteArray b(6, '\0');
    b.append(utf16(chave));
    // Pads after the key: "VS_VERSION_INFO" is 15 characters plus the zero, 32 bytes, so 6 + 32 =
    // 38 rounds up to 40.
    alinhar(b, 4);
    b.append(valor);
    for (const QByteArray& f : filhos) {
        alinhar(b, 4);
        b.append(f);
    }
    poe16(b, 0, quint16(b.size()));
    // A text value's length is counted in 16-bit units, terminator included, and a binary one in
    // bytes; the type word is 1 for text and 0 for binary.
    poe16(b, 2, quint16(texto ? valor.size() / 2 : valor.size()));
    poe16(b, 4, texto ? 1 : 0);
    return b;
}

}  // namespace

QByteArray imagemPe(quint16 maquina) {
    // i386 and armnt take the 32-bit optional header (0xE0 bytes, magic 0x10B); every other
    // machine takes the 64-bit one (0xF0 bytes, magic 0x20B).
    const bool mais = maquina != i386 && maquina != armnt;
    const int opcional = mais ? 0xF0 : 0xE0;
    const int pe = 0x40;
    // 0x40 + 4 + 20 + optional header gives 0x148 bytes for 64-bit and 0x138 for 32-bit.
    QByteArray b(pe + 4 + 20 + opcional, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    // e_lfanew at 0x3C points at the PE signature placed at 0x40.
    poe32(b, 0x3C, pe);
    b.replace(pe, 4, QByteArray("PE\0\0", 4));
    poe16(b, pe + 4, maquina);
    poe16(b, pe + 6, 0);  // sections
    poe16(b, pe + 20, static_cast<quint16>(opcional));
    poe16(b, pe + 22, mais ? 0x0022 : 0x0102);  // executable; large-address-aware or 32-bit
    const int o = pe + 24;
    poe16(b, o, mais ? 0x20B : 0x10B);
    poe32(b, o + 32, 0x1000);             // section alignment
    poe32(b, o + 36, 0x200);              // file alignment
    poe16(b, o + 40, 6);                  // operating system version 6.0
    poe16(b, o + 48, 6);                  // subsystem version 6.0
    poe32(b, o + 56, 0x1000);             // image size
    poe32(b, o + 60, 0x200);              // headers size
    poe16(b, o + 68, 2);                  // GUI subsystem
    // The data directory count sits at 108 in PE32+ and at 92 in PE32, because PE32+ widens the
    // image base and the stack and heap fields.
    poe32(b, o + (mais ? 108 : 92), 16);  // data directories
    return b;
}

inline namespace arquivos_pe {

QString pasta(const QString& base, const QString& relativo) {
    // cleanPath removes doubled separators and "." or ".." parts from the joined path.
    const QString p = QDir::cleanPath(base + u'/' + relativo);
    QDir().mkpath(p);
    return p;
}

QString arquivo(const QString& base, const QString& relativo, const QByteArray& conteudo) {
    const QString p = QDir::cleanPath(base + u'/' + relativo);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size()) qFatal("escrita");
    return p;
}

}  // namespace arquivos_pe

QString exe(const QString& base, const QString& relativo, quint16 maquina, qint64 tamanho) {
    const QString p = arquivo(base, relativo, imagemPe(maquina));
    QFile f(p);
    // Only grows the file: a tamanho at or under the header size leaves the image as written, and
    // resize adds zero bytes.
    if (tamanho > f.size() && !f.resize(tamanho)) qFatal("resize");
    return p;
}

}  // namespace teste

namespace teste {

QByteArray imagemComVersao(quint16 maquina, const QList<TabelaDeVersao>& tabelas) {
    QByteArray b = imagemPe(maquina);
    const bool mais = maquina != i386 && maquina != armnt;
    const int pe = 0x40;
    const int opcional = pe + 24;
    // The section table follows the optional header: at 0x148 for 64-bit and 0x138 for 32-bit.
    const int secao = opcional + (mais ? 0xF0 : 0xE0);
    poe16(b, pe + 6, 1);
    // Room for one 40-byte section header, then zeros up to 0x200, where the section's bytes
    // begin.
    b.append(40, '\0');
    b.replace(secao, 8, QByteArray(".rsrc\0\0\0", 8));
    b.resize(inicioDosRecursos, '\0');

    QList<QByteArray> strings;
    for (const TabelaDeVersao& t : tabelas) {
        QList<QByteArray> textos;
        // Each pair becomes a text block, and a table's blocks go under "040904b0", the same
        // language and code page as the Translation value.
        for (const auto& [chave, texto] : t) textos << bloco(chave, utf16(texto), true, {});
        strings << bloco(QStringLiteral("040904b0"), {}, true, textos);
    }
    QByteArray fixo(52, '\0');
    // VS_FIXEDFILEINFO signature 0xFEEF04BD and structure version 1.0; the other 44 bytes stay
    // zero.
    poe32(fixo, 0, 0xFEEF04BD);
    poe32(fixo, 4, 0x10000);
    QByteArray traducao(4, '\0');
    poe16(traducao, 0, 0x0409);
    poe16(traducao, 2, 0x04B0);
    const QByteArray versao =
        bloco(QStringLiteral("VS_VERSION_INFO"), fixo, false,
              {bloco(QStringLiteral("StringFileInfo"), {}, true, strings),
               bloco(QStringLiteral("VarFileInfo"), {}, true,
                     {bloco(QStringLiteral("Translation"), traducao, false, {})})});

    QByteArray r(0x58, '\0');
    // Each directory takes 16 bytes followed by one id entry: the entry count at +14, the id at
    // +16 and the offset at +20. The high bit marks an offset to a further directory rather than
    // to a data entry.
    const auto diretorio = [&](int em, quint32 nome, quint32 dado) {
        poe16(r, em + 14, 1);
        poe32(r, em + 16, nome);
        poe32(r, em + 20, dado);
    };
    // The path runs type 16 (RT_VERSION), then name 1, then language 0x0409, then the data entry
    // at 0x48.
    diretorio(0x00, 16, 0x80000018);  // RT_VERSION
    diretorio(0x18, 1, 0x80000030);
    diretorio(0x30, 0x0409, 0x48);
    // The data entry holds an address, not a file offset: the section's 0x1000 plus 0x58, where
    // the version block starts, then the block's size.
    poe32(r, 0x48, 0x1000 + 0x58);
    poe32(r, 0x4C, quint32(versao.size()));
    r.append(versao);
    // Pads the section to the 0x200 file alignment.
    alinhar(r, 0x200);

    poe32(b, secao + 8, quint32(r.size()));   // virtual size
    poe32(b, secao + 12, 0x1000);             // virtual address
    poe32(b, secao + 16, quint32(r.size()));  // raw size
    poe32(b, secao + 20, inicioDosRecursos);  // raw position
    const int diretorios = opcional + (mais ? 112 : 96);
    // The resource entry is data directory 2, at 2 × 8 = 16 bytes in: address 0x1000, then the
    // size.
    poe32(b, diretorios + 16, 0x1000);
    poe32(b, diretorios + 20, quint32(r.size()));
    // The image size becomes the section's end address.
    poe32(b, opcional + 56, 0x1000 + quint32(r.size()));  // image size
    return b.append(r);
}

QString exeComVersao(const QString& base, const QString& relativo, quint16 maquina,
                     const QList<TabelaDeVersao>& tabelas) {
    return arquivo(base, relativo, imagemComVersao(maquina, tabelas));
}

}  // namespace teste
