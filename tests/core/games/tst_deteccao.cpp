// Game folder and executable detection over real folders with real PE headers.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

#include <algorithm>

#include "apoio/pe.h"
#include "core/games/deteccao.h"
#include "core/games/versao_pe.h"

using namespace lumora;

namespace {

// "relative/path|machine|MB": machine is i386, x64, arm64, armnt or txt (not an image).
void montar(const QString& base, const QStringList& arquivos) {
    // Each spec line is split on '|'. The first field is the path under base, the second the
    // machine, and the third the size in MB. For example "Games/Hades/Hades.exe|x64|9" becomes an
    // x64 image asked for at 9,437,184 bytes.
    for (const QString& linha : arquivos) {
        const QStringList p = linha.split(u'|');
        // The size field is optional and defaults to 0. It is multiplied by 1,048,576 and
        // truncated, so "0.2" becomes 209,715 bytes.
        const qint64 tamanho = p.size() > 2 ? qint64(p[2].toDouble() * 1024 * 1024) : 0;
        // With no machine field, p.value falls back to "txt", so a bare path makes a plain file.
        const QString m = p.value(1, QStringLiteral("txt"));
        if (m == "txt") {
            // Plain files get at least 100 bytes of 'x', so even a zero-MB text file has content,
            // and none of it looks like an "MZ" image.
            teste::arquivo(base, p[0], QByteArray(std::max<qint64>(tamanho, 100), 'x'));
            continue;
        }
        // Any machine word other than i386, x64 and arm64 (and txt, handled above) falls through
        // to armnt.
        const quint16 maquina = m == "i386"    ? teste::i386
                                : m == "x64"   ? teste::x64
                                : m == "arm64" ? teste::arm64
                                               : teste::armnt;
        // The chosen machine and the byte size are handed to teste::exe, which writes the image
        // under base.
        teste::exe(base, p[0], maquina, tamanho);
    }
}

// Takes the raw UTF-16 code units of s, two bytes each, without a terminator. This lets a key such
// as "ProductName" be found inside a version resource by byte search.
QByteArray utf16(const QString& s) {
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

// Writes v little-endian at byte offset em. The caller must leave at least two bytes of b past em.
void poe16(QByteArray& b, qsizetype em, quint16 v) {
    qToLittleEndian(v, b.data() + em);
}
// Same as poe16 for a 32-bit value, so four bytes must remain past em.
void poe32(QByteArray& b, qsizetype em, quint32 v) {
    qToLittleEndian(v, b.data() + em);
}

// Where the String block of `chave` starts: six header bytes before its key.
qsizetype blocoDe(const QByteArray& b, const QString& chave) {
    // Only the first occurrence of the key is found. Tables built here hold each key once, so that
    // is the block meant.
    const qsizetype k = b.indexOf(utf16(chave));
    // A result below 6 covers both "not found" (-1) and a key too close to the start to have a
    // header, and aborts the run. The 16-bit value at the returned offset is the block's length,
    // which poe16 then overwrites.
    if (k < 6) qFatal("chave");
    return k - 6;
}

// Paths are made relative to base, in their original order, so expected lists read the same
// whatever temporary folder is used.
QStringList relativos(const QString& base, const QStringList& caminhos) {
    QStringList r;
    for (const QString& c : caminhos) r << QDir(base).relativeFilePath(c);
    return r;
}

}  // namespace

// QTest runs each private slot in turn. A slot with a matching _data slot runs once per row that
// _data adds.
class TstDeteccao : public QObject {
    Q_OBJECT
private slots:
    void ranking_data();
    void ranking();
    void limiteDeListagens();
    void limiteDeCandidatos();
    void naoSegueLinks();
    void pastaQueDaNome_data();
    void pastaQueDaNome();
    void bits_data();
    void bits();
    void bitsDeArquivos();
    void shippingAoLado_data();
    void shippingAoLado();
    void versao_data();
    void versao();
    void nomeNaVersao_data();
    void nomeNaVersao();
};

// Each row describes a folder tree in montar's spec format, the game folder to search, and the
// exact ranked list expected back. Files missing from that list must be filtered out entirely.
void TstDeteccao::ranking_data() {
    QTest::addColumn<QStringList>("arquivos");
    QTest::addColumn<QString>("jogo");
    QTest::addColumn<QStringList>("esperado");

    // The 80 MB shipping build comes first and the 5 MB Game.exe named after the folder second.
    // The crash reporter, CEF subprocess and prerequisite setup do not appear at all.
    QTest::newRow("unreal: the shipping build before the small launcher")
        << QStringList{"Games/Game/Game.exe|x64|5",
                       "Games/Game/Game/Binaries/Win64/Game-Win64-Shipping.exe|x64|80",
                       "Games/Game/Engine/Binaries/Win64/CrashReportClient.exe|x64|20",
                       "Games/Game/Engine/Binaries/Win64/UnrealCEFSubProcess.exe|x64|2",
                       "Games/Game/Engine/Extras/Redist/UE4PrereqSetup_x64.exe|i386|40"}
        << "Games/Game"
        << QStringList{"Games/Game/Game/Binaries/Win64/Game-Win64-Shipping.exe",
                       "Games/Game/Game.exe"};
    // A shipping build matching the project name FactoryGame still outranks everything, even
    // though the folder is called Satisfactory. The 0.2 MB FactoryGame.exe is still kept as
    // second.
    QTest::newRow("unreal: a shipping build named after the project, not the folder")
        << QStringList{"Games/Satisfactory/FactoryGame.exe|x64|0.2",
                       "Games/Satisfactory/FactoryGame/Binaries/Win64/"
                       "FactoryGame-Win64-Shipping.exe|x64|90"}
        << "Games/Satisfactory"
        << QStringList{
               "Games/Satisfactory/FactoryGame/Binaries/Win64/"
               "FactoryGame-Win64-Shipping.exe",
               "Games/Satisfactory/FactoryGame.exe"};
    // Inside Engine, only Binaries/Win64 itself counts. Its sub folder and Win32 are not searched,
    // and CrashReportClient is dropped even there.
    QTest::newRow("unreal: only Engine/Binaries/Win64 itself is searched inside Engine")
        << QStringList{"Games/Tiny/Engine/Binaries/Win64/Tiny.exe|x64|10",
                       "Games/Tiny/Engine/Binaries/Win64/CrashReportClient.exe|x64|10",
                       "Games/Tiny/Engine/Binaries/Win64/sub/Deeper.exe|x64|10",
                       "Games/Tiny/Engine/Binaries/Win32/Tiny32.exe|i386|10"}
        << "Games/Tiny" << QStringList{"Games/Tiny/Engine/Binaries/Win64/Tiny.exe"};
    // This row fixes the class order. A shipping build named after the folder comes first, then
    // executables named after the folder (Hades.exe before x86/Hades.exe), then a shipping build
    // with another name, then everything else. The 100 MB tool.exe still comes last despite its
    // size.
    QTest::newRow("the shipping and name classes in order")
        << QStringList{"Games/Hades/Hades.exe|x64|9", "Games/Hades/Other-Win64-Shipping.exe|x64|1",
                       "Games/Hades/x64/Hades-Win64-Shipping.exe|x64|1",
                       "Games/Hades/x86/Hades.exe|i386|50", "Games/Hades/tool.exe|x64|100"}
        << "Games/Hades"
        << QStringList{"Games/Hades/x64/Hades-Win64-Shipping.exe", "Games/Hades/Hades.exe",
                       "Games/Hades/x86/Hades.exe", "Games/Hades/Other-Win64-Shipping.exe",
                       "Games/Hades/tool.exe"};
    // The game named after its folder outranks any 64-bit helper; crash reporters, anti-cheat
    // services, launch helpers and interpreters are never candidates.
    QTest::newRow("32-bit game named after the folder beats 64-bit helpers")
        << QStringList{"Games/Palworld/Palworld.exe|i386|1",
                       "Games/Palworld/BEService_x64.exe|x64|3",
                       "Games/Palworld/crashpad_handler.exe|x64|2",
                       "Games/Palworld/notification_helper.exe|x64|1",
                       "Games/Palworld/python/python.exe|x64|1",
                       "Games/Palworld/python/pythonw.exe|x64|1",
                       "Games/Palworld/UnityCrashHandler32.exe|i386|1",
                       "Games/Palworld/other.exe|x64|5"}
        << "Games/Palworld"
        << QStringList{"Games/Palworld/Palworld.exe", "Games/Palworld/other.exe"};
    // The Unity crash handler is dropped. Folders ending in _Data, in any case (ORI_DATA too), are
    // not searched.
    QTest::newRow("unity: crash handler and _Data folders left out")
        << QStringList{"Games/Hollow/Hollow.exe|x64|0.6",
                       "Games/Hollow/UnityCrashHandler64.exe|x64|1.5",
                       "Games/Hollow/Hollow_Data/Plugins/x86_64/helper.exe|x64|3",
                       "Games/Hollow/ORI_DATA/tool.exe|x64|3"}
        << "Games/Hollow" << QStringList{"Games/Hollow/Hollow.exe"};
    // Uninstallers, web setups, VC and DirectX redistributables, Redist and _CommonRedist trees,
    // the Content tree and EasyAntiCheat setup are all excluded. Only Celeste.exe remains.
    QTest::newRow("installers, uninstallers and redistributables left out")
        << QStringList{"Games/Celeste/Celeste.exe|i386|2",
                       "Games/Celeste/unins000.exe|i386|3",
                       "Games/Celeste/dxwebsetup.exe|i386|0.3",
                       "Games/Celeste/vcredist_x64.exe|x64|7",
                       "Games/Celeste/VC_redist.x64.exe|x64|25",
                       "Games/Celeste/_CommonRedist/DirectX/Jun2010/DXSETUP.exe|i386|1",
                       "Games/Celeste/Redist/OpenAL/helper.exe|x64|1",
                       "Games/Celeste/Content/tool.exe|x64|4",
                       "Games/Celeste/EasyAntiCheat/EasyAntiCheat_EOS_Setup.exe|x64|9"}
        << "Games/Celeste" << QStringList{"Games/Celeste/Celeste.exe"};
    // Cyberpunk2077.exe, two levels down, beats the launcher in the root because its name matches
    // the folder once spaces are ignored.
    QTest::newRow("a launcher beside the real game: the game's name wins")
        << QStringList{"Games/Cyberpunk 2077/REDprelauncher.exe|x64|3",
                       "Games/Cyberpunk 2077/bin/x64/Cyberpunk2077.exe|x64|60"}
        << "Games/Cyberpunk 2077"
        << QStringList{"Games/Cyberpunk 2077/bin/x64/Cyberpunk2077.exe",
                       "Games/Cyberpunk 2077/REDprelauncher.exe"};
    // The 90 MB 32-bit launcher ranks below the 30 MB 64-bit Aurora.exe named after the folder.
    QTest::newRow("a big 32-bit launcher beside a 64-bit game")
        << QStringList{"Jogos/Aurora/AuroraLauncher.exe|i386|90",
                       "Jogos/Aurora/bin/Aurora.exe|x64|30"}
        << "Jogos/Aurora"
        << QStringList{"Jogos/Aurora/bin/Aurora.exe", "Jogos/Aurora/AuroraLauncher.exe"};
    // ARM64 counts as a usable image and 32-bit ARM does not. A .bin with a PE header is kept,
    // while a .bin without one is dropped. .EXE is matched in upper case, and a .txt file is
    // skipped even though it holds a PE header.
    QTest::newRow("machine types, .bin files and upper-case .EXE")
        << QStringList{"Games/Arm/Arm.exe|arm64|1", "Games/Arm/old.exe|armnt|5",
                       "Games/Arm/data.bin|txt|5",  "Games/Arm/engine.bin|i386|2",
                       "Games/Arm/LOUD.EXE|i386|1", "Games/Arm/readme.txt|i386|9"}
        << "Games/Arm"
        << QStringList{"Games/Arm/Arm.exe", "Games/Arm/engine.bin", "Games/Arm/LOUD.EXE"};
    // The scores tie at 1 MB x64, so the order is case-insensitive by name: A, b, B2. The file one
    // folder down, c/a.exe, comes after the root files.
    QTest::newRow("equal scores keep the listing order, case ignored")
        << QStringList{"Games/Par/b.exe|x64|1", "Games/Par/A.exe|x64|1", "Games/Par/c/a.exe|x64|1",
                       "Games/Par/B2.exe|x64|1"}
        << "Games/Par"
        << QStringList{"Games/Par/A.exe", "Games/Par/b.exe", "Games/Par/B2.exe",
                       "Games/Par/c/a.exe"};
    // 450 MB and 500 MB tie above the size cap and fall back to name order (aa before zz). The 300
    // MB mm.exe, below the cap, ranks lower.
    QTest::newRow("sizes above the cap count as equal")
        << QStringList{"Games/Big/zz.exe|x64|500", "Games/Big/aa.exe|x64|450",
                       "Games/Big/mm.exe|x64|300"}
        << "Games/Big" << QStringList{"Games/Big/aa.exe", "Games/Big/zz.exe", "Games/Big/mm.exe"};
    // Depth is counted in folders below the game folder. Four levels are searched; the fifth is
    // never listed.
    QTest::newRow("four levels of subfolders, not five")
        << QStringList{"Games/Deep/1/2/3/4/four.exe|x64|1", "Games/Deep/1/2/3/4/5/five.exe|x64|2"}
        << "Games/Deep" << QStringList{"Games/Deep/1/2/3/4/four.exe"};
    // The uninstaller is filtered out and notes.exe has no image header, so the list is empty
    // rather than absent.
    QTest::newRow("nothing usable")
        << QStringList{"Games/Nada/unins000.exe|i386|1", "Games/Nada/notes.exe|txt|1"}
        << "Games/Nada" << QStringList{};
}

// Builds the row's tree in a fresh temporary folder, ranks the game folder, and compares paths
// relative to that folder. QTemporaryDir removes the tree when the slot returns.
void TstDeteccao::ranking() {
    QFETCH(QStringList, arquivos);
    QFETCH(QString, jogo);
    QFETCH(QStringList, esperado);
    QTemporaryDir d;
    montar(d.path(), arquivos);
    QCOMPARE(relativos(d.path(), executaveisDoJogo(d.path() + u'/' + jogo)), esperado);
}

void TstDeteccao::limiteDeListagens() {
    // 2,100 sibling folders: the root and the first 1,999 are listed, the rest never.
    QTemporaryDir d;
    const QString jogo = teste::pasta(d.path(), "Largo");
    // Folder names are zero-padded to four digits, f0000 to f2099, so their name order matches
    // their numbers.
    for (int i = 0; i < 2100; ++i)
        QDir().mkdir(jogo + QStringLiteral("/f%1").arg(i, 4, 10, QLatin1Char('0')));
    // f0005 and f1998 are among the first 1,999 subfolders listed, so their executables are found.
    // f1999 and f2099 fall past the limit.
    teste::exe(jogo, "f0005/Cedo.exe", teste::x64);
    teste::exe(jogo, "f1998/Ultimo.exe", teste::x64);
    teste::exe(jogo, "f1999/Tarde.exe", teste::x64);
    teste::exe(jogo, "f2099/Fim.exe", teste::x64);
    int listagens = 0;
    QStringList achados;
    // The counter pointer receives how many folder listings the walk made.
    for (const auto& c : detail::executaveisComPontos(jogo, &listagens)) achados << c.caminho;
    // One listing for the root plus 1,999 subfolders makes exactly 2,000.
    QCOMPARE(listagens, 2000);
    QCOMPARE(relativos(jogo, achados), (QStringList{"f0005/Cedo.exe", "f1998/Ultimo.exe"}));
}

void TstDeteccao::limiteDeCandidatos() {
    // 2,000 small .exe files in one folder: only the first 512 by name are opened, and the
    // walk says it stopped early.
    QTemporaryDir d;
    const QString jogo = teste::pasta(d.path(), "Muitos");
    // Each file holds only the two bytes "MZ", too short to be an image. They use up the candidate
    // budget without ever ranking.
    for (int i = 0; i < 2000; ++i) {
        QFile f(jogo + QStringLiteral("/a%1.exe").arg(i, 4, 10, QLatin1Char('0')));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("MZ");
    }
    // '0' sorts before 'a', so 0Primeiro.exe is inside the first 512 names, while zUltimo.exe
    // sorts after all 2,000 a-files and is never opened.
    teste::exe(jogo, "0Primeiro.exe", teste::x64);
    teste::exe(jogo, "zUltimo.exe", teste::x64);
    QStringList notas;
    QStringList achados;
    // No listing counter is wanted here, only the notes list, which records that the walk stopped.
    for (const auto& c : detail::executaveisComPontos(jogo, nullptr, &notas)) achados << c.caminho;
    QCOMPARE(relativos(jogo, achados), QStringList{"0Primeiro.exe"});
    // The note begins with the normalized game folder path, followed by the Portuguese message.
    QCOMPARE(notas,
             QStringList{detail::normalizar(jogo) + ": a busca por executáveis parou no limite"});
}

void TstDeteccao::naoSegueLinks() {
    QTemporaryDir d, fora;
    const QString jogo = teste::pasta(d.path(), "Games/Link");
    // Link.exe is the only real file in the game folder. The 5,000 MB file outside would outrank
    // it if a link to it were followed.
    teste::exe(jogo, "Link.exe", teste::x64, 1000);
    teste::exe(fora.path(), "Outro.exe", teste::x64, 5000);
    // Three links are added: one to a file outside, one to a folder outside, and one back to the
    // game folder itself. Following the last would walk the same tree again.
    QVERIFY(QFile::link(fora.path() + "/Outro.exe", jogo + "/Atalho.exe"));
    QVERIFY(QFile::link(fora.path(), jogo + "/pasta"));
    QVERIFY(QFile::link(jogo, jogo + "/volta"));
    QCOMPARE(relativos(jogo, executaveisDoJogo(jogo)), QStringList{"Link.exe"});
}

// Each row gives a folder, relative to a fake base unless it starts with '/', and the folder
// expected to name the game after the climb.
void TstDeteccao::pastaQueDaNome_data() {
    QTest::addColumn<QString>("pasta");
    QTest::addColumn<QString>("esperada");  // empty: absent
    QTest::newRow("the game folder itself") << "Games/Hades"
                                            << "Games/Hades";
    QTest::newRow("Binaries/Win64 climbs to the game") << "Games/Hades/Binaries/Win64"
                                                       << "Games/Hades";
    QTest::newRow("x64 climbs to the game") << "Games/Hades/x64"
                                            << "Games/Hades";
    // "." segments, doubled separators and a trailing separator are normalized away before bin is
    // climbed.
    QTest::newRow("trailing separator and dots") << "Games/Hades/./bin//"
                                                 << "Games/Hades";
    // A container folder such as Games names no game and yields nothing, even when reached by
    // climbing out of bin.
    QTest::newRow("a container") << "Games"
                                 << "";
    QTest::newRow("a container below a technical folder") << "Games/bin"
                                                          << "";
    // Container names are matched regardless of case and accents, with Portuguese names included.
    QTest::newRow("Portuguese container, any case") << "ÁREA DE TRABALHO/bin"
                                                    << "";
    QTest::newRow("usuários") << "Usuários"
                              << "";
    // Five technical folders are climbed to reach Jogo. A sixth (win64) goes past the limit and
    // yields nothing.
    QTest::newRow("five technical folders") << "Jogo/bin/x64/release/build/dist"
                                            << "Jogo";
    QTest::newRow("six technical folders") << "Jogo/bin/x64/release/build/dist/win64"
                                           << "";
    // The root, and technical folders that climb only to the root, yield nothing.
    QTest::newRow("the root") << "/"
                              << "";
    QTest::newRow("technical folders up to the root") << "/bin/x64"
                                                      << "";
}

void TstDeteccao::pastaQueDaNome() {
    QFETCH(QString, pasta);
    QFETCH(QString, esperada);
    // The climb is pure path work: the folders need not exist.
    const QString base = QStringLiteral("/tmp/base");
    // Relative rows are placed under /tmp/base, while absolute rows are used as they stand.
    const auto r = lumora::pastaQueDaNome(pasta.startsWith(u'/') ? pasta : base + u'/' + pasta);
    if (esperada.isEmpty()) {
        QCOMPARE(r, std::nullopt);
    } else {
        // value_or turns an unexpected absence into an empty string, so a failure shows both paths
        // instead of aborting.
        QCOMPARE(r.value_or(QString()), base + u'/' + esperada);
    }
}

void TstDeteccao::bits_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("bits");  // 0: absent
    // The x64 image is kept so its bytes can be cut short and damaged below.
    const QByteArray x64 = teste::imagemPe(teste::x64);
    QTest::newRow("i386") << teste::imagemPe(teste::i386) << 32;
    QTest::newRow("x64") << x64 << 64;
    QTest::newRow("ARM64") << teste::imagemPe(teste::arm64) << 64;
    // Only i386 (32), x64 and ARM64 (64) give a width. 32-bit ARM gives none.
    QTest::newRow("32-bit ARM") << teste::imagemPe(teste::armnt) << 0;
    // The test image's PE header starts at 0x40: 4 signature bytes plus the 2-byte machine field
    // make 0x46 bytes, just enough. One byte fewer loses the machine.
    QTest::newRow("just the signature and machine") << x64.left(0x40 + 6) << 64;
    QTest::newRow("machine cut short") << x64.left(0x40 + 5) << 0;
    // At 63 bytes the file ends before the 32-bit PE offset at byte 60 is complete.
    QTest::newRow("63 bytes") << x64.left(63) << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QByteArray b = x64;
    b[0] = 'Z';
    QTest::newRow("no MZ") << b << 0;
    b = x64;
    // Byte 0x41 is the 'E' of the "PE\0\0" signature in the test image.
    b[0x41] = 'X';
    QTest::newRow("no PE signature") << b << 0;
    b = x64;
    // The PE offset at byte 60 is pointed exactly at the file's end, and then at 0xFFFFFFFF.
    // Neither may be read past the data.
    qToLittleEndian<quint32>(quint32(b.size()), b.data() + 60);
    QTest::newRow("PE offset at the end") << b << 0;
    qToLittleEndian<quint32>(0xFFFFFFFFu, b.data() + 60);
    QTest::newRow("PE offset far past the end") << b << 0;
    // An offset inside the DOS header itself is as good as any.
    b = QByteArray(64, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    // The signature goes at offset 4, followed by machine bytes 64 AA, little-endian 0xAA64, the
    // ARM64 code. Byte 60 then points at it.
    b.replace(4, 6, QByteArray("PE\0\0\x64\xAA", 6));
    qToLittleEndian<quint32>(4, b.data() + 60);
    QTest::newRow("PE header inside the first 64 bytes") << b << 64;
}

// Every row is checked twice: through a file on disk via bitsDoExecutavel, and through an
// in-memory QBuffer via bitsDoCabecalho. Both must agree.
void TstDeteccao::bits() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, bits);
    // A bits value of 0 in the row stands for no result.
    const std::optional<int> esperado = bits ? std::optional<int>(bits) : std::nullopt;
    QTemporaryDir d;
    QCOMPARE(bitsDoExecutavel(teste::arquivo(d.path(), "x.exe", bytes)), esperado);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(detail::bitsDoCabecalho(buffer), esperado);
}

