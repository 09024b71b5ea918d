/*
 * Helpers shared by the store readers: a folder's creation time with a fixed fallback, and
 * decoding of small text files by their byte-order mark.
 */
#include "core/stores/comum.h"

#include <QStringDecoder>

#include "core/base/arquivo.h"

namespace lumora {

QDateTime nascimento(const QString& pasta) {
    const Datas d = datasDe(pasta);
    // Only a valid birth time is converted. Otherwise the Unix epoch in UTC stands in, so callers
    // always get a valid date.
    if (d.nascimento.isValid()) return d.nascimento.toLocalTime();
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
}

QString decodificarTexto(QByteArrayView bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        QString texto;
        // Each code unit takes two bytes after the mark, so 7 bytes give (7 − 2) / 2 = 2 units and
        // the last byte is dropped.
        texto.resize((n - 2) / 2);
        for (qsizetype i = 0; i < texto.size(); ++i)
            texto[i] = QChar(char16_t(b[2 + 2 * i] | (b[3 + 2 * i] << 8)));
        return texto;
    }
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) bytes = bytes.sliced(3);
    // fromUtf8 would also drop a second mark; only the first one is the file's.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return utf8.decode(bytes);
}

}  // namespace lumora
