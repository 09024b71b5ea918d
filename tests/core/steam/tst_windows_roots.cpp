/*
 * Tests the Windows side of finding Steam roots: path normalization, which drive types are probed,
 * parsing the text printed by the reg tool, reading values through it, and building the ordered
 * candidate list from registry, environment and drives. The reg tool located by
 * caminhoDaFerramenta keeps its registry in a text file, one tab-separated line per value, named
 * by LUMORA_REGISTRO. init points that variable at a fresh temporary directory for each test, and
 * semear writes the file's lines, so each test starts from an empty registry. Several tests run
 * the tool directly to check its output format, exit codes and refusals.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/ferramentas.h"
#include "core/base/sistema_win32.h"
#include "core/steam/caminho_win.h"
#include "core/steam/windows_roots.h"

using namespace lumora;

namespace {

struct Reg {
    // Exit code of the tool, followed by its raw standard output and standard error.
    int codigo;
    QByteArray saida;
    QByteArray erro;
};

Reg reg(const QStringList& args) {
    // Blocks until the tool exits or 30 seconds pass, then returns the code and both streams
    // without decoding.
    QProcess p;
    p.start(caminhoDaFerramenta(QStringLiteral("reg")), args);
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// The exact error line, CRLF included, compared byte for byte against the tool's standard error.
const QString naoAchou =
    QStringLiteral("ERROR: The system was unable to find the specified registry key or value.\r\n");

}  // namespace

class TstWindowsRoots : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void normalizar_data();
    void normalizar();
    void unidadeProcuravel_data();
    void unidadeProcuravel();
    void saidaDoReg_data();
    void saidaDoReg();
    void lerViaReg_data();
    void lerViaReg();
    void regQueNaoResponde_data();
    void regQueNaoResponde();
    void regSemRegistro();
    void regConsultaTudo();
    void regAddSemForcar();
    void regExport();
    void regAddRecusado();
    void candidatas_data();
    void candidatas();

private:
    // Created in init and destroyed in cleanup, so each test function gets its own directory and
    // registry.
    std::unique_ptr<QTemporaryDir> tmp_;
    // Path of the registry file, which does not exist until semear or an add writes it.
    QString registro_;
    void semear(const QString& linhas);
};

void TstWindowsRoots::init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    registro_ = tmp_->filePath(QStringLiteral("registro"));
    // Must be set before any reg call, because the tool runs as a child process and reads it from
    // the inherited environment.
    qputenv("LUMORA_REGISTRO", registro_.toUtf8());
}

void TstWindowsRoots::cleanup() {
    // Unset before the directory goes, so nothing after the test points at a deleted file.
    qunsetenv("LUMORA_REGISTRO");
    tmp_.reset();
}

void TstWindowsRoots::semear(const QString& linhas) {
    // Opening WriteOnly truncates the file. Each line is key, name, type and data separated by
    // tabs, or a bare key with no value.
    QFile f(registro_);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(linhas.toUtf8());
}

void TstWindowsRoots::normalizar_data() {
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("barras") << "c:/program files (x86)/steam"
                            << "c:\\program files (x86)\\steam";
    QTest::newRow("raiz do disco") << "C:\\"
                                   << "C:\\";
    QTest::newRow("raiz com barra") << "D:/"
                                    << "D:\\";
    QTest::newRow("repetidas e fim") << "C:\\\\a//b\\"
                                     << "C:\\a\\b";
    // "." is removed and ".." removes the previous component. Above a drive root it is dropped, as
    // the next row shows.
    QTest::newRow("ponto e dois pontos") << "C:\\a\\.\\b\\..\\c"
                                         << "C:\\a\\c";
    QTest::newRow("dois pontos acima da raiz") << "C:\\..\\a"
                                               << "C:\\a";
    // In a relative path, a ".." with nothing left to remove is kept: "..\a\..\..\b" loses a to
    // the first "..", then keeps the second.
    QTest::newRow("relativo mantem dois pontos") << "..\\a\\..\\..\\b"
                                                 << "..\\..\\b";
    // The server and share together act as the root of a UNC path.
    QTest::newRow("unc") << "\\\\srv\\share\\x\\..\\y"
                         << "\\\\srv\\share\\y";
    // An empty path normalizes to ".".
    QTest::newRow("vazio") << ""
                           << ".";
}

void TstWindowsRoots::normalizar() {
    QFETCH(QString, entrada);
    QFETCH(QString, esperado);
    QCOMPARE(win::normalizar(entrada), esperado);
}

// Network drives (which stall while disconnected) and unknown kinds are not probed.
void TstWindowsRoots::unidadeProcuravel_data() {
    // Each row's number is the drive-type code named by that row.
    QTest::addColumn<uint>("tipo");
    QTest::addColumn<bool>("procurar");
    QTest::newRow("desconhecida") << 0u << false;
    QTest::newRow("sem raiz") << 1u << false;
    QTest::newRow("removível") << 2u << true;
    QTest::newRow("fixa") << 3u << true;
    QTest::newRow("de rede") << 4u << false;
    QTest::newRow("óptica") << 5u << true;
    QTest::newRow("RAM") << 6u << true;
}

void TstWindowsRoots::unidadeProcuravel() {
    QFETCH(uint, tipo);
    QFETCH(bool, procurar);
    QCOMPARE(win::unidadeProcuravel(tipo), procurar);
}

void TstWindowsRoots::saidaDoReg_data() {
    QTest::addColumn<QString>("saida");
    QTest::addColumn<QString>("esperado");  // "" for absent
    // Mimics reg query output: a blank line, the key line, then indented name, type and data
    // separated by four spaces, all with CRLF endings.
    const QString chave = QStringLiteral("\r\nHKEY_CURRENT_USER\\Software\\Valve\\Steam\r\n");
    QTest::newRow("sz com espacos e crlf")
        << chave + "    SteamPath    REG_SZ    c:/program files (x86)/steam\r\n\r\n"
        << "c:\\program files (x86)\\steam";
    // LF-only line endings are read the same way.
    QTest::newRow("so lf") << "\nHKLM\\x\n    InstallPath    REG_SZ    D:\\Steam\n\n"
                           << "D:\\Steam";
    QTest::newRow("expand sz expande")
        << chave + "    SteamPath    REG_EXPAND_SZ    %LUMORA_ENSAIO_PF%\\Steam\r\n\r\n"
        << "D:\\Jogos\\Steam";
    QTest::newRow("expand sz sem a variavel fica como esta")
        << chave + "    SteamPath    REG_EXPAND_SZ    %LUMORA_NAO_HA%\\Steam\r\n\r\n"
        << "%LUMORA_NAO_HA%\\Steam";
    QTest::newRow("sz nao expande")
        << chave + "    SteamPath    REG_SZ    %LUMORA_ENSAIO_PF%\\Steam\r\n\r\n"
        << "%LUMORA_ENSAIO_PF%\\Steam";
    QTest::newRow("normaliza") << chave + "    SteamPath    REG_SZ    C:\\a\\..\\Steam\\\r\n"
                               << "C:\\Steam";
    QTest::newRow("espacos no fim") << chave + "    SteamPath    REG_SZ    C:\\Steam   \r\n"
                                    << "C:\\Steam";
    QTest::newRow("dword") << chave + "    SteamPath    REG_DWORD    0x1\r\n\r\n"
                           << "";
    QTest::newRow("sz vazio") << chave + "    SteamPath    REG_SZ    \r\n\r\n"
                              << "";
    QTest::newRow("multi sz") << chave + "    SteamPath    REG_MULTI_SZ    a\\0b\r\n"
                              << "";
    QTest::newRow("nada") << ""
                          << "";
}

void TstWindowsRoots::saidaDoReg() {
    QFETCH(QString, saida);
    QFETCH(QString, esperado);
    // The variable is set only around this call. Its forward slash shows that normalization runs
    // after expansion.
    qputenv("LUMORA_ENSAIO_PF", "D:/Jogos");
    QCOMPARE(valorDaSaidaDoReg(saida).value_or(QString()), esperado);
    qunsetenv("LUMORA_ENSAIO_PF");
}

void TstWindowsRoots::lerViaReg_data() {
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("esperado");  // "" for absent
    QTest::newRow("sz") << "HKCU\\Software\\Valve\\Steam"
                        << "SteamPath"
                        << "c:\\program files (x86)\\steam";
    QTest::newRow("chave e valor em outra caixa") << "hkey_current_user\\SOFTWARE\\valve\\steam"
                                                  << "steampath"
                                                  << "c:\\program files (x86)\\steam";
    QTest::newRow("expand sz") << "HKLM\\SOFTWARE\\Valve\\Steam"
                               << "InstallPath"
                               << "%ProgramFiles%\\Steam";
    QTest::newRow("dword") << "HKCU\\Software\\Valve\\Steam"
                           << "Versao"
                           << "";
    QTest::newRow("valor ausente") << "HKCU\\Software\\Valve\\Steam"
                                   << "Nada"
                                   << "";
    QTest::newRow("chave ausente") << "HKCU\\Software\\Nada"
                                   << "SteamPath"
                                   << "";
}

void TstWindowsRoots::lerViaReg() {
    QFETCH(QString, chave);
    QFETCH(QString, valor);
    QFETCH(QString, esperado);
    semear(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Valve\\Steam\tSteamPath\tREG_SZ\t"
                       "c:/program files (x86)/steam\n"
                       "HKCU\\Software\\Valve\\Steam\tVersao\tREG_DWORD\t7\n"));
    // Adds into the seeded file with /f. It must succeed before the lookups, or the expand-sz row
    // would test nothing.
    QCOMPARE(reg({"add", "HKLM\\SOFTWARE\\Valve\\Steam", "/v", "InstallPath", "/t", "REG_EXPAND_SZ",
                  "/d", "%ProgramFiles%\\Steam", "/f"})
                 .codigo,
             0);
    QCOMPARE(lerRegistroViaReg(chave, valor).value_or(QString()), esperado);
}

void TstWindowsRoots::regQueNaoResponde_data() {
    QTest::addColumn<QString>("programa");
    QTest::addColumn<QString>("script");
    // A program path that does not exist must give nullopt.
    QTest::newRow("nao inicia") << "/nao/existe/reg" << QString();
    // An empty program string must also give nullopt.
    QTest::newRow("sem pasta de sistema") << QString() << QString();
    // Writes a valid answer, then hangs: the answer of a tool that was stopped is not taken.
    QTest::newRow("pendurado") << "reg"
                               << "printf 'SteamPath    REG_SZ    C:\\Steam\\n'; exec sleep 30";
    QTest::newRow("morto") << "reg"
                           << "printf 'SteamPath    REG_SZ    C:\\Steam\\n'; kill -9 $$";
}

void TstWindowsRoots::regQueNaoResponde() {
#ifdef Q_OS_WIN
    // The rows with scripts need /bin/sh.
    QSKIP("POSIX shell");
#endif
    QFETCH(QString, programa);
    QFETCH(QString, script);
    // Writes the script as an owner-executable file in the temporary directory, named after the
    // row's program.
    if (!script.isEmpty()) {
        programa = tmp_->filePath(programa);
        QFile f(programa);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script.toUtf8() + "\n");
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QElapsedTimer t;
    t.start();
    // The 500 passed last is set against a script that sleeps 30 seconds. Finishing in under 10
    // seconds shows the call stopped waiting instead of riding out the sleep.
    QCOMPARE(lerRegistroViaReg("HKCU\\Software\\Valve\\Steam", "SteamPath", programa, 500),
             std::nullopt);
    QVERIFY(t.elapsed() < 10000);
}

void TstWindowsRoots::regSemRegistro() {
    // No file at all: an empty registry, the real tool's error and exit code.
    const Reg r = reg({"query", "HKCU\\Software\\Valve\\Steam", "/v", "SteamPath"});
    // With no registry file, a query exits with 1 and the error on standard error, and standard
    // output stays empty.
    QCOMPARE(r.codigo, 1);
    QCOMPARE(QString::fromUtf8(r.erro), naoAchou);
    QVERIFY(r.saida.isEmpty());
    // An unknown root such as HKXX also exits with 1.
    QCOMPARE(reg({"query", "HKXX\\Software"}).codigo, 1);
}

void TstWindowsRoots::regConsultaTudo() {
    // DWORD data is seeded in decimal, so 31 prints as 0x1f. Apps exists only as part of Apps\10.
    semear(
        QStringLiteral("HKCU\\Software\\Valve\\Steam\tSteamPath\tREG_SZ\tc:/steam\n"
                       "HKCU\\Software\\Valve\\Steam\tN\tREG_DWORD\t31\n"
                       "HKCU\\Software\\Valve\\Steam\\Apps\\10\tInstalled\tREG_DWORD\t1\n"
                       "HKCU\\Software\\Valve\\Steam\\ActiveProcess\n"));
    // A lower-case query is answered with the long root name and the stored spelling of the rest
    // of the key.
    const Reg r = reg({"query", "hkcu\\software\\valve\\steam"});
    QCOMPARE(r.codigo, 0);
    // The key's values come first in seeded order, then a blank line, then only the direct
    // subkeys. ActiveProcess comes before Apps even though it is seeded after, and Apps\10 is not
    // listed.
    QCOMPARE(QString::fromUtf8(r.saida),
             QStringLiteral("\r\nHKEY_CURRENT_USER\\Software\\Valve\\Steam\r\n"
                            "    SteamPath    REG_SZ    c:/steam\r\n"
                            "    N    REG_DWORD    0x1f\r\n"
                            "\r\n"
                            "HKEY_CURRENT_USER\\Software\\Valve\\Steam\\ActiveProcess\r\n"
                            "HKEY_CURRENT_USER\\Software\\Valve\\Steam\\Apps\r\n"));
    // /v matches the name "n" to N regardless of case and prints only that value, ending with a
    // blank line.
    const Reg um = reg({"query", "HKCU\\Software\\Valve\\Steam", "/v", "n"});
    QCOMPARE(QString::fromUtf8(um.saida),
             QStringLiteral("\r\nHKEY_CURRENT_USER\\Software\\Valve\\Steam\r\n"
                            "    N    REG_DWORD    0x1f\r\n\r\n"));
}

void TstWindowsRoots::regAddSemForcar() {
    const QStringList add = {"add", "HKCU\\Software\\lumora", "/v", "Nome", "/t", "REG_SZ", "/d"};
    // Creates the value, since the file did not exist before.
    QCOMPARE(reg(add + QStringList{"um", "/f"}).codigo, 0);
    QCOMPARE(reg(add + QStringList{"dois"}).codigo, 1);  // exists, nobody to confirm
    QCOMPARE(reg(add + QStringList{"tres", "/f"}).codigo, 0);
    // DWORD data that is not a number is refused.
    QCOMPARE(reg({"add", "HKCU\\Software\\lumora", "/v", "N", "/t", "REG_DWORD", "/d", "x", "/f"})
                 .codigo,
             1);
    // A REG_BINARY add with no /d is refused too.
    QCOMPARE(reg({"add", "HKCU\\Software\\lumora", "/v", "Nome", "/t", "REG_BINARY", "/f"}).codigo,
             1);
    QFile f(registro_);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Only the last forced add remains, stored under the long root name, and none of the refused
    // adds left anything behind.
    QCOMPARE(f.readAll(), QByteArray("HKEY_CURRENT_USER\\Software\\lumora\tNome\tREG_SZ\ttres\n"));
}

void TstWindowsRoots::regExport() {
    semear(
        QStringLiteral("HKCU\\Software\\GOG\\Games\\1\tpath\tREG_SZ\tC:\\GOG \"x\"\n"
                       "HKCU\\Software\\GOG\\Games\\1\tn\tREG_DWORD\t10\n"
                       "HKCU\\Software\\GOG\\Games\\1\te\tREG_EXPAND_SZ\t%A%\n"
                       "HKCU\\Software\\Outra\tx\tREG_SZ\ty\n"));
    const QString arquivo = tmp_->filePath(QStringLiteral("gog.reg"));
    // Export writes UTF-16LE text that starts with the FF FE byte-order mark.
    QCOMPARE(reg({"export", "HKCU\\Software\\GOG", arquivo, "/y"}).codigo, 0);
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\xff\xfe"));
    // Skips the two-byte mark and halves the byte count to get the number of code units.
    const QString texto = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // Each key from the exported root down gets a section, including Games with no values. Strings
    // escape backslash and quote, and DWORD 10 prints as 0000000a. %A% prints as the UTF-16LE
    // bytes of its characters plus a two-byte terminator, and the Outra key is left out.
    QCOMPARE(texto, QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                   "[HKEY_CURRENT_USER\\Software\\GOG]\r\n\r\n"
                                   "[HKEY_CURRENT_USER\\Software\\GOG\\Games]\r\n\r\n"
                                   "[HKEY_CURRENT_USER\\Software\\GOG\\Games\\1]\r\n"
                                   "\"path\"=\"C:\\\\GOG \\\"x\\\"\"\r\n"
                                   "\"n\"=dword:0000000a\r\n"
                                   "\"e\"=hex(2):25,00,41,00,25,00,00,00\r\n\r\n"));
    // An existing file is not overwritten without /y.
    QCOMPARE(reg({"export", "HKCU\\Software\\GOG", arquivo}).codigo, 1);  // exists, no /y
    const Reg ausente = reg({"export", "HKCU\\Software\\Nada", arquivo, "/y"});
    QCOMPARE(ausente.codigo, 1);
    // A missing key gives the same error text as a query.
    QCOMPARE(QString::fromUtf8(ausente.erro), naoAchou);
}

void TstWindowsRoots::regAddRecusado() {
    // A folder that refuses writes: the add fails and the registry stays as it was.
    semear(QStringLiteral("HKCU\\Software\\lumora\tNome\tREG_SZ\tum\n"));
    // Making the directory immutable blocks writes into it, and the test requires chattr to
    // succeed.
    QVERIFY(QProcess::execute(QStringLiteral("chattr"), {"+i", tmp_->path()}) == 0);
    const Reg r = reg({"add", "HKCU\\Software\\lumora", "/v", "Nome", "/d", "dois", "/f"});
    // The attribute is cleared before any check, so a failing check does not leave an undeletable
    // temporary directory.
    QProcess::execute(QStringLiteral("chattr"), {"-i", tmp_->path()});
    QCOMPARE(r.codigo, 1);
    QVERIFY(r.erro.startsWith("ERROR: "));
    QFile f(registro_);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The seeded line is unchanged byte for byte.
    QCOMPARE(f.readAll(), QByteArray("HKCU\\Software\\lumora\tNome\tREG_SZ\tum\n"));
    // Hidden files are counted too, so no leftover temporary file from the failed add may remain
    // next to the registry.
    QCOMPARE(QDir(tmp_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"registro"});
}

void TstWindowsRoots::candidatas_data() {
    QTest::addColumn<QString>("registro");
    QTest::addColumn<QStringList>("ambiente");  // NAME=VALUE
    QTest::addColumn<QStringList>("discos");
    QTest::addColumn<QStringList>("esperado");
    const QString steamPath = QStringLiteral(
        "HKCU\\Software\\Valve\\Steam\tSteamPath\tREG_SZ\tc:/program files (x86)/steam\n");
    const QStringList noC = {"C:\\Steam", "C:\\SteamLibrary", "C:\\Games\\Steam"};
    // Registry entries come first, then ProgramFiles, then for each disk Steam, SteamLibrary,
    // Games\Steam, Program Files (x86)\Steam and Program Files\Steam. A path already present in
    // any case is dropped, so on C: the registry's spelling wins and neither Program Files entry
    // repeats.
    QTest::newRow("registro e disco na mesma pasta, outra caixa")
        << steamPath +
               "HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam\tInstallPath\tREG_SZ\t"
               "C:\\Program Files (x86)\\Steam\n"
        << QStringList{"ProgramFiles(x86)=C:\\Program Files (x86)",
                       "ProgramFiles=C:\\Program Files"}
        << QStringList{"C:\\", "D:\\"}
        << QStringList{"c:\\program files (x86)\\steam", "C:\\Program Files\\Steam"} + noC +
               QStringList{"D:\\Steam", "D:\\SteamLibrary", "D:\\Games\\Steam",
                           "D:\\Program Files (x86)\\Steam", "D:\\Program Files\\Steam"};
    QTest::newRow("sem ProgramFiles(x86)")
        << QString() << QStringList{"ProgramFiles=C:\\Program Files"} << QStringList{"C:\\"}
        << QStringList{"C:\\Program Files\\Steam"} + noC +
               QStringList{"C:\\Program Files (x86)\\Steam"};
    QTest::newRow("ordem do registro, valores vazios e dword ignorados")
        << "HKLM\\SOFTWARE\\Valve\\Steam\tInstallPath\tREG_SZ\tE:\\S\n"
           "HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam\tInstallPath\tREG_DWORD\t1\n"
           "HKCU\\Software\\Valve\\Steam\tSteamPath\tREG_SZ\t\n"
        << QStringList{} << QStringList{} << QStringList{"E:\\S"};
}

void TstWindowsRoots::candidatas() {
    QFETCH(QString, registro);
    QFETCH(QStringList, ambiente);
    QFETCH(QStringList, discos);
    QFETCH(QStringList, esperado);
    semear(registro);
    QProcessEnvironment env;
    for (const QString& par : ambiente) {
        // Splits at the first "=", so the name ProgramFiles(x86) keeps its parentheses intact.
        const qsizetype i = par.indexOf(u'=');
        env.insert(par.left(i), par.mid(i + 1));
    }
    // raizesWindows sees only this environment, not the test process's own.
    QCOMPARE(raizesWindows(env, discos), esperado);
}

QTEST_GUILESS_MAIN(TstWindowsRoots)
#include "tst_windows_roots.moc"