// A directory, a missing path and a named pipe all give no width.
void TstDeteccao::bitsDeArquivos() {
    QTemporaryDir d;
    QCOMPARE(bitsDoExecutavel(d.path()), std::nullopt);
    QCOMPARE(bitsDoExecutavel(d.path() + "/nada.exe"), std::nullopt);
    // A pipe named like an executable would block a reader that opened it.
    const QByteArray fifo = QFile::encodeName(d.path() + "/cano.exe");
    // mkfifo returns 0 on success. With mode 0600 the pipe is readable, so only a check that skips
    // non-regular files keeps the call from hanging.
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    QCOMPARE(bitsDoExecutavel(d.path() + "/cano.exe"), std::nullopt);
}

void TstDeteccao::shippingAoLado_data() {
    QTest::addColumn<QStringList>("arquivos");
    QTest::addColumn<QString>("executavel");
    QTest::addColumn<QString>("esperado");  // empty: absent
    // The launcher sits at the top, with two shipping builds below it: an 80 MB x64 one named
    // after the game and a 90 MB i386 one named Tool.
    const QStringList unreal{"Games/Hades/Hades.exe|x64|1",
                             "Games/Hades/Hades/Binaries/Win64/Hades-Win64-Shipping.exe|x64|80",
                             "Games/Hades/Hades/Binaries/Win64/Tool-Win64-Shipping.exe|i386|90"};
    // The x64 Hades build wins over the larger i386 Tool build.
    QTest::newRow("the launcher finds the best shipping build below it")
        << unreal << "Games/Hades/Hades.exe"
        << "Games/Hades/Hades/Binaries/Win64/Hades-Win64-Shipping.exe";
    // Starting from the Hades shipping build, the search skips that same file and returns the Tool
    // build instead.
    QTest::newRow("a shipping build does not find itself")
        << unreal << "Games/Hades/Hades/Binaries/Win64/Hades-Win64-Shipping.exe"
        << "Games/Hades/Hades/Binaries/Win64/Tool-Win64-Shipping.exe";
    // Big.exe is larger but lacks the -shipping suffix, so nothing is found.
    QTest::newRow("only builds named -shipping")
        << QStringList{"Games/Celeste/Celeste.exe|x64|1", "Games/Celeste/bin/Big.exe|x64|90"}
        << "Games/Celeste/Celeste.exe"
        << "";
    // Downloads is a container, so no search starts there, even though a shipping build exists
    // below it.
    QTest::newRow("nothing in a container folder")
        << QStringList{"Downloads/x.exe|x64|1", "Downloads/Jogo/Jogo-Win64-Shipping.exe|x64|9"}
        << "Downloads/x.exe"
        << "";
}

