/*
 * Tests detail::discoverSteam, which takes an optional folder chosen by the user and a
 * detail::LugaresDaSteam and returns a SteamInstall holding roots, libraries, accounts and notes.
 * The LugaresDaSteam bundles the candidate roots, the mount points for a disk search, the search
 * itself and a hook for file checks. Each test builds a Steam tree inside a QTemporaryDir and
 * fills a Lugares with candidates and points. It then checks how duplicate roots and libraries are
 * merged, how libraries are read from VDF files, how accounts are ordered, and the notes written
 * for each failure. Lugares counts the disk searches it runs. The last test drives raizesWindows
 * through a registry file named by an environment variable, and the public discoverSteam().
 */
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include "apoio/arvore.h"
#include "core/base/arquivo.h"
#include "core/steam/discovery.h"
#include "core/steam/windows_roots.h"

using namespace lumora;
using teste::arquivo;
using teste::pasta;

namespace {

// What the file layer answers for a path it cannot check.
Consulta falhaEm(const QString& caminho, std::error_code ec) {
    // Builds the answer the file layer gives for a path it cannot check. Tests put it into
    // lugares.consultar to produce errors a temporary folder cannot give, such as EACCES,
    // ENOMEDIUM and ENODEV.
    Consulta r;
    r.caminho = caminho;
    r.erro = erroDoSistema(ec);
    return r;
}

// antes is earlier than depois, so an account whose config was changed at depois sorts ahead of
// one changed at antes.
const QDateTime antes = QDateTime(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC);
const QDateTime depois = QDateTime(QDate(2025, 6, 1), QTime(10, 0), Qt::UTC);

// A Steam root: steamapps, an optional libraryfolders.vdf and account folders.
QString raizSteam(const QString& base, const QString& nome, const QByteArray& libraryfolders = {}) {
    const QString r = pasta(base, nome);
    pasta(r, QStringLiteral("steamapps"));
    if (!libraryfolders.isNull())
        arquivo(r, QStringLiteral("steamapps/libraryfolders.vdf"), libraryfolders);
    return r;
}

// Writes userdata/<id>/config/localconfig.vdf and sets its modification time. Returns the config
// folder, which tests compare with configDir.
QString conta(const QString& raiz, const QString& id, const QDateTime& quando) {
    const QString lc = arquivo(raiz, "userdata/" + id + "/config/localconfig.vdf", "\"x\" {}");
    teste::mudarHora(lc, quando);
    return QDir(raiz).filePath("userdata/" + id + "/config");
}

// VDF strings escape backslashes, so C:\Steam must be written as C:\\Steam. Forward-slash paths
// pass through unchanged.
QByteArray vdfDeCaminho(const QString& s) {
    QString e = s;
    e.replace(u'\\', QStringLiteral("\\\\"));
    return e.toUtf8();
}

// candidatas and pontos are what the first two callables return. buscas counts calls to the third,
// which runs the real procurarSteamApps on the given points.
struct Lugares {
    QStringList candidatas;
    QStringList pontos;
    int buscas = 0;

    // The lambdas capture this, so the Lugares must outlive the returned value. Later edits to
    // candidatas or pontos are seen by it, which pastaDoUsuario relies on when it reuses one
    // Lugares.
    detail::LugaresDaSteam operator()() {
        return {[this](QStringList&) { return candidatas; }, [this] { return pontos; },
                [this](const QStringList& p) {
                    ++buscas;
                    return procurarSteamApps(p);
                }};
    }
};

// Notes word OS errors in the program's own Portuguese.
QString mensagem(std::errc e) {
    // Expected notes are built with the same wording descreverErro produces.
    return descreverErro(std::make_error_code(e));
}

// Ids in the order discoverSteam ranks the accounts.
QStringList ids(const SteamInstall& s) {
    QStringList l;
    for (const auto& a : s.accounts) l << a.id;
    return l;
}

}  // namespace

