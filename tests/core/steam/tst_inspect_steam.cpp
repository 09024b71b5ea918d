// lumora-inspect's vdf and steam commands, run as the program they are. The build makes the
// tool first; a missing one fails.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "apoio/arvore.h"

namespace {

// Outcome of one run: exit code and both streams, with codigo at -1 until a run fills it.
struct Saida {
    int codigo = -1;
    QByteArray saida, erro;
};

QString ferramenta() {
    return qEnvironmentVariable("LUMORA_BIN") + QStringLiteral("/lumora-inspect");
}

// The program is a parameter so userdataSemPermissao can start the tool through setpriv.
Saida rodar(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

}  // namespace

class TstInspectSteam : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void steamComoOReal();
    void vdf_data();
    void vdf();
    void userdataSemPermissao();
};

void TstInspectSteam::initTestCase() {
    if (!QFile::exists(ferramenta()))
        QFAIL("lumora-inspect is missing: the build must make it before this test");
}

// libraryfolders.vdf names three libraries: the root itself, the D library given as its folder
// without steamapps, and an E library that is never created.
void TstInspectSteam::steamComoOReal() {
    QTemporaryDir d;
    const QString raiz = teste::pasta(d.path(), QStringLiteral("Steam"));
    const QString lib = teste::pasta(d.path(), QStringLiteral("D/SteamLibrary/steamapps"));
    teste::arquivo(raiz, QStringLiteral("steamapps/libraryfolders.vdf"),
                   "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + raiz.toUtf8() +
                       "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n"
                       "\t\t}\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" +
                       QFileInfo(lib).path().toUtf8() +
                       "\"\n\t}\n\t\"2\"\n\t{\n\t\t\"path\"\t\t\"" + d.path().toUtf8() +
                       "/E/SteamLibrary\"\n\t}\n}\n");
    // Account 1001's localconfig has no apps; account 2002 plays app 30 for 125 minutes.
    const QString a =
        teste::arquivo(raiz, QStringLiteral("userdata/1001/config/localconfig.vdf"), "x{}");
    const QString b =
        teste::arquivo(raiz, QStringLiteral("userdata/2002/config/localconfig.vdf"),
                       "UserLocalConfigStore { Software { Valve { Steam { apps { 30 { Playtime 125 "
                       "LastPlayed 1700000000 } } } } } }");
    // App 20 is installed only in the D library, its manifest has no name, and no account lists
    // it, so it shows a null name, "App 20" and no account ids. App 228980 is listed in
    // libraryfolders.vdf but has no manifest, and it is absent from the library.
    teste::arquivo(lib, QStringLiteral("appmanifest_20.acf"),
                   "AppState { appid 20 installdir Vinte LastPlayed 1700000000 }");
    // Modification times decide account order: 2002's file is set later than 1001's, so 2002 comes
    // first though its id sorts after.
    teste::mudarHora(a, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
    teste::mudarHora(b, QDateTime(QDate(2025, 5, 1), QTime(8, 0), Qt::UTC));

    const Saida s = rodar(ferramenta(), {QStringLiteral("steam"), raiz});
    QCOMPARE(s.codigo, 0);
    const QJsonObject o = QJsonDocument::fromJson(s.saida).object();
    QCOMPARE(o.value("roots").toArray(), QJsonArray{raiz});
    // Libraries are listed by folder, not by steamapps path, in the order of libraryfolders.vdf;
    // the E library is left out and reported in notes.
    QCOMPARE(o.value("libraries").toArray(), (QJsonArray{raiz, QFileInfo(lib).path()}));
    const QJsonArray contas = o.value("accounts").toArray();
    QCOMPARE(contas.size(), 2);
    QCOMPARE(contas[0].toObject().value("id").toString(), QStringLiteral("2002"));
    QCOMPARE(contas[0].toObject().value("configDir").toString(), raiz + "/userdata/2002/config");
    QCOMPARE(contas[0].toObject().value("configModified").toString(),
             QStringLiteral("2025-05-01T08:00:00.000Z"));
    QCOMPARE(contas[1].toObject().value("id").toString(), QStringLiteral("1001"));
    // The note carries the full path of the library that does not exist.
    QCOMPARE(o.value("notes").toArray(),
             QJsonArray{QStringLiteral("biblioteca ausente: ") + d.path() + "/E/SteamLibrary"});
    // Read for the PC's account (the newest) only, as the scan reads it.
    QCOMPARE(o.value("library").toArray(),
             QJsonDocument::fromJson(
                 R"([{"appId": "20", "name": null, "displayName": "App 20", "installDir": "Vinte",
                      "minutes": 0, "lastPlayed": "2023-11-14T22:13:20.000Z", "accountIds": [],
                      "achievementsUnlocked": 0, "achievementsTotal": 0},
                     {"appId": "30", "name": null, "displayName": "App 30", "installDir": null,
                      "minutes": 125, "lastPlayed": "2023-11-14T22:13:20.000Z",
                      "accountIds": ["2002"], "achievementsUnlocked": 0, "achievementsTotal": 0}])")
                 .array());
    // With no appcache/stats folder at all, achievements hold a single note instead of an error.
    QCOMPARE(
        o.value("achievements").toObject().value("notes").toArray(),
        QJsonArray{QStringLiteral("appcache/stats ausente — conta nova ou Steam recém-instalada")});
}