// The result is made relative to the temporary folder, and an absent result becomes an empty
// string to match the row.
void TstDeteccao::shippingAoLado() {
    QFETCH(QStringList, arquivos);
    QFETCH(QString, executavel);
    QFETCH(QString, esperado);
    QTemporaryDir d;
    montar(d.path(), arquivos);
    const auto r = detail::shippingAoLado(d.path() + u'/' + executavel);
    QCOMPARE(r ? QDir(d.path()).relativeFilePath(*r) : QString(), esperado);
}

// Runs the slots under a QCoreApplication. The moc include is needed because Q_OBJECT is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(TstDeteccao)
#include "tst_deteccao.moc"

void TstDeteccao::versao_data() {
    // Each row is a whole file's bytes, whether a version block was found, and the cleaned product
    // and description expected. Absent strings are empty.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("lida");  // a version block was found
    QTest::addColumn<QString>("produto");
    QTest::addColumn<QString>("descricao");
    const QString hl = "Hogwarts Legacy";
    // The table order CompanyName, FileDescription, ProductName matters to the rows below that
    // damage one string block.
    const teste::TabelaDeVersao ambos{{"CompanyName", "Avalanche"},
                                      {"FileDescription", "BootstrapPackagedGame"},
                                      {"ProductName", hl}};
    // bom is the intact image that every damaged row starts from.
    const QByteArray bom = teste::imagemComVersao(teste::x64, {ambos});
    QTest::newRow("x64, both strings") << bom << true << hl << "BootstrapPackagedGame";
    QTest::newRow("i386, only the description")
        << teste::imagemComVersao(teste::i386, {{{"FileDescription", "Terraria"}}}) << true << ""
        << "Terraria";
    // The product comes from the second table because the first has none. The description keeps
    // the first table's "Jogo" rather than "X", so the first value found wins.
    QTest::newRow("the first table without the product, the second with it")
        << teste::imagemComVersao(teste::x64,
                                  {{{"FileDescription", "Jogo"}},
                                   {{"ProductName", "Outro"}, {"FileDescription", "X"}}})
        << true << "Outro"
        << "Jogo";
    // Control characters are dropped, runs of spaces collapse to one, and the ends are trimmed,
    // giving "Hogwarts Legacy".
    QTest::newRow("control characters and runs of spaces")
        << teste::imagemComVersao(teste::x64, {{{"ProductName", "  Hogwarts \x07  Legacy\r\n"}}})
        << true << hl << "";
    // A product of only spaces cleans to empty. The block still counts as read.
    QTest::newRow("a blank product")
        << teste::imagemComVersao(teste::x64, {{{"ProductName", "   "}}}) << true << ""
        << "";
    // 201 characters is rejected as a name, leaving the product empty.
    QTest::newRow("a product too long to be a name")
        << teste::imagemComVersao(teste::x64, {{{"ProductName", QString(201, u'a')}}}) << true << ""
        << "";
    QTest::newRow("no resources") << teste::imagemPe(teste::x64) << false << ""
                                  << "";
    QTest::newRow("not an image") << QByteArray(4096, 'x') << false << ""
                                  << "";

    // Damaged and cut short: whole strings read before the damage are kept, nothing past it.
    QTest::newRow("cut inside the product's text")
        << bom.left(bom.indexOf(utf16("Legacy"))) << true << ""
        << "BootstrapPackagedGame";
    // Cutting at the version block's start leaves resources that point past the data, so nothing
    // is read.
    QTest::newRow("cut before the version block") << bom.left(teste::blocoDaVersao) << false << ""
                                                  << "";
    // The PE header at 0x40, plus 24 bytes of signature and file header, plus a 0xF0-byte optional
    // header, reaches the section table. Cutting 20 bytes into it leaves the first section
    // incomplete.
    QTest::newRow("cut inside the section table") << bom.left(0x40 + 24 + 0xF0 + 20) << false << ""
                                                  << "";
    QByteArray b = bom;
    // The root block's length field claims 0xFFFF bytes. Reading is bounded by the data actually
    // present, so both strings still come out.
    poe16(b, teste::blocoDaVersao, 0xFFFF);
    QTest::newRow("a root block claiming 64 KiB") << b << true << hl << "BootstrapPackagedGame";
    b = bom;
    // A length of 4 is smaller than the 6-byte block header, so the root is rejected.
    poe16(b, teste::blocoDaVersao, 4);
    QTest::newRow("a root block shorter than its header") << b << false << ""
                                                          << "";
    b = bom;
    // The first UTF-16 unit 'V' is replaced by 'X', so the root key no longer reads
    // VS_VERSION_INFO and is rejected.
    b.replace(b.indexOf(utf16("VS_VERSION_INFO")), 2, utf16("X"));
    QTest::newRow("a root block of another key") << b << false << ""
                                                 << "";
    b = bom;
    // A zero length on the FileDescription block ends the table there, so ProductName, which
    // follows it, is lost too.
    poe16(b, blocoDe(b, "FileDescription"), 0);
    QTest::newRow("a string of length zero stops its table") << b << true << ""
                                                             << "";
    b = bom;
    // ProductName's length now runs past its table, so that string is dropped. The description,
    // read before it, is kept.
    poe16(b, blocoDe(b, "ProductName"), 0x2000);
    QTest::newRow("a string running past its table") << b << true << ""
                                                     << "BootstrapPackagedGame";
    b = bom;
    // The data entry's size field, four bytes after its address, claims 4 GiB. The read is still
    // limited to the file, and both strings survive.
    poe32(b, teste::entradaDaVersao + 4, 0xFFFFFFFFu);
    QTest::newRow("a data entry claiming 4 GiB") << b << true << hl << "BootstrapPackagedGame";
    b = bom;
    // The data entry's address is moved to a place no section covers, so it cannot be mapped to a
    // file offset.
    poe32(b, teste::entradaDaVersao, 0x7FFFFF00u);
    QTest::newRow("a data entry outside every section") << b << false << ""
                                                        << "";
    b = bom;
    // The first directory entry's offset, at 0x14, is set to subdirectory bit 0x80000000 with
    // offset 0, which points back to the root. The loop must be refused.
    poe32(b, teste::inicioDosRecursos + 0x14, 0x80000000u);
    QTest::newRow("a directory pointing back to the root") << b << false << ""
                                                           << "";
    b = bom;
    // Named and ID entry counts at offsets 12 and 14 both become 65,535, making 131,070 entries,
    // far more than the data holds.
    poe16(b, teste::inicioDosRecursos + 12, 0xFFFF);
    poe16(b, teste::inicioDosRecursos + 14, 0xFFFF);
    QTest::newRow("a directory claiming 131,070 entries") << b << false << ""
                                                          << "";
    b = bom;
    // Offset 20 into the first section header is its raw-data pointer, moved here past the end of
    // the file.
    poe32(b, 0x40 + 24 + 0xF0 + 20, 0xFFFFFF00u);
    QTest::newRow("a section past the end of the file") << b << false << ""
                                                        << "";
    b = bom;
    // Offset 0x46 is the section count right after the machine field, raised to 65,535 in an image
    // with one section.
    poe16(b, 0x40 + 6, 0xFFFF);
    QTest::newRow("65,535 sections in a file of one") << b << false << ""
                                                      << "";
}