class TstDiscovery : public QObject {
    Q_OBJECT
private slots:
    void mesmaRaizPorLinkOuCaixa();
    void bibliotecaQueTambemERaiz();
    void listaDeBibliotecas();
    void libraryfoldersDanificado_data();
    void libraryfoldersDanificado();
    void bibliotecaInutilizavelNaoDerrubaAsOutras_data();
    void bibliotecaInutilizavelNaoDerrubaAsOutras();
    void libraryfoldersQueNaoAbre();
    void libraryfoldersSemBloco();
    void mesmaBibliotecaPorLink();
    void candidataEmDiscoQueNaoEstaPronto();
    void contas();
    void bibliotecasDaPastaConfig();
    void contaDoUltimoLogin_data();
    void contaDoUltimoLogin();
    void mesmaContaEmDuasRaizes();
    void userdataComErro();
    void semNadaContaLocais_data();
    void semNadaContaLocais();
    void buscaNoDiscoQuandoNenhumaCandidata();
    void pastaDoUsuario();
    void erroAoChecarCandidataViraNota();
    void candidatasDoRegistroDeVerdade();
};

void TstDiscovery::mesmaRaizPorLinkOuCaixa() {
    QTemporaryDir d;
    const QString r = raizSteam(d.path(), QStringLiteral("Steam"));
    QVERIFY(teste::link(r, d.path() + QStringLiteral("/juncao")));
    Lugares l;
    // The root four ways: direct, through a link, with a trailing slash, plus a missing folder.
    // This yields one root, the first spelling, and the missing candidate is skipped without a
    // note.
    l.candidatas = {r, d.path() + QStringLiteral("/juncao"), r + QStringLiteral("/"),
                    d.path() + QStringLiteral("/nada")};
    const SteamInstall s = detail::discoverSteam(std::nullopt, l());
    QCOMPARE(s.roots, QStringList{r});
    QCOMPARE(s.libraries, QStringList{r});
    QVERIFY(s.notes.isEmpty());
    // A candidate being a root makes the disk search unneeded.
    QCOMPARE(l.buscas, 0);
}

// lib is both listed in r's libraryfolders.vdf and a root of its own. It appears once in roots and
// once in libraries, after r.
void TstDiscovery::bibliotecaQueTambemERaiz() {
    QTemporaryDir d;
    const QString lib = raizSteam(d.path(), QStringLiteral("D/SteamLibrary"));
    const QString r = d.path() + QStringLiteral("/Steam");
    raizSteam(d.path(), QStringLiteral("Steam"),
              "\"libraryfolders\" { \"0\" { \"path\" \"" + vdfDeCaminho(r) +
                  "\" } \"1\" { \"path\" \"" + vdfDeCaminho(lib) + "\" } }");
    conta(r, QStringLiteral("11"), antes);
    Lugares l;
    l.candidatas = {r, lib};
    const SteamInstall s = detail::discoverSteam(std::nullopt, l());
    QCOMPARE(s.roots, (QStringList{r, lib}));
    QCOMPARE(s.libraries, (QStringList{r, lib}));
    // Accounts come from r's userdata; lib has none.
    QCOMPARE(ids(s), QStringList{"11"});
    QVERIFY(s.notes.isEmpty());
}

