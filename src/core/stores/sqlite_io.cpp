/*
 * Runs one query against a private copy of another program's SQLite database. The library is bound
 * once through sqlite(), whose erro stays non-empty if loading or binding failed. consultarSqlite
 * checks that first, copies the file and its -wal into a temporary folder, opens the copy
 * read-only and gathers every row as text. unique_ptr deleters close the connection and finalize
 * the statement on each return path.
 */
#include "core/stores/sqlite_io.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <memory>

#include "core/base/arquivo.h"
#include "core/base/tardia.h"

namespace lumora {

namespace {

// SQLite, bound when the first launcher database is read (core/base/tardia.h).
struct Sqlite {
    // Each pointer has the exact type of the SQLite function of the same name, so calls through it
    // are type-checked as if linked directly.
    decltype(&::sqlite3_open_v2) sqlite3_open_v2;
    decltype(&::sqlite3_close_v2) sqlite3_close_v2;
    decltype(&::sqlite3_errmsg) sqlite3_errmsg;
    decltype(&::sqlite3_limit) sqlite3_limit;
    decltype(&::sqlite3_prepare_v2) sqlite3_prepare_v2;
    decltype(&::sqlite3_finalize) sqlite3_finalize;
    decltype(&::sqlite3_step) sqlite3_step;
    decltype(&::sqlite3_column_count) sqlite3_column_count;
    decltype(&::sqlite3_column_type) sqlite3_column_type;
    decltype(&::sqlite3_column_text) sqlite3_column_text;
    decltype(&::sqlite3_column_bytes) sqlite3_column_bytes;
    // Set when the library could not be opened or a symbol bound; consultarSqlite stops before
    // calling any pointer when it is non-empty.
    QString erro;
};

const Sqlite& sqlite() {
    // A function-local static is initialized once, thread-safely, on the first call and never
    // retried, so a failed load stays failed for the rest of the process.
    static const Sqlite s = [] {
        Sqlite t{};
        void* h = LUMORA_ABRIR(LUMORA_LIBSQLITE, &t.erro);
        LUMORA_LIGAR(t, h, &t.erro, sqlite3_open_v2);
        LUMORA_LIGAR(t, h, &t.erro, sqlite3_close_v2);
        LUMORA_LIGAR(t, h, &t.erro, sqlite3_errmsg);
        LUMORA_LIGAR(t, h, &t.erro, sqlite3_limit);
        LUMORA_LIGAR(t, h, &t.erro, sqlite3_prepare_v2);
        LUMORA_LIGAR(t, h, &t.erro, sqlite3_finalize);
        LUMORA_LIGAR(t, h, &t.erro, sqlite3_step);
        LUMORA_LIGAR(t, h, &t.erro, sqlite3_column_count);
        LUMORA_LIGAR(t, h, &t.erro, sqlite3_column_type);
        LUMORA_LIGAR(t, h, &t.erro, sqlite3_column_text);
        LUMORA_LIGAR(t, h, &t.erro, sqlite3_column_bytes);
        return t;
    }();
    return s;
}

struct FecharBanco {
    // unique_ptr never calls its deleter on a null pointer, so close is only ever given a real
    // handle.
    void operator()(sqlite3* b) const { sqlite().sqlite3_close_v2(b); }
};
struct FinalizarConsulta {
    void operator()(sqlite3_stmt* s) const { sqlite().sqlite3_finalize(s); }
};

// A copy of `origem` at `destino`; absent when it went well, else the worded cause.
std::optional<QString> copiar(const QString& origem, const QString& destino, bool opcional) {
    // A launcher's database is a few MB even for a large library.
    constexpr std::int64_t maior = 256 << 20;
    const Leitura l = lerArquivo(origem, maior);
    if (!l.ok()) {
        // With opcional, a missing source (such as no -wal file beside the database) counts as
        // success; any other read error still fails.
        if (opcional && l.erro->causa == Causa::NaoEncontrado) return std::nullopt;
        return notaDeLeitura(origem, *l.erro);
    }
    if (!substituirArquivo(destino, l.bytes).ok())
        return QStringLiteral("não consegui copiar ") + origem;
    return std::nullopt;
}

// SQLite takes UTF-8 file names on every system, not Windows' ANSI code page.
QByteArray nomeParaSqlite(const QString& caminho) {
#ifdef Q_OS_WIN
    // On Windows, the native separators are backslashes, and the name is passed as UTF-8.
    return QDir::toNativeSeparators(caminho).toUtf8();
#else
    return QFile::encodeName(caminho);
#endif
}

QString erroDoBanco(const QString& arquivo, sqlite3* banco) {
    // A null handle is what sqlite3_open_v2 leaves when it could not even allocate the connection,
    // hence the fixed "sem memória" text.
    return arquivo + QStringLiteral(": banco de dados ilegível (") +
           QString::fromUtf8(banco ? sqlite().sqlite3_errmsg(banco) : "sem memória") + u')';
}

}  // namespace

TabelaSqlite consultarSqlite(const QString& arquivo, const char* sql) {
    TabelaSqlite t;
    const Sqlite& s = sqlite();
    if (!s.erro.isEmpty()) {
        t.erro = arquivo + QStringLiteral(": não consegui carregar o SQLite (") + s.erro + u')';
        return t;
    }
    // Declared before banco and guarda, so it is destroyed after they have finalized the statement
    // and closed the copy.
    const PastaTemporaria pasta(QStringLiteral("lumora_db"));
    if (!pasta.ok()) {
        t.erro = arquivo + QStringLiteral(": sem pasta temporária para a cópia");
        return t;
    }
    // The log copy must sit beside it as banco.sqlite-wal, the name SQLite looks for next to the
    // database it opens.
    const QString copia = (pasta.caminho() / QStringLiteral("banco.sqlite")).nativo();
    if (auto e = copiar(arquivo, copia, false)) {
        t.erro = *e;
        return t;
    }
    // Committed pages that the launcher has not yet moved into the main file.
    if (auto e = copiar(arquivo + QStringLiteral("-wal"), copia + QStringLiteral("-wal"), true)) {
        t.erro = *e;
        return t;
    }

    sqlite3* bruto = nullptr;
    const int aberto = s.sqlite3_open_v2(
        nomeParaSqlite(copia).constData(), &bruto,
        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE, nullptr);
    // Wrapped before the result is checked: a failed open may still return a handle that needs
    // closing, and erroDoBanco reads its message first.
    std::unique_ptr<sqlite3, FecharBanco> banco(bruto);
    if (aberto != SQLITE_OK) {
        t.erro = erroDoBanco(arquivo, banco.get());
        return t;
    }
    // A damaged file may claim any size; a hand-made one may be slow to query.
    s.sqlite3_limit(banco.get(), SQLITE_LIMIT_LENGTH, 1 << 20);
    sqlite3_stmt* consulta = nullptr;
    // -1 lets SQLite read sql up to its terminator; only the first statement is compiled, and any
    // tail is ignored.
    if (s.sqlite3_prepare_v2(banco.get(), sql, -1, &consulta, nullptr) != SQLITE_OK) {
        t.erro = erroDoBanco(arquivo, banco.get());
        return t;
    }
    std::unique_ptr<sqlite3_stmt, FinalizarConsulta> guarda(consulta);
    const int colunas = s.sqlite3_column_count(consulta);
    int passo = SQLITE_ROW;
    while ((passo = s.sqlite3_step(consulta)) == SQLITE_ROW) {
        QStringList linha;
        for (int c = 0; c < colunas; ++c) {
            // NULL is kept apart from empty text: it becomes a null QString, while '' becomes an
            // empty one.
            if (s.sqlite3_column_type(consulta, c) == SQLITE_NULL) {
                linha.append(QString());
                continue;
            }
            const auto* texto = reinterpret_cast<const char*>(s.sqlite3_column_text(consulta, c));
            // column_bytes is asked after column_text, so it counts the bytes of the UTF-8 text
            // just returned.
            linha.append(QString::fromUtf8(texto, s.sqlite3_column_bytes(consulta, c)));
        }
        t.linhas.append(linha);
    }
    // Any end other than SQLITE_DONE discards the rows already read, so a caller gets either the
    // whole result or only an error.
    if (passo != SQLITE_DONE) {
        t.linhas.clear();
        t.erro = erroDoBanco(arquivo, banco.get());
    }
    return t;
}

}  // namespace lumora