void TstDeteccao::versao() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, lida);
    QFETCH(QString, produto);
    QFETCH(QString, descricao);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // Reads straight from memory, so damaged bytes never need to be written to disk.
    const std::optional<detail::TextosDaVersao> t = detail::textosDaVersao(buffer);
    QCOMPARE(bool(t), lida);
    // Strings are compared only when a block was read.
    if (!t) return;
    QCOMPARE(t->produto, produto);
    QCOMPARE(t->descricao, descricao);
}

// Each row gives the product and description written into an image, and the name expected back.
void TstDeteccao::nomeNaVersao_data() {
    QTest::addColumn<QString>("produto");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QString>("nome");  // empty: absent
    QTest::newRow("the product") << "Palworld"
                                 << "Pal"
                                 << "Palworld";
    // A product naming an engine is passed over in favour of the description.
    QTest::newRow("an engine's product: the description") << "Unreal Engine"
                                                          << "Hogwarts Legacy"
                                                          << "Hogwarts Legacy";
    QTest::newRow("both generic") << "UnityPlayer"
                                  << "BootstrapPackagedGame"
                                  << "";
    // Generic names are matched regardless of case and extra spaces, even with a trailing version
    // number.
    QTest::newRow("generic in another case and spacing") << "unreal  engine 5"
                                                         << "UNITYPLAYER"
                                                         << "";
    // Only a whole generic name is rejected. A product that merely begins with "Unity" is kept.
    QTest::newRow("a name that only starts like an engine") << "Unity of Command"
                                                            << ""
                                                            << "Unity of Command";
    QTest::newRow("no strings") << ""
                                << ""
                                << "";
}

void TstDeteccao::nomeNaVersao() {
    QFETCH(QString, produto);
    QFETCH(QString, descricao);
    QFETCH(QString, nome);
    teste::TabelaDeVersao tabela;
    // Empty strings are left out of the table entirely, so the "no strings" row builds an image
    // whose table has no entries.
    if (!produto.isEmpty()) tabela.append({"ProductName", produto});
    if (!descricao.isEmpty()) tabela.append({"FileDescription", descricao});
    QTemporaryDir d;
    // The image is written under Jogo in the temporary folder, with one string table.
    const QString exe = teste::exeComVersao(d.path(), "Jogo/jogo.exe", teste::x64, {tabela});
    QCOMPARE(lumora::nomeNaVersao(exe), nome.isEmpty() ? std::nullopt : std::optional(nome));
    // A folder is no image.
    QCOMPARE(lumora::nomeNaVersao(d.path()), std::nullopt);
}