// Expected result r, a, b. Under "1", "2" and "5", string values count. "contentstatsid" is
// dropped. A block gives its path under any key, matched as "PATH" here. "3" has no path. "4" is r
// with a slash and "5" is a via "..", so both fold into earlier entries. Only the missing "2"
// leaves a note.
void TstDiscovery::listaDeBibliotecas() {
    QTemporaryDir d;
    const QString a = pasta(d.path(), QStringLiteral("A"));
    const QString b = pasta(d.path(), QStringLiteral("B"));
    const QString c = pasta(d.path(), QStringLiteral("C"));
    const QString ausente = d.path() + QStringLiteral("/E/SteamLibrary");
    const QString r = d.path() + QStringLiteral("/Steam");
    raizSteam(d.path(), QStringLiteral("Steam"),
              "// old and new forms mixed\n"
              "\"LibraryFolders\" {\n"
              "  \"contentstatsid\" \"" +
                  vdfDeCaminho(c) +
                  "\"\n"  // not a number: ignored
                  "  \"1\" \"" +
                  vdfDeCaminho(a) +
                  "\"\n"
                  "  \"2\" \"" +
                  vdfDeCaminho(ausente) +
                  "\"\n"
                  "  \"qualquer\" { \"PATH\" \"" +
                  vdfDeCaminho(b) +
                  "\" }\n"
                  "  \"3\" { \"label\" \"sem path\" }\n"
                  "  \"4\" { \"path\" \"" +
                  vdfDeCaminho(r + "/") +
                  "\" }\n"
                  "  \"5\" \"" +
                  vdfDeCaminho(a + "/../A") +
                  "\"\n"
                  "}\n");
    Lugares l;
    l.candidatas = {r};
    const SteamInstall s = detail::discoverSteam(std::nullopt, l());
    QCOMPARE(s.libraries, (QStringList{r, a, b}));
    QCOMPARE(s.notes, QStringList{QStringLiteral("biblioteca ausente: ") + ausente});
}

// A file that fails to parse gives a note made of its path and the parser's text. That text
// carries the VDF exception prefix or the UTF-8 byte position.
void TstDiscovery::libraryfoldersDanificado_data() {
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<QString>("falha");
    QTest::newRow("vdf") << QByteArray("\"libraryfolders\" { \"0\" { \"path\" } }")
                         << "VdfException: token vazio (offset 32)";
    QTest::newRow("aspas") << QByteArray("\"libraryfolders\" { \"0\" { \"path")
                           << "VdfException: aspas não fechadas (offset 30)";
    QTest::newRow("utf-8 invalido") << QByteArray("\"libraryfolders\" { \"1\" \"D:\\\\\xff\" }")
                                    << QStringLiteral("texto não é UTF-8 válido (byte 28)");
    QTest::newRow("utf-8 cortado")
        << QByteArray("\"a\" \"\xc3") << QStringLiteral("texto não é UTF-8 válido (byte 5)");
}

void TstDiscovery::libraryfoldersDanificado() {
    QFETCH(QByteArray, conteudo);
    QFETCH(QString, falha);
    QTemporaryDir d;
    const QString r = raizSteam(d.path(), QStringLiteral("Steam"), conteudo);
    conta(r, QStringLiteral("7"), antes);
    Lugares l;
    l.candidatas = {r};
    const SteamInstall s = detail::discoverSteam(std::nullopt, l());
    // Roots, the root as a library, and the accounts are still found despite the bad file.
    QCOMPARE(s.roots, QStringList{r});
    QCOMPARE(s.libraries, QStringList{r});
    QCOMPARE(ids(s), QStringList{"7"});
    QCOMPARE(s.notes, QStringList{r + QStringLiteral("/steamapps/libraryfolders.vdf: ") + falha});
}

// tipo picks how ruim fails; erro is 0 when the failure is real. ausente marks the errors reported
// as a missing library rather than as "path: message".
void TstDiscovery::bibliotecaInutilizavelNaoDerrubaAsOutras_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("erro");  // errno given by the test's check; 0: a real failure
    QTest::addColumn<bool>("ausente");
    QTest::newRow("laco") << "laco" << 0 << false;
    QTest::newRow("nome longo demais") << "longo" << 0 << false;
    QTest::newRow("acesso negado") << "falha" << EACCES << false;
    QTest::newRow("leitor de cartao vazio") << "falha" << ENOMEDIUM << true;
    QTest::newRow("dispositivo sumiu") << "falha" << ENODEV << true;
}

