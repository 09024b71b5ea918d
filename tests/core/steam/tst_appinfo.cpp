/*
 * Checks the appinfo.vdf reader: readAppInfo on a file and parseAppInfo on the same bytes must
 * give the same app-id-to-name list, per-app types and messages. Test images are built in memory
 * by appinfoVdf from Entrada lists and Kv builders for the three layouts v27, v28 and v29. Byte
 * edits then corrupt them, such as chopping the tail or rewriting the string-table offset or
 * count, to reach each failure path. The data-driven leitura rows pair bytes with expected
 * "id=name" lines and messages. Other slots cover missing or unreadable files, lookups by decimal
 * id text and the lumora-inspect executable's JSON output.
 */
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <unistd.h>

#include "apoio/appinfo_bytes.h"
#include "apoio/arvore.h"
#include "core/base/arquivo.h"
#include "core/steam/appinfo.h"

using namespace lumora;
using teste::appComNome;
using teste::appinfoVdf;
using teste::Entrada;
using teste::Kv;
using teste::v27;
using teste::v28;
using teste::v29;

namespace {

// Four little-endian bytes for splicing counts and string-table indices into an image; 1 becomes
// 01 00 00 00.
QByteArray le32(std::uint32_t v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Eight little-endian bytes, used to overwrite the string-table offset and to write type-10
// values; -1 becomes eight 0xff bytes.
QByteArray le64(std::int64_t v) {
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Reads the signed 64-bit field at bytes 8 to 15 of a v29 image, which the rows below treat as the
// string table's position; the image must be at least 16 bytes long.
qsizetype offsetDaTabela(const QByteArray& f) {
    return static_cast<qsizetype>(qFromLittleEndian<std::int64_t>(f.constData() + 8));
}

// The file's last bytes cut off: the ending app id 0, or part of the last entry.
QByteArray semFim(QByteArray f, qsizetype n) {
    // f is taken by value, so the caller's image stays whole and one built image can feed several
    // rows.
    f.chop(n);
    return f;
}

// Three well-formed entries whose names, in file order, are the expected list; the empty third
// member of each Entrada is left at its default, unlike grande below.
QList<Entrada> tresApps() {
    return {{10, appComNome(10, "Half-Life"), {}},
            {20, appComNome(20, "Ação"), {}},
            {30, appComNome(30, "Portal"), {}}};
}

// The closing loop runs niveis + 1 times: niveis inner "n" blocks plus the entry's top level, so
// the i32 sits niveis levels below common's sibling level; 32 still yields the name, 33 is
// rejected.
Kv aninhado(int niveis) {
    Kv kv;
    kv.abrir("common").texto("name", "Fundo").fechar();
    for (int i = 0; i < niveis; ++i) kv.abrir("n");
    kv.i32("x", 1);
    for (int i = 0; i <= niveis; ++i) kv.fechar();
    return kv;
}

// Keeps the order names() gives and drops empty names, so rows compare only entries that produced
// a name; the duplicate-id row shows that order is first appearance in the file.
QStringList nomes(const AppInfo& info) {
    QStringList l;
    for (const AppName& n : info.names())
        if (!n.name.isEmpty()) l << QString::number(n.appId) + "=" + n.name;
    return l;
}

// Places the image at appcache/appinfo.vdf under the temporary directory and returns its path,
// which readAppInfo then opens.
QString gravar(const QTemporaryDir& d, const QByteArray& bytes) {
    return teste::arquivo(d.path(), "appcache/appinfo.vdf", bytes);
}

}  // namespace

// Each *_data slot feeds the slot of the same name through QTest's data columns.
class TstAppInfo : public QObject {
    Q_OBJECT
private slots:
    void leitura_data();
    void leitura();
    void arquivoAusente();
    void pastaNoLugarDoArquivo();
    void leituraRecusada_data();
    void leituraRecusada();
    void nomePorAppId();
    void tipoPorAppId();
    void inspectEmOrdemDoArquivo();
    void inspectSemPermissao();
};

void TstAppInfo::leitura_data() {
    QTest::addColumn<QByteArray>("arquivo");
    QTest::addColumn<QStringList>("esperados");
    // Whole lines; a line ending in "(offset " is the start of one whose position follows.
    QTest::addColumn<QStringList>("mensagens");

    // Expected result for any layout that reads all three apps cleanly.
    const QStringList tres{"10=Half-Life", "20=Ação", "30=Portal"};
    QTest::newRow("0x07564427: nomes de chave no lugar, KeyValues na entrada + 48")
        << appinfoVdf(v27, tresApps()) << tres << QStringList{};
    QTest::newRow("0x07564428: nomes de chave no lugar, segundo resumo, KeyValues na entrada + 68")
        << appinfoVdf(v28, tresApps()) << tres << QStringList{};
    QTest::newRow("0x07564429: tabela de strings no fim, entradas a partir de 16")
        << appinfoVdf(v29, tresApps()) << tres << QStringList{};

    // Shorter than a 16-byte header, so only the truncation message comes out and no names.
    QTest::newRow("15 bytes") << QByteArray(15, '\x27') << QStringList{}
                              << QStringList{"appinfo.vdf truncado"};
    // The 60 zero bytes make the file long enough that the version check, not truncation, fires;
    // the message prints the version in hex without a leading zero.
    QTest::newRow("versão desconhecida, sem zero à esquerda")
        << le32(0x07564430) + QByteArray(60, '\0') << QStringList{}
        << QStringList{"appinfo.vdf: versão desconhecida 0x7564430"};

    const QByteArray real29 = appinfoVdf(v29, tresApps());
    const qsizetype tabela = offsetDaTabela(real29);
    // Replaces the table's 32-bit count with n and appends n minus the real count zero bytes, each
    // an empty string, so the table stays well-formed with exactly n strings and only the count
    // limit is tested.
    const auto comContagem = [&](std::uint32_t n) {
        QByteArray f = real29;
        const std::uint32_t reais = qFromLittleEndian<std::uint32_t>(f.constData() + tabela);
        f.replace(tabela, 4, le32(n));
        return f + QByteArray(static_cast<qsizetype>(n - reais), '\0');
    };
    // 0x400000 strings are accepted and the names still read; one more is refused as an invalid
    // table.
    QTest::newRow("tabela com 4.194.304 strings") << comContagem(0x400000) << tres << QStringList{};
    QTest::newRow("tabela com 4.194.305 strings")
        << comContagem(0x400001) << QStringList{}
        << QStringList{"appinfo.vdf: tabela de strings inválida"};
    // In v29 the table ends the file, so dropping the last byte leaves its last string without a
    // terminator.
    QTest::newRow("última string da tabela sem zero")
        << semFim(real29, 1) << QStringList{}
        << QStringList{"appinfo.vdf: tabela de strings inválida"};
    // A negative table offset must be refused before any read, not used as a position.
    QByteArray negativa = real29;
    negativa.replace(8, 8, le64(-1));
    QTest::newRow("offset da tabela negativo")
        << negativa << QStringList{} << QStringList{"appinfo.vdf: tabela de strings inválida"};
    QByteArray alem = real29;
    // An offset three bytes before the end leaves no room for the 4-byte count.
    alem.replace(8, 8, le64(real29.size() - 3));
    QTest::newRow("contagem da tabela passa do fim")
        << alem << QStringList{} << QStringList{"appinfo.vdf: tabela de strings inválida"};

    QList<Entrada> grande = tresApps();
    // A size running past the end stops the walk at app 30 but keeps the names already read, plus
    // one message.
    grande[2].tamanho = 100000;
    QTest::newRow("tamanho além do fim para o passeio e guarda os anteriores")
        << appinfoVdf(v29, grande) << QStringList{"10=Half-Life", "20=Ação"}
        << QStringList{"appinfo.vdf: entrada 30 com tamanho inconsistente"};
    QTest::newRow("arquivo cortado no meio da última entrada")
        << semFim(appinfoVdf(v28, tresApps()), 40) << QStringList{"10=Half-Life", "20=Ação"}
        << QStringList{"appinfo.vdf: entrada 30 com tamanho inconsistente"};
    QTest::newRow("KeyValues começariam no fim do arquivo")
        << semFim(appinfoVdf(v27, {{10, appComNome(10, "A"), {}}, {20, Kv{}, {}}}), 4)
        << QStringList{"10=A"} << QStringList{"appinfo.vdf: entrada 20 com tamanho inconsistente"};

    // An empty string name yields neither a name nor a message.
    QTest::newRow("nome vazio não é nome")
        << appinfoVdf(v29, {{10, appComNome(10, ""), {}}}) << QStringList{} << QStringList{};
    // With no appinfo block, common is looked up at the entry's top level.
    QTest::newRow("common no topo, sem appinfo")
        << appinfoVdf(
               v29, {{10,
                      Kv().i32("appid", 10).abrir("common").texto("name", "Topo").fechar().fechar(),
                      {}}})
        << QStringList{"10=Topo"} << QStringList{};
    // An appinfo key that is text rather than a block is ignored and the top-level common is used.
    QTest::newRow("appinfo que não é bloco: o topo vale")
        << appinfoVdf(
               v28,
               {{10,
                 Kv().texto("appinfo", "x").abrir("common").texto("name", "Topo").fechar().fechar(),
                 {}}})
        << QStringList{"10=Topo"} << QStringList{};
    // An appinfo block wins even without common inside it, so the top-level common is never
    // consulted.
    QTest::newRow("appinfo bloco sem common esconde o common do topo")
        << appinfoVdf(v29, {{10,
                             Kv().abrir("common")
                                 .texto("name", "Topo")
                                 .fechar()
                                 .abrir("appinfo")
                                 .i32("appid", 10)
                                 .fechar()
                                 .fechar(),
                             {}}})
        << QStringList{} << QStringList{};
    // Key matching is case-sensitive: "Common" and "Name" are not found.
    QTest::newRow("chaves sem igualdade de caixa não valem")
        << appinfoVdf(v27, {{10, Kv().abrir("Common").texto("Name", "X").fechar().fechar(), {}}})
        << QStringList{} << QStringList{};
    // Only a text value counts as a name; an i32 name is skipped without a message.
    QTest::newRow("name numérico não é nome")
        << appinfoVdf(v29, {{10, Kv().abrir("common").i32("name", 7).fechar().fechar(), {}}})
        << QStringList{} << QStringList{};
    // Among repeated keys the last text name wins; the integer in between is ignored.
    QTest::newRow("o último name vale") << appinfoVdf(v29, {{10,
                                                             Kv().abrir("common")
                                                                 .texto("name", "A")
                                                                 .i32("name", 1)
                                                                 .texto("name", "B")
                                                                 .fechar()
                                                                 .fechar(),
                                                             {}}})
                                        << QStringList{"10=B"} << QStringList{};
    // Types 4 and 6 carry 4 bytes and type 10 carries 8; all are skipped so the later common is
    // still reached.
    QTest::newRow("tipos 4, 6 e 10 são números") << appinfoVdf(v28, {{10,
                                                                      Kv().campo(4, "a", le32(1))
                                                                          .campo(6, "b", le32(2))
                                                                          .campo(10, "c", le64(3))
                                                                          .abrir("common")
                                                                          .texto("name", "N")
                                                                          .fechar()
                                                                          .fechar(),
                                                                      {}}})
                                                 << QStringList{"10=N"} << QStringList{};
    // Each invalid UTF-8 byte becomes U+FFFD instead of failing the entry.
    QTest::newRow("UTF-8 inválido vira caractere de substituição")
        << appinfoVdf(v29, {{10, appComNome(10, "Caf\xe9 \xff"), {}}})
        << QStringList{"10=Caf\uFFFD \uFFFD"} << QStringList{};
    // A text value that runs up to the end of the file is taken as far as it goes, with no
    // message.
    QTest::newRow("texto que chega ao fim do arquivo termina ali")
        << semFim(
               appinfoVdf(
                   v27, {{10, Kv().abrir("common").cru(QByteArray("\x01name\0Sem fim", 14)), {}}}),
               4)
        << QStringList{"10=Sem fim"} << QStringList{};
    // A repeated app id keeps the slot of its first appearance but takes the later entry's name.
    QTest::newRow("app id repetido fica no primeiro lugar com o nome posterior")
        << appinfoVdf(v29, {{10, appComNome(10, "A"), {}},
                            {20, appComNome(20, "B"), {}},
                            {10, appComNome(10, "C"), {}}})
        << QStringList{"10=C", "20=B"} << QStringList{};
    // App id 0 ends the walk; entries after it are ignored without a message.
    QTest::newRow("app id 0 encerra o passeio") << appinfoVdf(v28, {{10, appComNome(10, "A"), {}},
                                                                    {0, appComNome(0, "Z"), {}},
                                                                    {30, appComNome(30, "C"), {}}})
                                                << QStringList{"10=A"} << QStringList{};

    QTest::newRow("32 níveis abaixo do topo")
        << appinfoVdf(v29, {{10, aninhado(32), {}}}) << QStringList{"10=Fundo"} << QStringList{};
    // Too deep nesting drops only entry 10; the walk goes on and entry 20 is read.
    QTest::newRow("33 níveis")
        << appinfoVdf(v29, {{10, aninhado(33), {}}, {20, appComNome(20, "B"), {}}})
        << QStringList{"20=B"}
        << QStringList{"appinfo.vdf: appid 10: aninhamento profundo demais (offset "};
    // Type 5 drops the whole entry, including the name already read before it.
    QTest::newRow("tipo 5") << appinfoVdf(v28, {{10,
                                                 Kv().abrir("common")
                                                     .texto("name", "A")
                                                     .campo(5, "w", QByteArray("a\0\0\0", 4))
                                                     .fechar(),
                                                 {}}})
                            << QStringList{}
                            << QStringList{"appinfo.vdf: appid 10: tipo 0x5 (offset "};
    // An unsupported type skips that entry only; the next entry is still read.
    QTest::newRow("tipo 9") << appinfoVdf(v29, {{10, Kv().campo(9, "x"), {}},
                                                {20, appComNome(20, "B"), {}}})
                            << QStringList{"20=B"}
                            << QStringList{"appinfo.vdf: appid 10: tipo 0x9 (offset "};
    // In v29 key names are indices into the string table; 9999 is out of range and reported with
    // an offset.
    QTest::newRow("índice fora da tabela")
        << appinfoVdf(v29, {{10, Kv().cru("\x01" + le32(9999) + "x" + '\0'), {}}}) << QStringList{}
        << QStringList{"appinfo.vdf: appid 10: índice fora da tabela (offset "};
    // A type-2 field whose bytes are cut off by the chop fails with a read-past-end message,
    // keeping entry 10.
    QTest::newRow("número cortado pelo fim do arquivo")
        << semFim(appinfoVdf(v28, {{10, appComNome(10, "A"), {}},
                                   {20, Kv().abrir("common").campo(2, "n", "\x01\x02"), {}}}),
                  4)
        << QStringList{"10=A"}
        << QStringList{"appinfo.vdf: appid 20: leitura além do fim do arquivo (offset "};

    QList<Entrada> danificadas;
    QStringList intactas, cinco;
    // Each damaged entry (type 11 inside appinfo) is followed by a good one; all seven good names
    // survive but only the first five messages are kept.
    for (std::uint32_t i = 1; i <= 7; ++i) {
        danificadas.append({i, Kv().abrir("appinfo").campo(11, "x").fechar(), {}});
        danificadas.append({i * 100, appComNome(i * 100, "Ok"), {}});
        intactas << QString::number(i * 100) + "=Ok";
        if (i <= 5) cinco << QString("appinfo.vdf: appid %1: tipo 0xb (offset ").arg(i);
    }
    QTest::newRow("sete entradas danificadas dão cinco linhas")
        << appinfoVdf(v29, danificadas) << intactas << cinco;
}

// Writes the row's bytes to a temporary file and reads them through readAppInfo, then checks
// names, message count and each message.
void TstAppInfo::leitura() {
    QFETCH(QByteArray, arquivo);
    QFETCH(QStringList, esperados);
    QFETCH(QStringList, mensagens);
    QTemporaryDir d;
    const AppInfo info = readAppInfo(gravar(d, arquivo));
    QCOMPARE(nomes(info), esperados);
    QCOMPARE(info.messages().size(), mensagens.size());
    for (qsizetype i = 0; i < mensagens.size(); ++i) {
        const QString& m = info.messages()[i];
        // Messages ending in "(offset " are matched by prefix and a closing parenthesis, since the
        // offset value depends on the built layout.
        if (mensagens[i].endsWith("(offset "))
            QVERIFY2(m.startsWith(mensagens[i]) && m.endsWith(')'), qPrintable(m));
        else
            QCOMPARE(m, mensagens[i]);
    }
    // The bytes in memory read the same as the file.
    QCOMPARE(nomes(parseAppInfo(arquivo)), esperados);
}

// A missing file is not an error: no names and no message.
void TstAppInfo::arquivoAusente() {
    QTemporaryDir d;
    const AppInfo info = readAppInfo(d.filePath("appcache/appinfo.vdf"));
    QVERIFY(info.names().empty());
    QVERIFY(info.messages().isEmpty());
}

// A directory in the file's place gives one message with the "ilegível" prefix; the OS-specific
// reason after it is not compared.
void TstAppInfo::pastaNoLugarDoArquivo() {
    QTemporaryDir d;
    const QString p = teste::pasta(d.path(), "appinfo.vdf");
    const AppInfo info = readAppInfo(p);
    QVERIFY(info.names().empty());
    QCOMPARE(info.messages().size(), 1);
    QVERIFY2(info.messages()[0].startsWith("appinfo.vdf ilegível: "),
             qPrintable(info.messages()[0]));
}

void TstAppInfo::leituraRecusada_data() {
    QTest::addColumn<Causa>("causa");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("acesso negado") << Causa::AcessoNegado << "appinfo.vdf ilegível: acesso negado";
    QTest::newRow("em uso") << Causa::EmUso << "appinfo.vdf ilegível: o arquivo está em uso";
}

// A read failure with the given cause is armed before reading and cleared right after, so it
// cannot leak into later tests; the whole result is then just the cause's message.
void TstAppInfo::leituraRecusada() {
    QFETCH(Causa, causa);
    QFETCH(QString, mensagem);
    QTemporaryDir d;
    const QString arquivo = gravar(d, appinfoVdf(v29, tresApps()));
    ensaio::falharAProxima(Operacao::Leitura, causa);
    const AppInfo info = readAppInfo(arquivo);
    ensaio::limparFalhas();
    QVERIFY(info.names().empty());
    QCOMPARE(info.messages(), QStringList{mensagem});
}

// Lookups take only canonical decimal text: a leading zero, a plus sign, the empty string and 10 +
// 2^32, which would wrap to 10, all miss. The key is the file's app id, as 4294967295 shows
// despite the appid of 1 inside its KeyValues.
void TstAppInfo::nomePorAppId() {
    const AppInfo info = parseAppInfo(
        appinfoVdf(v29, {{10, appComNome(10, "A"), {}}, {4294967295u, appComNome(1, "Max"), {}}}));
    QCOMPARE(info.name(u"10"), std::optional<QString>("A"));
    QCOMPARE(info.name(u"4294967295"), std::optional<QString>("Max"));
    QCOMPARE(info.name(u"010"), std::nullopt);
    QCOMPARE(info.name(u"+10"), std::nullopt);
    QCOMPARE(info.name(u"4294967306"), std::nullopt);  // 10 + 2^32
    QCOMPARE(info.name(u""), std::nullopt);
}

void TstAppInfo::tipoPorAppId() {
    // The type as written, under appinfo/common; an app with a type and no name still has it.
    for (const std::uint32_t versao : {v27, v28, v29}) {
        // Type comes only from appinfo/common/type and only as text: 20's extended type and 40's
        // i32 are ignored. appComNome also writes a "Game" type, as 10 shows. Each version is
        // checked.
        const AppInfo info = parseAppInfo(appinfoVdf(
            versao,
            {{10, appComNome(10, "Jogo"), {}},
             {20,
              Kv().abrir("appinfo")
                  .abrir("common")
                  .texto("type", "Tool")
                  .fechar()
                  .abrir("extended")
                  .texto("type", "game")
                  .fechar()
                  .fechar()
                  .fechar(),
              {}},
             {30,
              Kv().abrir("appinfo")
                  .abrir("common")
                  .texto("name", "Sem tipo")
                  .fechar()
                  .fechar()
                  .fechar(),
              {}},
             {40,
              Kv().abrir("appinfo").abrir("common").i32("type", 1).fechar().fechar().fechar(),
              {}}}));
        QCOMPARE(info.type(u"10"), std::optional<QString>("Game"));
        QCOMPARE(info.messages(), QStringList());
        QCOMPARE(info.type(u"20"), std::optional<QString>("Tool"));
        QCOMPARE(info.name(u"20"), std::nullopt);
        QCOMPARE(info.type(u"30"), std::nullopt);
        QCOMPARE(info.name(u"30"), std::optional<QString>("Sem tipo"));
        QCOMPARE(info.type(u"40"), std::nullopt);
        QCOMPARE(info.type(u"50"), std::nullopt);
    }
}

namespace {
// The executable is found through the LUMORA_BIN environment variable, so the test fails rather
// than silently passing when it is unset or unbuilt.
QString inspect() {
    return qEnvironmentVariable("LUMORA_BIN") + "/lumora-inspect";
}
}  // namespace

// The JSON keeps first-appearance order with the later name for id 20, escapes the quotes in A
// "x", and lists 30's type message; the output as a whole must parse as an object.
void TstAppInfo::inspectEmOrdemDoArquivo() {
    if (!QFile::exists(inspect()))
        QFAIL("lumora-inspect is missing: the build must make it before this test");
    QTemporaryDir d;
    QList<Entrada> e = {{20, appComNome(20, "B"), {}},
                        {10, appComNome(10, "A \"x\""), {}},
                        {20, appComNome(20, "B2"), {}},
                        {30, Kv().campo(9, "x"), {}}};
    const QString arquivo = gravar(d, appinfoVdf(v28, e));
    QProcess p;
    p.start(inspect(), {"appinfo", arquivo});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray saida = p.readAllStandardOutput();
    QVERIFY2(
        saida.startsWith("{\"names\": {\"20\": \"B2\", \"10\": \"A \\\"x\\\"\"}, \"messages\": "
                         "[\"appinfo.vdf: appid 30: tipo 0x9 (offset "),
        saida.constData());
    QVERIFY(QJsonDocument::fromJson(saida).isObject());
}

// Runs lumora-inspect as uid and gid 65534 through setpriv after removing every permission from
// the file. The directory is opened to others so the denial comes from the file itself, and the
// tool must still exit 0 with the exact access-denied JSON. Without root or setpriv the test is
// skipped.
void TstAppInfo::inspectSemPermissao() {
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (!QFile::exists(inspect()))
        QFAIL("lumora-inspect is missing: the build must make it before this test");
    if (setpriv.isEmpty() || geteuid() != 0) QSKIP("needs root and setpriv");
    QTemporaryDir d;
    QFile::setPermissions(d.path(),
                          QFile::permissions(d.path()) | QFile::ExeOther | QFile::ReadOther);
    const QString arquivo = teste::arquivo(d.path(), "appinfo.vdf", appinfoVdf(v29, tresApps()));
    QVERIFY(QFile::setPermissions(arquivo, QFileDevice::Permissions{}));
    QProcess p;
    p.start(setpriv,
            {"--reuid=65534", "--regid=65534", "--clear-groups", inspect(), "appinfo", arquivo});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(
        p.readAllStandardOutput(),
        QByteArray("{\"names\": {}, \"messages\": [\"appinfo.vdf ilegível: acesso negado\"]}\n"));
}

// The test runs without a GUI application; the moc include is needed because Q_OBJECT is declared
// in this .cpp.
QTEST_GUILESS_MAIN(TstAppInfo)
#include "tst_appinfo.moc"
