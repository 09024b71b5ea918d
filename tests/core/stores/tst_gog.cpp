/*
 * Tests the GOG reader. lerRegDoGog parses registry export text into one item per game subkey, and
 * exportarViaReg produces that text for a key. jogosDoGog joins the two and keeps only games whose
 * folders exist. Here the registry contents come from the tab-separated key, name, type and value
 * lines of the file named by LUMORA_REGISTRO, and temporary files go to the folder named by
 * TMPDIR. init points both variables into a fresh temporary tree before each test function, and
 * cleanup restores their earlier values afterwards.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "apoio/lojas.h"
#include "core/base/arquivo.h"
#include "core/stores/gog.h"

using namespace lumora;

Q_DECLARE_METATYPE(QList<ItemDeLoja>)

namespace {

// Export header with the parent Games key, which holds no values.
const QString cabeca =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\GOG.com\\Games]\n\n";

// ItemDeLoja lists executable, folder and title, in that order.
ItemDeLoja item(const QString& titulo, const QString& pasta, std::optional<QString> exe = {}) {
    return {std::move(exe), pasta, titulo};
}

// Section header for one game's subkey.
QString secao(const QString& id) {
    return "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\" + id + "]\n";
}

}  // namespace

class TstGog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void reg_data();
    void reg();
    void exportViaRegStandIn();
    void exportSemChave();
    void exportSemPastaTemporaria();
    void jogos();
    void existenciaQueFalha();

private:
    std::unique_ptr<QTemporaryDir> tmp;
    // The values the two variables had before init, which cleanup puts back.
    QByteArray tmpdirAntigo, registroAntigo;
    QString registro;
    QString temporaria;
    void escreverRegistro(const QString& linhas) {
        apoio::arquivo(tmp->path(), "registro.txt", linhas.toUtf8());
    }
};

void TstGog::init() {
    // A new tree for each test function; reset in cleanup deletes it.
    tmp = std::make_unique<QTemporaryDir>();
    registro = tmp->filePath("registro.txt");
    temporaria = apoio::pasta(tmp->path(), "temp");
    tmpdirAntigo = qgetenv("TMPDIR");
    registroAntigo = qgetenv("LUMORA_REGISTRO");
    qputenv("TMPDIR", temporaria.toLocal8Bit());
    qputenv("LUMORA_REGISTRO", registro.toLocal8Bit());
}

void TstGog::cleanup() {
    qputenv("TMPDIR", tmpdirAntigo);
    qputenv("LUMORA_REGISTRO", registroAntigo);
    tmp.reset();
}

void TstGog::reg_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QList<ItemDeLoja>>("esperado");
    // Value names match in any case, and an empty exe value means no executable.
    const QString dois = cabeca + secao("1") +
                         "\"gameName\"=\"Um\"\n\"path\"=\"C:\\\\GOG\\\\Um\"\n"
                         "\"exe\"=\"C:\\\\GOG\\\\Um\\\\um.exe\"\n\n" +
                         secao("2") +
                         "\"GAMENAME\"=\"Dois\"\n\"PATH\"=\"D:\\\\Dois\"\n\"EXE\"=\"\"\n";
    const QList<ItemDeLoja> doisItens{item("Um", "C:\\GOG\\Um", "C:\\GOG\\Um\\um.exe"),
                                      item("Dois", "D:\\Dois")};
    QTest::newRow("bare line feeds") << dois << doisItens;
    QTest::newRow("CRLF") << QString(dois).replace("\n", "\r\n") << doisItens;
    // Spaces before the line end and a tab at the start of each line are trimmed.
    QTest::newRow("blanks around lines") << QString(dois).replace("\n", "  \r\n\t") << doisItens;
    QTest::newRow("escaped quotes and backslashes")
        << cabeca + secao("7") +
               "\"gamename\"=\"O \\\"Jogo\\\"\"\n\"path\"=\"E:\\\\\\\\Dupla\\\\x\"\n"
        << QList<ItemDeLoja>{item("O \"Jogo\"", "E:\\\\Dupla\\x")};
    // Escapes apply to value names too, so game\name reads as gamename.
    QTest::newRow("escaped name") << cabeca + secao("7") + "\"game\\name\"=\"X\"\n\"path\"=\"P\"\n"
                                  << QList<ItemDeLoja>{item("X", "P")};
    // The default value and non-string types such as dword and hex(2) are ignored, so exe stays
    // unset.
    QTest::newRow("dword and default values ignored")
        << cabeca + secao("3") +
               "@=\"padrao\"\n\"gameID\"=dword:00000003\n\"gamename\"=\"Tres\"\n"
               "\"path\"=\"C:\\\\3\"\n\"exe\"=hex(2):43,00,00,00\n"
        << QList<ItemDeLoja>{item("Tres", "C:\\3")};
    // A later value with the same name in another case replaces the earlier one.
    QTest::newRow("later value replaces")
        << cabeca + secao("3") + "\"gamename\"=\"A\"\n\"path\"=\"P\"\n\"GameName\"=\"B\"\n"
        << QList<ItemDeLoja>{item("B", "P")};
    // dependsOn, trimmed of blanks, names an exported game that has a title, so the add-on is
    // dropped.
    QTest::newRow("add-on of a game in the export")
        << cabeca + secao("10") + "\"gamename\"=\"Base\"\n\"path\"=\"C:\\\\B\"\n" + secao("11") +
               "\"gamename\"=\"DLC\"\n\"path\"=\"C:\\\\B\"\n\"dependsOn\"=\" 10 \"\n"
        << QList<ItemDeLoja>{item("Base", "C:\\B")};
    // The subkey it depends on has no name, so the add-on is kept. The same happens when that
    // subkey is not in the export.
    QTest::newRow("depends on a game without a name")
        << cabeca + secao("10") + "\"path\"=\"C:\\\\B\"\n" + secao("11") +
               "\"gamename\"=\"DLC\"\n\"path\"=\"C:\\\\D\"\n\"dependsOn\"=\"10\"\n"
        << QList<ItemDeLoja>{item("DLC", "C:\\D")};
    QTest::newRow("depends on a game not exported")
        << cabeca + secao("11") +
               "\"gamename\"=\"DLC\"\n\"path\"=\"C:\\\\D\"\n\"dependsOn\"=\"9\"\n"
        << QList<ItemDeLoja>{item("DLC", "C:\\D")};
    // The add-on is dropped even when its base game comes later in the text.
    QTest::newRow("add-on before its game")
        << cabeca + secao("11") +
               "\"gamename\"=\"DLC\"\n\"path\"=\"C:\\\\D\"\n\"dependsOn\"=\"10\"\n" + secao("10") +
               "\"gamename\"=\"Base\"\n\"path\"=\"C:\\\\B\"\n"
        << QList<ItemDeLoja>{item("Base", "C:\\B")};
    // A game with an empty path yields no item.
    QTest::newRow("empty path skipped")
        << cabeca + secao("4") + "\"gamename\"=\"Quatro\"\n\"path\"=\"\"\n"
        << QList<ItemDeLoja>{};
    // Values under 5\Extra do not belong to 5, which is left without a path.
    QTest::newRow("deeper subkey is its own section")
        << cabeca + secao("5") + "\"gamename\"=\"Cinco\"\n" + secao("5\\Extra") +
               "\"path\"=\"C:\\\\Errado\"\n" + secao("6") +
               "\"gamename\"=\"Seis\"\n\"path\"=\"C:\\\\6\"\n"
        << QList<ItemDeLoja>{item("Seis", "C:\\6")};
    // A repeated header resumes the same game, so 5 takes its path from the second part.
    QTest::newRow("a section seen again goes on")
        << cabeca + secao("5") + "\"gamename\"=\"Cinco\"\n" + secao("6") +
               "\"gamename\"=\"Seis\"\n\"path\"=\"C:\\\\6\"\n" + secao("5") +
               "\"path\"=\"C:\\\\5\"\n"
        << QList<ItemDeLoja>{item("Cinco", "C:\\5"), item("Seis", "C:\\6")};
    // Values that come before any section belong to no game.
    QTest::newRow("values before any section") << "\"gamename\"=\"Solto\"\n\"path\"=\"C:\\\\S\"\n"
                                               << QList<ItemDeLoja>{};
    // Each path line is malformed: an escaped closing quote, text after the quote, or a bare inner
    // quote. The game never gets a path.
    QTest::newRow("broken value lines")
        << cabeca + secao("8") +
               "\"gamename\"=\"Oito\" \n\"path\"=\"C:\\\\8\\\"\n\"path\"=\"C:\\\\8\"x\n"
               "\"path\"=\"a\"b\"\n\"gamename\"=\"Oito\"\n"
        << QList<ItemDeLoja>{};
    QTest::newRow("empty text") << QString() << QList<ItemDeLoja>{};
}

void TstGog::reg() {
    QFETCH(QString, texto);
    QFETCH(QList<ItemDeLoja>, esperado);
    QCOMPARE(lerRegDoGog(texto), esperado);
}

void TstGog::exportViaRegStandIn() {
    // Values with quotes and backslashes go through the tool's escaping and back.
    escreverRegistro(
        "HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1\tgameName\tREG_SZ\tO \"Um\"\n"
        "HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1\tpath\tREG_SZ\tC:\\\\x\\y\n"
        "HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1\tgameID\tREG_DWORD\t7\n"
        "HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1\\Sub\tpath\tREG_SZ\tZ:\\\n");
    // The export starts with the .reg header, ends lines with CRLF and doubles backslashes inside
    // quoted values.
    const auto texto = exportarViaReg(chaveDoGog());
    QVERIFY(texto.has_value());
    QVERIFY2(texto->startsWith("Windows Registry Editor Version 5.00\r\n"), qPrintable(*texto));
    QVERIFY(texto->contains("\"path\"=\"C:\\\\\\\\x\\\\y\"\r\n"));
    // Reading the export back restores the values; the dword and the deeper Sub key add nothing.
    QCOMPARE(lerRegDoGog(*texto), QList<ItemDeLoja>{item("O \"Um\"", "C:\\\\x\\y")});
    // The export leaves nothing in the temporary folder.
    QCOMPARE(QDir(temporaria).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TstGog::exportSemChave() {
    escreverRegistro("HKLM\\SOFTWARE\\Outro\tx\tREG_SZ\ty\n");
    // With no GOG key the export is empty, and so is the game list.
    QCOMPARE(exportarViaReg(chaveDoGog()), std::nullopt);
    QCOMPARE(jogosDoGog(), QList<JogoInstalado>{});
    QCOMPARE(QDir(temporaria).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TstGog::exportSemPastaTemporaria() {
    // No temporary folder can be made: nothing is run and nothing is left.
    qputenv("TMPDIR", QFile::encodeName(tmp->filePath("naoExiste/mais")));
    escreverRegistro("HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1\tgameName\tREG_SZ\tX\n");
    const QString antes = QDir::currentPath();
    // Runs from the test folder, so any lumora_reg entry written relative to it shows up in the
    // check below.
    QDir::setCurrent(tmp->path());
    QCOMPARE(exportarViaReg(chaveDoGog()), std::nullopt);
    QDir::setCurrent(antes);
    QCOMPARE(QDir(tmp->path()).entryList({"lumora_reg*"}, QDir::AllEntries), QStringList());
}

void TstGog::jogos() {
    const QString um = apoio::pasta(tmp->path(), "GOG/Um");
    const QString exe = apoio::arquivo(um, "um.exe");
    const QString dois = apoio::pasta(tmp->path(), "GOG/Dois");
    const QString k = "HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\";
    // Game 2's exe is missing, game 3's folder was never created, and game 4 is an add-on of game
    // 1.
    escreverRegistro(k + "1\tgameName\tREG_SZ\tUm\n" + k + "1\tpath\tREG_SZ\t" + um + "\n" + k +
                     "1\texe\tREG_SZ\t" + exe + "\n" + k + "2\tGAMENAME\tREG_SZ\tDois\n" + k +
                     "2\tPATH\tREG_SZ\t" + dois + "\n" + k + "2\texe\tREG_SZ\t" + dois +
                     "/falta.exe\n" + k + "3\tgamename\tREG_SZ\tApagado\n" + k +
                     "3\tpath\tREG_SZ\t" + tmp->filePath("GOG/Apagado") + "\n" + k +
                     "4\tgamename\tREG_SZ\tDLC\n" + k + "4\tpath\tREG_SZ\t" + um + "\n" + k +
                     "4\tdependsOn\tREG_SZ\t1\n");
    const QList<JogoInstalado> jogos = jogosDoGog();
    // Only games 1 and 2 remain, in that order.
    QCOMPARE(jogos.size(), 2);
    QCOMPARE(jogos[0].titulo, "Um");
    QCOMPARE(jogos[0].loja, Loja::gog);
    QCOMPARE(jogos[0].pasta, um);
    QCOMPARE(jogos[0].executavel, exe);
    QCOMPARE(jogos[0].nascimento.timeSpec(), Qt::LocalTime);
    QCOMPARE(jogos[1].titulo, "Dois");
    QCOMPARE(jogos[1].executavel, std::nullopt);
    QCOMPARE(QDir(temporaria).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TstGog::existenciaQueFalha() {
    const QString laco = apoio::laco(tmp->path(), "laco");
    const QString texto = cabeca + secao("1") + "\"gamename\"=\"Um\"\n\"path\"=\"" + laco + "\"\n";
    // A game folder whose existence cannot be checked makes the reader throw.
    QVERIFY_THROWS_EXCEPTION(FalhaDoSistema, detail::jogosDoExportDoGog(texto));
}

QTEST_GUILESS_MAIN(TstGog)
#include "tst_gog.moc"