void TstDiscovery::bibliotecaInutilizavelNaoDerrubaAsOutras() {
    QFETCH(QString, tipo);
    QFETCH(int, erro);
    QFETCH(bool, ausente);
    QTemporaryDir d;
    const QString a = pasta(d.path(), QStringLiteral("A"));
    const QString b = pasta(d.path(), QStringLiteral("B"));
    QString ruim = d.path() + QStringLiteral("/ruim");
    // The error a self-pointing link gives, used when tipo is "laco".
    std::errc esperado = std::errc::too_many_symbolic_link_levels;
    if (tipo == "laco") {
        QVERIFY(teste::link(ruim, ruim));  // a junction that points at itself
    } else if (tipo == "longo") {
        // A 300-character name is longer than a file name may be, so checking it fails with
        // filename_too_long.
        ruim = d.path() + u'/' + QString(300, u'x');
        esperado = std::errc::filename_too_long;
    } else {
        // The folder exists; its failure comes only from the consultar hook below.
        pasta(d.path(), QStringLiteral("ruim"));
        esperado = static_cast<std::errc>(erro);
    }
    // Old-form VDF with unquoted keys, listing ruim between a and b.
    const QString r = raizSteam(d.path(), QStringLiteral("Steam"),
                                "libraryfolders { 1 \"" + vdfDeCaminho(a) + "\" 2 \"" +
                                    vdfDeCaminho(ruim) + "\" 3 \"" + vdfDeCaminho(b) + "\" }");
    Lugares l;
    l.candidatas = {r};
    detail::LugaresDaSteam lugares = l();
    // The hook is set only for injected errors; "laco" and "longo" fail on real file checks.
    if (erro != 0) {
        lugares.consultar = [&](const QString& c) {
            // Only ruim fails; every other path gets the real check.
            if (c == ruim) return falhaEm(c, std::make_error_code(esperado));
            return lumora::consultar(c);
        };
    }
    const SteamInstall s = detail::discoverSteam(std::nullopt, lugares);
    // The unusable library is dropped, and the libraries before and after it are kept in order.
    QCOMPARE(s.libraries, (QStringList{r, a, b}));
    QCOMPARE(s.notes, QStringList{ausente ? QStringLiteral("biblioteca ausente: ") + ruim
                                          : ruim + QStringLiteral(": ") + mensagem(esperado)});
}

// A libraryfolders.vdf that is a link to itself cannot be opened. It leaves only r as a library
// and a note with the loop message.
void TstDiscovery::libraryfoldersQueNaoAbre() {
    QTemporaryDir d;
    const QString r = raizSteam(d.path(), QStringLiteral("Steam"));
    const QString vdf = r + QStringLiteral("/steamapps/libraryfolders.vdf");
    QVERIFY(teste::link(vdf, vdf));
    Lugares l;
    l.candidatas = {r};
    const SteamInstall s = detail::discoverSteam(std::nullopt, l());
    QCOMPARE(s.libraries, QStringList{r});
    QCOMPARE(s.notes, QStringList{vdf + ": " + mensagem(std::errc::too_many_symbolic_link_levels)});
}

// A file with no libraryfolders block adds no library and gives no note.
void TstDiscovery::libraryfoldersSemBloco() {
    QTemporaryDir d;
    const QString a = pasta(d.path(), QStringLiteral("A"));
    const QString r = raizSteam(d.path(), QStringLiteral("Steam"),
                                "\"outra\" { \"1\" \"" + vdfDeCaminho(a) + "\" }");
    Lugares l;
    l.candidatas = {r};
    const SteamInstall s = detail::discoverSteam(std::nullopt, l());
    QCOMPARE(s.libraries, QStringList{r});
    QVERIFY(s.notes.isEmpty());
}

