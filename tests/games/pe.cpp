/*
 * Builds files for the game-detection tests. imagemPe lays out a header-only PE image in a zeroed
 * buffer through the little-endian writers poe16 and poe32. arquivo writes bytes under a base
 * folder, creating the parent folders. exe writes such an image and then grows the file to the
 * requested length. Any write failure stops the test process through qFatal.
 */
#include "pe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace teste {

namespace {
// Writes v little-endian at byte em, so em plus the value's width must stay inside b; imagemPe
// ensures this by sizing the buffer first.
void poe16(QByteArray& b, int em, quint16 v) {
    qToLittleEndian(v, b.data() + em);
}
void poe32(QByteArray& b, int em, quint32 v) {
    qToLittleEndian(v, b.data() + em);
}
}  // namespace

QByteArray imagemPe(quint16 maquina) {
    // Only i386 and armnt get the 32-bit layout; every other machine value, known or not, gets the
    // PE32+ header with a 0xF0-byte optional header.
    const bool mais = maquina != i386 && maquina != armnt;
    const int opcional = mais ? 0xF0 : 0xE0;
    const int pe = 0x40;
    // For x64 this is 0x40 + 4 + 20 + 0xF0 = 328 bytes, and for i386 it is 312; fields never
    // written stay zero.
    QByteArray b(pe + 4 + 20 + opcional, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    // The word at 0x3C gives the offset of the PE signature, here 0x40, just past the DOS header.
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
    // This count sits 16 bytes later in PE32+ because that header's earlier fields are wider.
    poe32(b, o + (mais ? 108 : 92), 16);  // data directories
    return b;
}

QString pasta(const QString& base, const QString& relativo) {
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

QString exe(const QString& base, const QString& relativo, quint16 maquina, qint64 tamanho) {
    const QString p = arquivo(base, relativo, imagemPe(maquina));
    QFile f(p);
    // The file only grows: a tamanho at or below the header length, including the default 0,
    // leaves the headers exactly as written.
    if (tamanho > f.size() && !f.resize(tamanho)) qFatal("resize");
    return p;
}

}  // namespace teste
