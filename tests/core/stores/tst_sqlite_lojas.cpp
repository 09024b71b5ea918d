// Amazon Games and itch: their SQLite databases read through a copy, also while the launcher
// holds them open in write-ahead-log mode, and a damaged database as one line.
#include <QCryptographicHash>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include "apoio/lojas.h"
#include "core/stores/amazon.h"
#include "core/stores/itch.h"

using namespace lumora;

namespace {

// An open database, as the launcher holds it.
class Banco {
public:
    // Opens or creates the database file and keeps the handle for the object's lifetime, as a
    // running launcher would. sqlite3_open does not create missing folders.
    explicit Banco(const QString& arquivo) {
        sqlite3_open(QFile::encodeName(arquivo).constData(), &b_);
    }
    // Until this close the WAL connection stays open and the -wal file remains.
    ~Banco() { sqlite3_close(b_); }
    // Runs all semicolon-separated statements in one call. On failure it logs SQLite's message and
    // returns false. sqlite3_free accepts null, so erro is freed in both cases.
    bool sql(const QString& comandos) {
        char* erro = nullptr;
        const bool ok =
            sqlite3_exec(b_, comandos.toUtf8().constData(), nullptr, nullptr, &erro) == SQLITE_OK;
        if (!ok) qWarning("%s", erro);
        sqlite3_free(erro);
        return ok;
    }

private:
    sqlite3* b_ = nullptr;
};

// Makes an SQL string literal by doubling single quotes, so O'Neil becomes 'O''Neil'.
QString aspas(QString s) {
    return "'" + s.replace("'", "''") + "'";
}

QStringList titulos(const QList<JogoInstalado>& jogos) {
    QStringList t;
    for (const auto& j : jogos) t << j.titulo;
    return t;
}

// SHA-256 of the file's bytes, used to prove the reader left the main database file unchanged.
QByteArray resumo(const QString& arquivo) {
    QFile f(arquivo);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}  // namespace

class TstSqliteLojas : public QObject {
    Q_OBJECT
private slots:
    void amazon() {
        QTemporaryDir tmp;
        const QString local = apoio::pasta(tmp.path(), "Local");
        const QString sql = apoio::pasta(local, "Amazon Games/Data/Games/Sql");
        const QString fortnite = apoio::pasta(tmp.path(), "Amazon Games/Library/Jogo A");
        const QString b = apoio::pasta(tmp.path(), "Amazon Games/Library/Jogo B");
        const QString arquivo = sql + "/GameInstallInfo.sqlite";
        Banco banco(arquivo);
        // WAL mode with wal_autocheckpoint=0 keeps the inserted rows in the -wal file instead of
        // moving them into the main file. The reader sees them only if its copy includes the log.
        QVERIFY(
            banco.sql("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                      "CREATE TABLE DbSet (Id TEXT, InstallDirectory TEXT, Installed INTEGER,"
                      " ProductTitle TEXT);"
                      "INSERT INTO DbSet VALUES ('1', " +
                      aspas(fortnite) +
                      ", 1, 'Jogo A'),"
                      " ('2', " +
                      aspas(b) +
                      ", 0, 'Jogo B'),"
                      " ('3', " +
                      aspas(tmp.filePath("sumiu")) +
                      ", 1, 'Sumiu'),"
                      " ('4', " +
                      aspas(b) + ", 1, NULL);"));
        // Still only in the write-ahead log, with the launcher holding the file open.
        QVERIFY(QFileInfo::exists(arquivo + "-wal"));
        // Hashed while the rows exist only in the log.
        const QByteArray antes = resumo(arquivo);

        QProcessEnvironment env;
        env.insert("LOCALAPPDATA", local);
        QStringList erros;
        const QString temp = apoio::pasta(tmp.path(), "temp");
        const QByteArray tmpdir = qgetenv("TMPDIR");
        // TMPDIR points at temp so the reader's copy lands where it can be checked afterwards. It
        // is restored before any check can return early.
        qputenv("TMPDIR", QFile::encodeName(temp));
        const auto jogos = jogosDaAmazon(env, erros);
        qputenv("TMPDIR", tmpdir);
        // Sumiu's folder does not exist and is not listed. The two rows on Jogo B's folder give a
        // single game titled "Jogo B".
        QCOMPARE(titulos(jogos), (QStringList{"Jogo A", "Jogo B"}));
        QCOMPARE(jogos[0].pasta, fortnite);
        QCOMPARE(jogos[0].loja, Loja::amazon);
        QVERIFY(erros.isEmpty());
        // The main file's bytes are unchanged by the read.
        QCOMPARE(resumo(arquivo), antes);
        // The copy is gone.
        QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

        // With no Amazon folder the result is empty and no error is added.
        env.insert("LOCALAPPDATA", tmp.filePath("nada"));
        QVERIFY(jogosDaAmazon(env, erros).isEmpty());
        QVERIFY(erros.isEmpty());
    }

    void itch() {
        QTemporaryDir tmp;
        const QString roaming = apoio::pasta(tmp.path(), "Roaming");
        const QString apps = apoio::pasta(roaming, "itch/apps");
        const QString celeste = apoio::pasta(apps, "celeste");
        const QString outro = apoio::pasta(tmp.path(), "D/Jogos/Outro");
        apoio::pasta(apps, "trilha");
        // sqlite3_open will not create the db folder, so it is made first.
        apoio::pasta(tmp.path(), "Roaming/itch/db");
        Banco banco(roaming + "/itch/db/butler.db");
        // Trilha is a soundtrack whose folder exists, so it is left out by its classification.
        // Outro's NULL classification is kept. Cave b's custom_install_folder is used instead of
        // the location plus "x".
        QVERIFY(banco.sql(
            "CREATE TABLE games (id INTEGER PRIMARY KEY, title TEXT, classification TEXT);"
            "CREATE TABLE install_locations (id TEXT PRIMARY KEY, path TEXT);"
            "CREATE TABLE caves (id TEXT PRIMARY KEY, game_id INTEGER, install_location_id TEXT,"
            " install_folder_name TEXT, custom_install_folder TEXT);"
            "INSERT INTO games VALUES (1, 'Celeste Classic', 'game'), (2, 'Outro', NULL),"
            " (3, 'Trilha', 'soundtrack'), (4, 'Fuga', 'game');"
            "INSERT INTO install_locations VALUES ('L', " +
            aspas(apps) +
            ");"
            "INSERT INTO caves VALUES ('a', 1, 'L', 'celeste', NULL),"
            " ('b', 2, 'L', 'x', " +
            aspas(outro) +
            "), ('c', 3, 'L', 'trilha', NULL),"
            " ('d', 4, 'L', '../../D/Jogos/Outro', NULL);"));
        QProcessEnvironment env;
        env.insert("APPDATA", roaming);
        QStringList erros;
        const auto jogos = jogosDoItch(env, erros);
        // Fuga's folder name, taken from apps, resolves to Roaming/D/Jogos/Outro, which was never
        // made; Fuga is not listed.
        QCOMPARE(titulos(jogos), (QStringList{"Celeste Classic", "Outro"}));
        QCOMPARE(jogos[0].pasta, celeste);
        QCOMPARE(jogos[1].pasta, outro);
        QCOMPARE(jogos[0].loja, Loja::itch);
        QVERIFY(erros.isEmpty());
    }

    // Three files that cannot be read as the itch database: plain text, only the 16-byte header
    // string, and an empty file.
    void bancoDanificado_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a database") << QByteArray("isto não é um banco");
        QTest::newRow("a header and nothing else") << QByteArray("SQLite format 3\0", 16);
        QTest::newRow("empty file") << QByteArray();
    }
    void bancoDanificado() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir tmp;
        // apoio::arquivo makes the parent folders itself and returns the file's path.
        const QString arquivo = apoio::arquivo(tmp.path(), "Roaming/itch/db/butler.db", bytes);
        QProcessEnvironment env;
        env.insert("APPDATA", tmp.filePath("Roaming"));
        QStringList erros;
        QVERIFY(jogosDoItch(env, erros).isEmpty());
        // Each damaged file gives exactly one error line, starting with its path.
        QCOMPARE(erros.size(), 1);
        QVERIFY2(erros[0].startsWith(arquivo + ": banco de dados ilegível"), qPrintable(erros[0]));
    }
};

QTEST_GUILESS_MAIN(TstSqliteLojas)
#include "tst_sqlite_lojas.moc"