// The link is listed before its target. The first spelling, atalho, is kept and a is dropped as
// the same folder. Listing r adds nothing.
void TstDiscovery::mesmaBibliotecaPorLink() {
    QTemporaryDir d;
    const QString a = pasta(d.path(), QStringLiteral("A"));
    const QString atalho = d.path() + QStringLiteral("/atalho");
    QVERIFY(teste::link(a, atalho));
    const QString r = d.path() + QStringLiteral("/Steam");
    raizSteam(d.path(), QStringLiteral("Steam"),
              "libraryfolders { 1 \"" + vdfDeCaminho(atalho) + "\" 2 \"" + vdfDeCaminho(a) +
                  "\" 3 \"" + vdfDeCaminho(r) + "\" }");
    Lugares l;
    l.candidatas = {r};
    const SteamInstall s = detail::discoverSteam(std::nullopt, l());
    QCOMPARE(s.libraries, (QStringList{r, atalho}));
    QVERIFY(s.notes.isEmpty());
}

void TstDiscovery::candidataEmDiscoQueNaoEstaPronto() {
    QTemporaryDir d;
    const QString r = raizSteam(d.path(), QStringLiteral("Steam"));
    const QString cartao = d.path() + QStringLiteral("/cartao");
    Lugares l;
    l.candidatas = {cartao, r};
    detail::LugaresDaSteam lugares = l();
    // Every path under cartao fails as a missing device. The candidate is then skipped with no
    // note and the next one becomes the root.
    lugares.consultar = [&](const QString& c) {
        if (c.startsWith(cartao))
            return falhaEm(c, std::make_error_code(std::errc::no_such_device));
        return lumora::consultar(c);
    };
    const SteamInstall s = detail::discoverSteam(std::nullopt, lugares);
    QCOMPARE(s.roots, QStringList{r});
    QVERIFY(s.notes.isEmpty());
}

// Only numeric, non-zero ids with a regular localconfig.vdf count. 0, abc, 12a, a missing file
// (555), a folder in its place (666) and a plain file (777) are all skipped without notes.
void TstDiscovery::contas() {
    QTemporaryDir d;
    const QString r = raizSteam(d.path(), QStringLiteral("Steam"));
    conta(r, QStringLiteral("0"), depois);
    conta(r, QStringLiteral("abc"), depois);
    conta(r, QStringLiteral("12a"), depois);
    pasta(r, QStringLiteral("userdata/555/config"));                      // no localconfig.vdf
    arquivo(r, QStringLiteral("userdata/666/config/localconfig.vdf/x"));  // a folder, not a file
    arquivo(r, QStringLiteral("userdata/777"));                           // a file
    const QString velha = conta(r, QStringLiteral("100"), antes);
    const QString nova = conta(r, QStringLiteral("200"), depois);
    Lugares l;
    l.candidatas = {r};
    const SteamInstall s = detail::discoverSteam(std::nullopt, l());
    // Newest config first; account() returns the first account.
    QCOMPARE(ids(s), (QStringList{"200", "100"}));
    QCOMPARE(s.account()->id, QStringLiteral("200"));
    QCOMPARE(s.accounts[0].configDir, nova);
    QCOMPARE(s.accounts[0].configModified, depois);
    QCOMPARE(s.accounts[1].configDir, velha);
    QCOMPARE(s.accounts[1].configModified, antes);
    QVERIFY(s.notes.isEmpty());
}

