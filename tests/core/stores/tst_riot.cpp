// The Riot Client reader on real folders: product settings, RiotClientInstalls.json, and what
// is left out.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "apoio/lojas.h"
#include "core/base/arquivo.h"
#include "core/stores/riot.h"

using namespace lumora;

using Valores = QHash<QString, QString>;
// Lets QTest data columns and QFETCH hold this QHash type.
Q_DECLARE_METATYPE(Valores)

class TstRiot : public QObject {
    Q_OBJECT
private slots:
    void yaml_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<Valores>("esperado");
        QTest::newRow("double quotes with escapes, CRLF")
            << "product_install_full_path: \"C:/Riot Games/VALORANT/live\"\r\n"
               "shortcut_name: \"VALORANT \\\"x\\\" \\u00e9.lnk\"\r\n"
            << Valores{{"product_install_full_path", "C:/Riot Games/VALORANT/live"},
                       {"shortcut_name", QString::fromUtf8("VALORANT \"x\" é.lnk")}};
        // A # after a plain value starts a comment, cut along with the space before it. In single
        // quotes, '' is one quote. A line starting with # is skipped.
        QTest::newRow("plain and single quotes, comments")
            << "a: C:/Jogos/LoL # comentário\nb: 'it''s'\n# c: d\n"
            << Valores{{"a", "C:/Jogos/LoL"}, {"b", "it's"}};
        // The indented keys belong to locale_data, so their product_install_full_path X is
        // ignored. Only unindented keys count.
        QTest::newRow("nested keys and lists are not top-level")
            << "locale_data:\n  available_locales:\n  - pt_BR\n  product_install_full_path: X\n"
               "product_install_root: \"C:/Riot Games\"\n"
            << Valores{{"product_install_root", "C:/Riot Games"}};
        QTest::newRow("an unclosed quote or a bad escape is no value")
            << "a: \"sem fim\nb: \"\\u12\"\nc: ok\n"
            << Valores{{"c", "ok"}};
    }
    void yaml() {
        QFETCH(QString, texto);
        QFETCH(Valores, esperado);
        QCOMPARE(lerProductSettings(texto), esperado);
    }

    // An empty titulo means itemDaRiot must return no item.
    void titulos_data() {
        QTest::addColumn<QString>("produto");
        QTest::addColumn<Valores>("config");
        QTest::addColumn<QString>("titulo");  // empty: no game
        const QString p = "product_install_full_path";
        QTest::newRow("known product")
            << "valorant" << Valores{{p, "C:/Riot Games/VALORANT/live"}} << "VALORANT";
        // lion is not a known product, so shortcut_name without ".lnk" gives "2XKO".
        QTest::newRow("unknown product named by its shortcut")
            << "lion" << Valores{{p, "C:/Riot Games/2XKO"}, {"shortcut_name", "2XKO.lnk"}}
            << "2XKO";
        // The trailing slash is ignored, and the last folder name "Novo Jogo" becomes the title.
        QTest::newRow("neither: the folder's name")
            << "novo" << Valores{{p, "C:/Riot Games/Novo Jogo/"}} << "Novo Jogo";
        // riot_client yields no game item.
        QTest::newRow("the client itself")
            << "riot_client" << Valores{{p, "C:/Riot Games/Riot Client"}} << "";
        // Without product_install_full_path there is no item, even for a known product.
        QTest::newRow("no folder") << "valorant" << Valores{{"shortcut_name", "x.lnk"}} << "";
    }
    void titulos() {
        QFETCH(QString, produto);
        QFETCH(Valores, config);
        QFETCH(QString, titulo);
        const auto item = itemDaRiot(produto, config);
        QCOMPARE(item ? item->titulo : QString(), titulo);
    }

    // Returns the keys of associated_client and ignores rc_default. A top-level array, or an
    // associated_client that is not an object, yields an empty list.
    void clientInstalls() {
        QCOMPARE(lerRiotClientInstalls(
                     R"({"associated_client": {"C:/Riot Games/League of Legends/": "C:/RC.exe"},)"
                     R"( "rc_default": "C:/RC.exe"})"),
                 QStringList{"C:/Riot Games/League of Legends/"});
        QCOMPARE(lerRiotClientInstalls("[1]"), QStringList());
        QCOMPARE(lerRiotClientInstalls("{\"associated_client\": 3}"), QStringList());
    }

    // A PC with League of Legends and VALORANT, the client, a game whose folder is gone and
    // a settings file that cannot be read.
    void jogos() {
        QTemporaryDir tmp;
        // Settings files go under pd/Riot Games/Metadata/<product>/.
        const QString pd = tmp.filePath("ProgramData");
        const QString lol = apoio::pasta(tmp.path(), "Riot Games/League of Legends");
        const QString val = apoio::pasta(tmp.path(), "Riot Games/VALORANT/live");
        apoio::pasta(tmp.path(), "Riot Games/Riot Client");
        const auto yaml = [](const QString& pasta) {
            return ("product_install_full_path: \"" + pasta + "\"\nshould_repair: false\n")
                .toUtf8();
        };
        const QString meta = "ProgramData/Riot Games/Metadata/";
        apoio::arquivo(tmp.path(), meta + "valorant.live/valorant.live.product_settings.yaml",
                       yaml(val));
        apoio::arquivo(tmp.path(), meta + "riot_client/riot_client.product_settings.yaml",
                       yaml(tmp.filePath("Riot Games/Riot Client")));
        // bacon.live points at a LoR folder that is never made.
        apoio::arquivo(tmp.path(), meta + "bacon.live/bacon.live.product_settings.yaml",
                       yaml(tmp.filePath("Riot Games/LoR")));
        const QString quebrado =
            apoio::arquivo(tmp.path(), meta + "lion.live/lion.live.product_settings.yaml", "x");
        // lion's settings hold only "x" and have all permissions removed.
        QFile::setPermissions(quebrado, {});
        // VALORANT appears again with other separators; LoL only here.
        apoio::arquivo(
            tmp.path(), "ProgramData/Riot Games/RiotClientInstalls.json",
            QJsonDocument(
                QJsonObject{{"associated_client",
                             QJsonObject{{lol + "/", "rc"},
                                         {val + "//", "rc"},
                                         {tmp.filePath("Riot Games/Riot Client"), "rc"}}}})
                .toJson());
        // The environment is built from scratch with only ProgramData set.
        QProcessEnvironment env;
        env.insert("ProgramData", pd);
        QStringList erros;
        // The first file read is bacon's (products are read by name).
        ensaio::falharAProxima(Operacao::Leitura, Causa::AcessoNegado);
        const auto jogos = jogosDaRiot(env, erros);
        // The injected failure is cleared here so no later read or test inherits it.
        ensaio::limparFalhas();
        QStringList titulos;
        for (const auto& j : jogos) {
            titulos << j.titulo;
            QCOMPARE(j.loja, Loja::riot);
        }
        // VALORANT, taken from its settings file, is listed once despite the val + "//" entry.
        // LoL's title is its folder name. The client's folder is left out.
        QCOMPARE(titulos, (QStringList{"VALORANT", "League of Legends"}));
        QCOMPARE(jogos[0].pasta, val);
        QCOMPARE(erros.size(), 1);
        // The single error starts with the bacon.live folder's path, naming the file whose read
        // failed.
        QVERIFY2(erros[0].startsWith(tmp.filePath(meta + "bacon.live")), qPrintable(erros[0]));

        // No Riot Games folder at all costs nothing.
        env.insert("ProgramData", tmp.filePath("nada"));
        // jogosDaRiot appends to erros, so it is cleared first to check this run alone.
        erros.clear();
        QVERIFY(jogosDaRiot(env, erros).isEmpty());
        QVERIFY(erros.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstRiot)
#include "tst_riot.moc"
