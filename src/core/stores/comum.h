#pragma once
// Helpers every store reader shares: a folder's creation time and the text of small files
// written by other programs.
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

namespace lumora {

// What the Epic Games and GOG readers take from one item before checking the disk.
struct ItemDeLoja {
    std::optional<QString> executavel;
    QString pasta;
    QString titulo;
    bool operator==(const ItemDeLoja&) const = default;
};

// Creation time of `pasta` (links followed) as a local time; where the file system keeps no
// creation time, the last status change. A missing folder or any error gives 1970-01-01
// 00:00:00 UTC, which is not an error.
QDateTime nascimento(const QString& pasta);

// UTF-16 LE when the bytes start with FF FE (a final odd byte ignored, code units kept as they
// are); otherwise UTF-8 without a leading EF BB BF, malformed bytes as U+FFFD. Never fails.
QString decodificarTexto(QByteArrayView bytes);

}  // namespace lumora