void TstDiscovery::bibliotecasDaPastaConfig() {
    // Libraries listed only in config/libraryfolders.vdf, or (older clients) as
    // BaseInstallFolder_N in config/config.vdf, join those of steamapps/libraryfolders.vdf;
    // a folder named in two places, in any case or separator, is taken once.
    QTemporaryDir d;
    const QString a = pasta(d.path(), QStringLiteral("A"));
    const QString b = pasta(d.path(), QStringLiteral("B"));
    const QString c = pasta(d.path(), QStringLiteral("C"));
    const QString r =
        raizSteam(d.path(), QStringLiteral("Steam"),
                  "\"libraryfolders\" { \"0\" { \"path\" \"" + vdfDeCaminho(a) + "\" } }");
    // The leading UTF-8 byte order mark is accepted. a with a slash matches the library already
    // listed.
    arquivo(r, QStringLiteral("config/libraryfolders.vdf"),
            "\xef\xbb\xbf\"libraryfolders\" { \"0\" { \"path\" \"" + vdfDeCaminho(a + "/") +
                "\" } \"1\" { \"path\" \"" + vdfDeCaminho(b) + "\" } }");
    // SentryFile is not a library; BaseInstallFolder_2 repeats b.
    arquivo(r, QStringLiteral("config/config.vdf"),
            "\"InstallConfigStore\" { \"Software\" { \"Valve\" { \"Steam\" { "
            "\"BaseInstallFolder_1\" \"" +
                vdfDeCaminho(c) + "\" \"BaseInstallFolder_2\" \"" + vdfDeCaminho(b) +
                "\" \"SentryFile\" \"" + vdfDeCaminho(d.path()) + "\" } } } }");
    Lugares l;
    l.candidatas = {r};
    const SteamInstall s = detail::discoverSteam(std::nullopt, l());
    // Order r, a, b, c: first the root, then steamapps/libraryfolders.vdf, then
    // config/libraryfolders.vdf, then config.vdf.
    QCOMPARE(s.libraries, (QStringList{r, a, b, c}));
    QCOMPARE(s.notes, QStringList());
}

void TstDiscovery::contaDoUltimoLogin_data() {
    QTest::addColumn<QByteArray>("loginusers");
    QTest::addColumn<QStringList>("ordem");
    // 76561197960265828 = 0x0110000100000064: account 100 in the low 32 bits.
    QTest::newRow("MostRecent passa na frente da configuracao mais nova")
        << QByteArray(
               "\"users\" { \"76561197960265928\" { \"AccountName\" \"b\" \"MostRecent\" "
               "\"0\" } \"76561197960265828\" { \"AccountName\" \"a\" "
               "\"MostRecent\" \"1\" } }")
        << QStringList{"100", "300", "200"};
    // MostRecent "0" changes nothing, so newest config first.
    QTest::newRow("sem MostRecent: a configuracao mais nova")
        << QByteArray("\"users\" { \"76561197960265828\" { \"MostRecent\" \"0\" } }")
        << QStringList{"300", "200", "100"};
    // A MostRecent user with no userdata folder here is ignored.
    QTest::newRow("MostRecent de conta sem pasta neste PC")
        << QByteArray("\"users\" { \"76561197960266728\" { \"MostRecent\" \"1\" } }")
        << QStringList{"300", "200", "100"};
    // A null array writes no loginusers.vdf at all.
    QTest::newRow("sem loginusers") << QByteArray() << QStringList{"300", "200", "100"};
}

void TstDiscovery::contaDoUltimoLogin() {
    QFETCH(QByteArray, loginusers);
    QFETCH(QStringList, ordem);
    QTemporaryDir d;
    const QString r = raizSteam(d.path(), QStringLiteral("Steam"));
    // Modification times rise from 100 to 200 to 300.
    conta(r, QStringLiteral("100"), antes);
    conta(r, QStringLiteral("200"), antes.addDays(10));
    conta(r, QStringLiteral("300"), depois);
    if (!loginusers.isNull()) arquivo(r, QStringLiteral("config/loginusers.vdf"), loginusers);
    Lugares l;
    l.candidatas = {r};
    const SteamInstall s = detail::discoverSteam(std::nullopt, l());
    QCOMPARE(ids(s), ordem);
    QCOMPARE(s.account()->id, ordem[0]);
    QCOMPARE(s.notes, QStringList());
}

