#pragma once
// Reading other programs' SQLite databases without touching them: the database (and its
// write-ahead log, when there is one) is copied into a new temporary folder and the copy is
// opened read-only, so a launcher that holds the file open or writes to it meanwhile is never
// locked out, and what is read is one consistent state.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumora {

struct TabelaSqlite {
    QList<QStringList> linhas;    // each column as text; NULL as a null QString
    std::optional<QString> erro;  // the file could not be copied, opened or queried
};

// Runs one SELECT on a copy of `arquivo`. `arquivo` follows Windows' rules.
TabelaSqlite consultarSqlite(const QString& arquivo, const char* sql);

}  // namespace lumora