void TstInspectSteam::vdf_data() {
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QByteArray>("saida");  // standard output, or standard error when refused
    // Unquoted tokens serve as keys and values, an empty block prints {}, and top-level key order
    // is kept.
    QTest::newRow("arvore") << QByteArray("a { b \"c\" d { } } e f") << 0
                            << QByteArray("{\"a\": {\"b\": \"c\", \"d\": {}}, \"e\": \"f\"}\n");
    // A leading UTF-8 byte-order mark is kept as part of the first key rather than stripped.
    QTest::newRow("bom fica na chave") << QByteArray(
                                              "\xef\xbb\xbf"
                                              "a b")
                                       << 0
                                       << QByteArray(
                                              "{\"\xef\xbb\xbf"
                                              "a\": \"b\"}\n");
    // b has no value before the closing brace; offset 6 is that brace, counting a as 0.
    QTest::newRow("vdf recusado") << QByteArray("a { b }") << 1
                                  << QByteArray("VdfException: token vazio (offset 6)\n");
    // \xc0 cannot start valid UTF-8; it sits at index 2, after "a" and the space.
    QTest::newRow("utf-8 recusado")
        << QByteArray("a \xc0\xaf") << 1 << QByteArray("texto não é UTF-8 válido (byte 2)\n");
}

// Only the end of the stream is matched, so text printed ahead of the message does not count; the
// other stream is not checked, and a failure shows standard error.
void TstInspectSteam::vdf() {
    QFETCH(QByteArray, conteudo);
    QFETCH(int, codigo);
    QFETCH(QByteArray, saida);
    QTemporaryDir d;
    const QString arquivo = teste::arquivo(d.path(), QStringLiteral("x.vdf"), conteudo);
    const Saida s = rodar(ferramenta(), {QStringLiteral("vdf"), arquivo});
    QCOMPARE(s.codigo, codigo);
    QVERIFY2((codigo == 0 ? s.saida : s.erro).endsWith(saida), s.erro.constData());
}

void TstInspectSteam::userdataSemPermissao() {
    // Root reads everything: the unreadable folder is tried as the nobody user.
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // setpriv is needed to drop to another user, and root is needed to use it.
    if (setpriv.isEmpty() || geteuid() != 0) QSKIP("needs root and setpriv");
    QTemporaryDir d;
    // The temporary folder is opened to other users so the lowered process can reach Steam inside
    // it; only userdata is closed afterwards.
    QFile::setPermissions(d.path(),
                          QFile::permissions(d.path()) | QFile::ExeOther | QFile::ReadOther);
    teste::pasta(d.path(), QStringLiteral("Steam/steamapps"));
    teste::arquivo(d.path(), QStringLiteral("Steam/userdata/5/config/localconfig.vdf"), "x{}");
    // Clearing every permission bit leaves userdata unreadable to anyone but root.
    QVERIFY(QFile::setPermissions(d.path() + "/Steam/userdata", QFileDevice::Permissions{}));
    // setpriv switches user and group to 65534 and drops supplementary groups before starting the
    // tool.
    const Saida s = rodar(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups",
                                    ferramenta(), "steam", d.path() + "/Steam"});
    // A denied folder is not a failure: exit 0, no accounts, and one note with the folder's path.
    QCOMPARE(s.codigo, 0);
    const QJsonObject o = QJsonDocument::fromJson(s.saida).object();
    QCOMPARE(o.value("accounts").toArray().size(), 0);
    QCOMPARE(o.value("notes").toArray(), QJsonArray{d.path() + "/Steam/userdata: acesso negado"});
}

QTEST_GUILESS_MAIN(TstInspectSteam)
#include "tst_inspect_steam.moc"