// The same id in two roots is kept once. The kept copy is r1's, its folder and time antes, though
// r2's copy is newer. So 43, one day after antes, sorts ahead of 42.
void TstDiscovery::mesmaContaEmDuasRaizes() {
    QTemporaryDir d;
    const QString r1 = raizSteam(d.path(), QStringLiteral("S1"));
    const QString r2 = raizSteam(d.path(), QStringLiteral("S2"));
    const QString primeira = conta(r1, QStringLiteral("42"), antes);
    conta(r2, QStringLiteral("42"), depois);
    conta(r2, QStringLiteral("43"), antes.addDays(1));
    Lugares l;
    l.candidatas = {r1, r2};
    const SteamInstall s = detail::discoverSteam(std::nullopt, l());
    QCOMPARE(ids(s), (QStringList{"43", "42"}));
    QCOMPARE(s.accounts[1].configDir, primeira);
    QCOMPARE(s.accounts[1].configModified, antes);
}

void TstDiscovery::userdataComErro() {
    QTemporaryDir d;
    const QString r = raizSteam(d.path(), QStringLiteral("Steam"));
    const QString userdata = r + QStringLiteral("/userdata");
    // A userdata that links to itself still lets the root be found. It gives no accounts and a
    // note with the loop message.
    QVERIFY(teste::link(userdata, userdata));
    Lugares l;
    l.candidatas = {r};
    const SteamInstall s = detail::discoverSteam(std::nullopt, l());
    QCOMPARE(s.roots, QStringList{r});
    QVERIFY(s.accounts.empty());
    QCOMPARE(s.notes, QStringList{userdata + QStringLiteral(": ") +
                                  QStringLiteral("há links em laço no caminho")});
}

// The note counts the points searched, using "local" for one and "locais" otherwise.
void TstDiscovery::semNadaContaLocais_data() {
    QTest::addColumn<int>("discos");
    QTest::addColumn<QString>("nota");
    QTest::newRow("nenhum") << 0
                            << "procurei nos caminhos conhecidos e varri 0 locais de disco sem "
                               "achar uma pasta steamapps";
    QTest::newRow("um") << 1
                        << "procurei nos caminhos conhecidos e varri 1 local de disco sem achar "
                           "uma pasta steamapps";
    QTest::newRow("dois") << 2
                          << "procurei nos caminhos conhecidos e varri 2 locais de disco sem "
                             "achar uma pasta steamapps";
}

void TstDiscovery::semNadaContaLocais() {
    QFETCH(int, discos);
    QFETCH(QString, nota);
    QTemporaryDir d;
    Lugares l;
    // Neither candidate exists, one in Windows form, and each point is an empty folder.
    l.candidatas = {d.path() + QStringLiteral("/Steam"), QStringLiteral("Q:\\Steam")};
    for (int i = 0; i < discos; ++i) l.pontos << pasta(d.path(), QString::number(i));
    const SteamInstall s = detail::discoverSteam(std::nullopt, l());
    QVERIFY(!s.found());
    QVERIFY(s.libraries.isEmpty() && s.accounts.empty() && !s.account());
    QCOMPARE(s.notes, QStringList{nota});
    // With no root among the candidates, exactly one disk search runs.
    QCOMPARE(l.buscas, 1);
}

void TstDiscovery::buscaNoDiscoQuandoNenhumaCandidata() {
    QTemporaryDir d;
    const QString disco = pasta(d.path(), QStringLiteral("D"));
    const QString r = raizSteam(disco, QStringLiteral("Jogos/Steam"));
    conta(r, QStringLiteral("9"), antes);
    Lugares l;
    l.candidatas = {d.path() + QStringLiteral("/Steam")};
    l.pontos = {disco};
    // The search result becomes the root, and its accounts are read.
    const SteamInstall s = detail::discoverSteam(std::nullopt, l());
    QCOMPARE(l.buscas, 1);
    QCOMPARE(s.roots, QStringList{r});
    QCOMPARE(ids(s), QStringList{"9"});
}

void TstDiscovery::pastaDoUsuario() {
    QTemporaryDir d;
    const QString outra = raizSteam(d.path(), QStringLiteral("Outra"));
    const QString sem = pasta(d.path(), QStringLiteral("Jogos"));
    Lugares l;
    l.candidatas = {outra};
    l.pontos = {d.path()};
    // A folder chosen by the user that has no steamapps gives not-found and a note. Neither the
    // candidates, though outra is a valid root, nor the disk search are used.
    const SteamInstall s = detail::discoverSteam(sem, l());
    QVERIFY(!s.found());
    QCOMPARE(s.notes, QStringList{sem + QStringLiteral(" não tem steamapps dentro")});
    QCOMPARE(l.buscas, 0);

    // The same Lugares is reused; a chosen folder that is a root is taken as the only root.
    const QString r = raizSteam(d.path(), QStringLiteral("Minha"));
    const SteamInstall t = detail::discoverSteam(r, l());
    QCOMPARE(t.roots, QStringList{r});  // the candidates are not consulted
    QCOMPARE(l.buscas, 0);
}

void TstDiscovery::erroAoChecarCandidataViraNota() {
    // A looping candidate is told and skipped; the next candidate is still the root.
    QTemporaryDir d;
    const QString laco = d.path() + QStringLiteral("/laco");
    QVERIFY(teste::link(laco, laco));
    const QString r = raizSteam(d.path(), QStringLiteral("Steam"));
    Lugares l;
    l.candidatas = {laco, r};
    // The note names the candidate's steamapps path with the loop message.
    const QString nota =
        laco + QStringLiteral("/steamapps: ") + mensagem(std::errc::too_many_symbolic_link_levels);
    const SteamInstall s = detail::discoverSteam(std::nullopt, l());
    QCOMPARE(s.roots, QStringList{r});
    QCOMPARE(s.notes, QStringList{nota});
    // Choosing the looping folder directly gives the same note and no root.
    const SteamInstall t = detail::discoverSteam(laco, l());
    QVERIFY(!t.found());
    QCOMPARE(t.notes, QStringList{nota});
}

void TstDiscovery::candidatasDoRegistroDeVerdade() {
    // The registry (through the reg stand-in) and a Program Files folder name the same root,
    // one of them through a link: one root.
    QTemporaryDir d;
    const QString pf = pasta(d.path(), QStringLiteral("PF"));
    const QString r = raizSteam(pf, QStringLiteral("Steam"));
    QVERIFY(teste::link(pf, d.path() + QStringLiteral("/PF86")));
    arquivo(d.path(), QStringLiteral("registro"),
            "HKCU\\Software\\Valve\\Steam\tSteamPath\tREG_SZ\t" + r.toUtf8() + "\n");
    // LUMORA_REGISTRO points raizesWindows at the test's file of registry lines.
    qputenv("LUMORA_REGISTRO", d.filePath(QStringLiteral("registro")).toUtf8());
    QProcessEnvironment env;
    // The only variable set names PF86, a link to PF. So the Program Files candidate and the
    // registry path reach the same root.
    env.insert(QStringLiteral("ProgramFiles(x86)"), d.path() + QStringLiteral("/PF86"));
    // No points and an empty search, so roots can come only from raizesWindows.
    detail::LugaresDaSteam lugares{[&](QStringList& n) { return raizesWindows(env, {}, &n); },
                                   [] { return QStringList{}; },
                                   [](const QStringList&) { return std::vector<RaizAchada>{}; }};
    const SteamInstall s = detail::discoverSteam(std::nullopt, lugares);
    // The public entry point takes the same road with the process's own environment.
    const SteamInstall doSistema = discoverSteam();
    // Cleared before the checks, since a failed QCOMPARE returns from the slot and would leave it
    // set.
    qunsetenv("LUMORA_REGISTRO");
    QCOMPARE(s.roots, QStringList{r});
    QCOMPARE(doSistema.roots, QStringList{r});
}

QTEST_GUILESS_MAIN(TstDiscovery)
#include "tst_discovery.moc"
