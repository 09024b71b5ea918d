// Games the player adds by hand: evaluation of what was pointed at, the list file, and
// additions racing from threads and from processes.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "apoio/pe.h"
#include "core/base/arquivo.h"
#include "core/base/trava.h"
#include "core/games/adicionados.h"

using namespace lumora;

namespace {

// A child process adds each path of LUMORA_TESTE_CAMINHOS (one a line) to LUMORA_TESTE_LISTA.
constexpr char varLista[] = "LUMORA_TESTE_LISTA";
// corridaDeProcessos joins the paths with '\n' and filho splits them back on '\n', so each path
// must fit on one line.
constexpr char varCaminhos[] = "LUMORA_TESTE_CAMINHOS";
// A child process takes the lock LUMORA_TESTE_SEGURAR, says so, and keeps it until killed.
constexpr char varSegurar[] = "LUMORA_TESTE_SEGURAR";

// Child mode for travaDeQuemMorreu. It tries for the lock with a limit of 10000 and exits 1 if it
// is not obtained. Otherwise it prints "travada" and sleeps ten minutes, so only a kill ends it
// while it still holds the lock.
int segurar() {
    Trava t(qEnvironmentVariable(varSegurar));
    if (!t.travar(10000).ok()) return 1;
    std::puts("travada");
    // stdout to a pipe is buffered; without the flush the parent's waitForReadyRead would see
    // nothing.
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::minutes(10));
    return 0;
}

// Child mode for corridaDeProcessos. It adds each path in turn and exits 1 at the first result
// that is not Adicionado, so the parent's exit-code check catches any refusal.
int filho() {
    const QString lista = qEnvironmentVariable(varLista);
    for (const QString& c : qEnvironmentVariable(varCaminhos).split(u'\n'))
        if (!std::holds_alternative<Adicionado>(adicionarJogo(lista, c))) return 1;
    return 0;
}

// Gives the refusal sentence, or an empty string when the addition was accepted, so the tests
// compare one string whichever variant came back.
QString motivo(const Adicao& a) {
    const auto* r = std::get_if<Recusado>(&a);
    return r ? r->motivo : QString();
}

// Restores a variable of the environment when the test ends.
struct Variavel {
    // antes holds the old value. tinha records whether the variable was set at all, since an empty
    // value and an unset variable are told apart.
    QByteArray nome, antes;
    bool tinha;
    Variavel(const char* n, const QString& valor, bool definir)
        : nome(n), antes(qgetenv(n)), tinha(qEnvironmentVariableIsSet(n)) {
        if (definir)
            qputenv(n, valor.toUtf8());
        else
            qunsetenv(n);
    }
    // Restores the old value, or unsets the variable, so later tests see the environment as it
    // was.
    ~Variavel() {
        if (tinha)
            qputenv(nome.constData(), antes);
        else
            qunsetenv(nome.constData());
    }
};

// An immutable folder refuses writes even to root; undone in every path.
struct Imutavel {
    QString pasta;
    // The exit codes of chattr are not checked. falhasDaLista finds out whether the flag took
    // effect by trying to write into the folder.
    explicit Imutavel(const QString& p) : pasta(p) { QProcess::execute("chattr", {"+i", pasta}); }
    ~Imutavel() { QProcess::execute("chattr", {"-i", pasta}); }
};

// Games of one executable each: `base`/`nome`/`nome`.exe.
QStringList jogos(const QString& base, const QString& prefixo, int n) {
    // Creates n x64 executables, each in its own folder, and returns the folders in order of
    // creation. For example, prefix "Jogo" with n 2 gives base/Jogo0 holding Jogo0.exe and
    // base/Jogo1 holding Jogo1.exe.
    QStringList r;
    for (int i = 0; i < n; ++i) {
        const QString nome = prefixo + QString::number(i);
        teste::exe(base, nome + u'/' + nome + ".exe", teste::x64);
        r << base + u'/' + nome;
    }
    return r;
}

QStringList semPrefixo(const QString& base, const QStringList& l) {
    QStringList r;
    // Turns absolute results back into paths relative to base, so the table rows stay short.
    for (const QString& c : l) r << QDir(base).relativeFilePath(c);
    return r;
}

}  // namespace

// Each test builds its files inside its own QTemporaryDir, which is removed when the test's scope
// ends.
class TstAdicionados : public QObject {
    Q_OBJECT
private slots:
    void avaliar_data();
    void avaliar();
    void nomeDaVersao_data();
    void nomeDaVersao();
    void raizDoDisco();
    void caminhoQueNaoServe_data();
    void caminhoQueNaoServe();
    void jogosDentroDe_data();
    void jogosDentroDe();
    void variosJogos_data();
    void variosJogos();
    void lojaQueJaConhece_data();
    void lojaQueJaConhece();
    void arquivoDaLista_data();
    void arquivoDaLista();
    void lerListaDeOutroEditor();
    void mesmoJogoDuasVezes_data();
    void mesmoJogoDuasVezes();
    void gravaCrLfSemMarcaPorCimaDoNovo();
    void recusadoNaoGrava();
    void apagadoFicaNaLista();
    void falhasDaLista();
    void corridaDeThreads();
    void corridaDeProcessos();
    void travaDeQuemMorreu();
};

// Rows for avaliarCaminho: the files to create, the path pointed at, and either the exact refusal
// sentence or the expected title, game folder and executable.
void TstAdicionados::avaliar_data() {
    QTest::addColumn<QStringList>("exes");    // relative paths of x64 executables
    QTest::addColumn<QStringList>("outros");  // relative paths of text files
    QTest::addColumn<QString>("apontado");
    QTest::addColumn<QString>("recusa");    // the sentence, or empty when accepted
    QTest::addColumn<QStringList>("jogo");  // titulo, pasta, executavel (relative)

    QTest::newRow("a folder that holds the executable")
        << QStringList{"Games/Hades/Hades.exe"} << QStringList{} << "Games/Hades"
        << "" << QStringList{"Hades", "Games/Hades", "Games/Hades/Hades.exe"};
    // With executables in both bin and x64, the one in bin is chosen, and neither subfolder counts
    // as a separate game.
    QTest::newRow("executables only in bin and x64 of the folder")
        << QStringList{"Jogos/Celeste/bin/Celeste.exe", "Jogos/Celeste/x64/Celeste64.exe"}
        << QStringList{} << "Jogos/Celeste"
        << "" << QStringList{"Celeste", "Jogos/Celeste", "Jogos/Celeste/bin/Celeste.exe"};
    // Pointing at x64 climbs to its parent, so the title and folder are those of Games/Hades.
    QTest::newRow("a technical folder inside the game gives the game")
        << QStringList{"Games/Hades/x64/Hades.exe"} << QStringList{} << "Games/Hades/x64"
        << "" << QStringList{"Hades", "Games/Hades", "Games/Hades/x64/Hades.exe"};
    // The pointed launcher is swapped for the Win64 shipping build under Hades/Binaries, while the
    // title and folder stay Games/Hades.
    QTest::newRow("a launcher pointed at: the shipping build beside it")
        << QStringList{"Games/Hades/Hades.exe",
                       "Games/Hades/Hades/Binaries/Win64/Hades-Win64-Shipping.exe"}
        << QStringList{} << "Games/Hades/Hades.exe"
        << ""
        << QStringList{"Hades", "Games/Hades",
                       "Games/Hades/Hades/Binaries/Win64/Hades-Win64-Shipping.exe"};
    // In a folder named Game the pointed launcher is kept as it is, and no shipping build is
    // looked for.
    QTest::newRow("a launcher in a folder named Game: no naming folder, no shipping lookup")
        << QStringList{"Games/Game/Game.exe",
                       "Games/Game/Game/Binaries/Win64/Game-Win64-Shipping.exe"}
        << QStringList{} << "Games/Game/Game.exe"
        << "" << QStringList{"Game", "Games/Game", "Games/Game/Game.exe"};
    // Pointing straight at the shipping build keeps it. The title and folder come from the
    // outermost folder, Stray, not from Hk.
    QTest::newRow("the shipping build pointed at")
        << QStringList{"Games/Stray/Stray.exe",
                       "Games/Stray/Hk/Binaries/Win64/"
                       "Stray-Win64-Shipping.exe"}
        << QStringList{} << "Games/Stray/Hk/Binaries/Win64/Stray-Win64-Shipping.exe"
        << ""
        << QStringList{"Stray", "Games/Stray",
                       "Games/Stray/Hk/Binaries/Win64/Stray-Win64-Shipping.exe"};
    // The engine layout names the game by its outermost folder, not the project's short name.
    QTest::newRow("the engine layout's folder pointed at")
        << QStringList{"Games/Palworld/Pal/Binaries/Win64/Palworld-Win64-Shipping.exe"}
        << QStringList{} << "Games/Palworld/Pal/Binaries/Win64"
        << ""
        << QStringList{"Palworld", "Games/Palworld",
                       "Games/Palworld/Pal/Binaries/Win64/Palworld-Win64-Shipping.exe"};
    // Binaries sits directly in Phoenix, so Phoenix is the game and gives the title, not the
    // HogwartsLegacy part of the file name.
    QTest::newRow("the engine layout right in a container keeps the short name")
        << QStringList{"Games/Phoenix/Binaries/Win64/HogwartsLegacy-Win64-Shipping.exe"}
        << QStringList{} << "Games/Phoenix/Binaries/Win64/HogwartsLegacy-Win64-Shipping.exe"
        << ""
        << QStringList{"Phoenix", "Games/Phoenix",
                       "Games/Phoenix/Binaries/Win64/HogwartsLegacy-Win64-Shipping.exe"};
    // The .exe suffix is matched without regard to case.
    QTest::newRow("an upper-case .EXE")
        << QStringList{"Games/Doom/DOOM.EXE"} << QStringList{} << "Games/Doom/DOOM.EXE"
        << "" << QStringList{"Doom", "Games/Doom", "Games/Doom/DOOM.EXE"};
    // In a container folder the title is the file name without its extension, and the folder is
    // the file's parent.
    QTest::newRow("an executable directly in a container folder")
        << QStringList{"Downloads/tetris.exe"} << QStringList{} << "Downloads/tetris.exe"
        << "" << QStringList{"tetris", "Downloads", "Downloads/tetris.exe"};
    // An executable in a subfolder of a game does not turn the folder into one that holds two
    // games.
    QTest::newRow("a game with another executable below it")
        << QStringList{"Serie/Serie.exe", "Serie/Extra/Extra.exe"} << QStringList{} << "Serie"
        << "" << QStringList{"Serie", "Serie", "Serie/Serie.exe"};
    // The names in the refusal are sorted ignoring case, so alpha comes before Zeta.
    QTest::newRow("two games, sorted ignoring case")
        << QStringList{"Colecao/Zeta/Zeta.exe", "Colecao/alpha/bin/alpha.exe"} << QStringList{}
        << "Colecao"
        << "Essa pasta tem mais de um jogo dentro: alpha e Zeta. Aponte a pasta "
           "de um deles, ou o .exe."
        << QStringList{};
    // Past three games, only the first three are named and the rest are counted: five games give
    // "A, B, C e mais 2".
    QTest::newRow("five games")
        << QStringList{"Colecao/E/E.exe", "Colecao/D/D.exe", "Colecao/C/C.exe", "Colecao/B/B.exe",
                       "Colecao/A/A.exe"}
        << QStringList{} << "Colecao"
        << "Essa pasta tem mais de um jogo dentro: A, B, C e mais 2. Aponte a pasta de um "
           "deles, ou o .exe."
        << QStringList{};
    // Folders that hold many programs are refused in capitals and in Portuguese alike.
    const QString container = "Essa pasta guarda vários programas. Escolha a pasta de um jogo só.";
    QTest::newRow("Program Files in capitals")
        << QStringList{"PROGRAM FILES/Hades/Hades.exe"} << QStringList{} << "PROGRAM FILES"
        << container << QStringList{};
    QTest::newRow("a Portuguese container")
        << QStringList{"Área de Trabalho/Hades/Hades.exe"} << QStringList{} << "Área de Trabalho"
        << container << QStringList{};
    QTest::newRow("steamapps/common")
        << QStringList{"steamapps/common/Hades/Hades.exe"} << QStringList{} << "steamapps/common"
        << container << QStringList{};
    // A non-executable file is refused, even though a game sits beside it.
    QTest::newRow("a text file") << QStringList{"Games/Hades/Hades.exe"}
                                 << QStringList{"Games/Hades/leia-me.txt"}
                                 << "Games/Hades/leia-me.txt"
                                 << "Escolha o executável do jogo, o arquivo .exe, ou a pasta dele."
                                 << QStringList{};
    QTest::newRow("a path that is gone")
        << QStringList{} << QStringList{} << "Games/Sumiu"
        << "Esse caminho não existe mais no disco." << QStringList{};
    // unins000.exe does not count, and jogo.exe here is a text file, so no game remains in the
    // folder.
    QTest::newRow("a folder with only an uninstaller")
        << QStringList{"Games/Velho/unins000.exe"} << QStringList{"Games/Velho/jogo.exe"}
        << "Games/Velho"
        << "Não achei o executável de um jogo nessa pasta. Escolha a pasta onde ele está "
           "instalado."
        << QStringList{};
}

void TstAdicionados::avaliar() {
    QFETCH(QStringList, exes);
    QFETCH(QStringList, outros);
    QFETCH(QString, apontado);
    QFETCH(QString, recusa);
    QFETCH(QStringList, jogo);
    QTemporaryDir d;
    // Every executable in these rows is x64.
    for (const QString& e : exes) teste::exe(d.path(), e, teste::x64, 1000);
    for (const QString& o : outros) teste::arquivo(d.path(), o, "texto");
    // Relative paths are taken from the working folder.
    const QString antes = QDir::currentPath();
    // avaliarCaminho reads relative paths against the current folder. It is switched to the
    // temporary folder and restored before any comparison, so a failed check cannot leave the
    // process in the wrong folder.
    QDir::setCurrent(d.path());
    const Adicao a = avaliarCaminho(apontado);
    QDir::setCurrent(antes);
    QCOMPARE(motivo(a), recusa);
    // Refused rows stop here; the accepted ones go on to check the game.
    if (!recusa.isEmpty()) return;
    const JogoInstalado& j = std::get<Adicionado>(a).jogo;
    QCOMPARE(j.titulo, jogo[0]);
    // Games found this way are marked with the adicionado store.
    QCOMPARE(j.loja, Loja::adicionado);
    // The paths come back absolute and are made relative to the temporary folder to match the
    // table.
    QCOMPARE(QDir(d.path()).relativeFilePath(j.pasta), jogo[1]);
    QVERIFY(j.executavel);
    QCOMPARE(QDir(d.path()).relativeFilePath(*j.executavel), jogo[2]);
}

// Rows where the executable carries a version resource. A usable ProductName becomes the title,
// the generic "Unreal Engine" is ignored, and FileDescription is used when there is no product.
void TstAdicionados::nomeDaVersao_data() {
    QTest::addColumn<QString>("exe");  // relative, with the version resource
    QTest::addColumn<QString>("produto");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QString>("apontado");
    QTest::addColumn<QStringList>("jogo");  // titulo, pasta
    const QString hl = "Games/Phoenix/Binaries/Win64/HogwartsLegacy-Win64-Shipping.exe";
    QTest::newRow("the engine layout named by its product")
        << hl << "Hogwarts Legacy"
        << "BootstrapPackagedGame" << hl << QStringList{"Hogwarts Legacy", "Games/Phoenix"};
    QTest::newRow("generic engine names leave the folder's name")
        << "Games/Palworld/Pal/Binaries/Win64/Palworld-Win64-Shipping.exe"
        << "Unreal Engine"
        << "BootstrapPackagedGame"
        << "Games/Palworld" << QStringList{"Palworld", "Games/Palworld"};
    QTest::newRow("the description when there is no product")
        << "Games/Hades2/Hades2.exe"
        << ""
        << "Hades II"
        << "Games/Hades2" << QStringList{"Hades II", "Games/Hades2"};
}

void TstAdicionados::nomeDaVersao() {
    QFETCH(QString, exe);
    QFETCH(QString, produto);
    QFETCH(QString, descricao);
    QFETCH(QString, apontado);
    QFETCH(QStringList, jogo);
    QTemporaryDir d;
    teste::TabelaDeVersao tabela;
    // Empty columns leave the entry out of the table altogether, rather than writing an empty
    // value.
    if (!produto.isEmpty()) tabela.append({"ProductName", produto});
    if (!descricao.isEmpty()) tabela.append({"FileDescription", descricao});
    teste::exeComVersao(d.path(), exe, teste::x64, {tabela});
    // The path is absolute here, so the current folder does not matter.
    const Adicao a = avaliarCaminho(d.path() + u'/' + apontado);
    QVERIFY2(std::holds_alternative<Adicionado>(a), qPrintable(motivo(a)));
    const JogoInstalado& j = std::get<Adicionado>(a).jogo;
    QCOMPARE(j.titulo, jogo[0]);
    QCOMPARE(QDir(d.path()).relativeFilePath(j.pasta), jogo[1]);
    QCOMPARE(QDir(d.path()).relativeFilePath(*j.executavel), exe);
}

// The root of the file system is refused as a whole disk.
void TstAdicionados::raizDoDisco() {
    QCOMPARE(motivo(avaliarCaminho(QDir::rootPath())),
             QString("Isso é um disco inteiro. Escolha a pasta de um jogo."));
}

// Rows for paths that are neither a folder nor a regular file, or that cannot be opened.
void TstAdicionados::caminhoQueNaoServe_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("recusa");
    QTest::newRow("gone") << "sumiu"
                          << "Esse caminho não existe mais no disco.";
    QTest::newRow("fifo") << "fifo"
                          << "Esse caminho não é um arquivo nem uma pasta.";
    QTest::newRow("link loop") << "laco"
                               << "Não consegui abrir esse caminho: há links em laço no caminho.";
    QTest::newRow("name over the length limit")
        << "longo"
        << "Não consegui abrir esse caminho: o caminho é longo demais.";
}

// Each kind is built at Jogo/jogo.exe. "sumiu" creates nothing there, so the path is simply gone.
void TstAdicionados::caminhoQueNaoServe() {
    QFETCH(QString, tipo);
    QFETCH(QString, recusa);
    QTemporaryDir d;
    QString c = d.filePath("Jogo/jogo.exe");
    QVERIFY(QDir().mkpath(d.filePath("Jogo")));
    if (tipo == "fifo") {
        // mkfifo must succeed, or the row would test a missing path instead of a special file.
        QCOMPARE(QProcess::execute("mkfifo", {c}), 0);
    } else if (tipo == "laco") {
        // A link that points to itself makes resolving the path loop.
        QVERIFY(QFile::link(c, c));
    } else if (tipo == "longo") {
        // A name of 300 characters plus ".exe" is longer than the usual 255-byte limit on a name.
        c = d.filePath("Jogo/" + QString(300, u'x') + ".exe");
    }
    QCOMPARE(motivo(avaliarCaminho(c)), recusa);
}

// Rows for jogosDentroDe: from a list of executables, the distinct games strictly below P, each
// one named by its outermost folder under P.
void TstAdicionados::jogosDentroDe_data() {
    QTest::addColumn<QStringList>("exes");
    QTest::addColumn<QStringList>("esperado");
    // An executable of P itself, or one in P/bin, makes P the game, so nothing below it is
    // reported.
    QTest::newRow("the folder's own executable") << QStringList{"P/a.exe"} << QStringList{};
    QTest::newRow("its bin folder is the folder itself")
        << QStringList{"P/bin/a.exe"} << QStringList{};
    QTest::newRow("one game below, one at the top")
        << QStringList{"P/Jogo/j.exe", "P/a.exe"} << QStringList{};
    QTest::newRow("outside the folder") << QStringList{"P/Jogo/j.exe", "Q/k.exe"} << QStringList{};
    // Nested games fold into the outermost folder below P, and x64 climbs to Beta. The results
    // come sorted by name.
    QTest::newRow("nested games by the outermost")
        << QStringList{"P/Jogo/Mod/m.exe", "P/Jogo/j.exe", "P/Beta/x64/b.exe"}
        << QStringList{"P/Beta", "P/Jogo"};
    // b is reported once despite its two executables, and the order ignores case: a, b, B2.
    QTest::newRow("each game once, by name")
        << QStringList{"P/b/1.exe", "P/B2/1.exe", "P/a/1.exe", "P/b/2.exe"}
        << QStringList{"P/a", "P/b", "P/B2"};
    // PX is outside P although its path starts with P, so containment is checked on whole folder
    // names.
    QTest::newRow("a folder that only starts like the pointed one is outside")
        << QStringList{"P/j/j.exe", "PX/k.exe"} << QStringList{};
}

void TstAdicionados::jogosDentroDe() {
    QFETCH(QStringList, exes);
    QFETCH(QStringList, esperado);
    // Pure path work: nothing needs to exist.
    const QString base = "/raiz/base";
    QStringList caminhos;
    for (const QString& e : exes) caminhos << base + u'/' + e;
    // The call is qualified with lumora:: because this slot has the same name.
    QCOMPARE(semPrefixo(base, lumora::jogosDentroDe(base + "/P", caminhos)), esperado);
}

void TstAdicionados::variosJogos_data() {
    QTest::addColumn<QStringList>("pastas");
    QTest::addColumn<QString>("nomes");
    // Two names are joined with "e", three with commas and "e", and past three the rest are
    // counted.
    QTest::newRow("two") << QStringList{"/x/A", "/x/B"} << "A e B";
    QTest::newRow("three") << QStringList{"/x/A", "/x/B", "/x/C"} << "A, B e C";
    QTest::newRow("four") << QStringList{"/x/A", "/x/B", "/x/C", "/x/D"} << "A, B, C e mais 1";
    QTest::newRow("five") << QStringList{"/x/A", "/x/B", "/x/C", "/x/D", "/x/E"}
                          << "A, B, C e mais 2";
}

void TstAdicionados::variosJogos() {
    QFETCH(QStringList, pastas);
    QFETCH(QString, nomes);
    QCOMPARE(detail::variosJogos(pastas), "Essa pasta tem mais de um jogo dentro: " + nomes +
                                              ". Aponte a pasta de um deles, ou o .exe.");
}

// Rows for lojaQueJaConhece, which finds a store game that already covers the added one.
void TstAdicionados::lojaQueJaConhece_data() {
    QTest::addColumn<QString>("pasta");
    QTest::addColumn<QString>("executavel");
    QTest::addColumn<QStringList>("lojas");  // store folders; "+" before a path: store adicionado
    QTest::addColumn<int>("achado");         // index in `lojas`, -1: none
    // The comparison ignores case, the direction of slashes and a trailing slash.
    QTest::newRow("same folder, other case and slashes")
        << "D:/Games/Hades/"
        << "" << QStringList{"d:\\games\\HADES"} << 0;
    // A folder below a store game's folder counts as that game.
    QTest::newRow("the folder below a store game") << "D:\\Games\\Hades\\x64"
                                                   << "" << QStringList{"D:\\Games\\Hades"} << 0;
    // When the folder matches nothing, an executable inside a store game's folder is enough; index
    // 1 picks Hades over Celeste.
    QTest::newRow("only the executable inside")
        << "D:\\Outro"
        << "D:\\Games\\Hades\\Hades.exe" << QStringList{"D:\\Games\\Celeste", "D:\\Games\\Hades"}
        << 1;
    // HadesII is not below Hades, because prefixes are matched on whole folder names.
    QTest::newRow("a name that only starts the same")
        << "D:\\Games\\HadesII"
        << "D:\\Games\\HadesII\\Hades2.exe" << QStringList{"D:\\Games\\Hades"} << -1;
    // Entries of the adicionado store are skipped, so the store folder D:\Games at index 1 is
    // found instead.
    QTest::newRow("added games are not stores")
        << "D:\\Games\\Hades"
        << "" << QStringList{"+D:\\Games\\Hades", "D:\\Games"} << 1;
    // A store game at a drive root covers everything on that drive.
    QTest::newRow("a store game at a drive root covers the drive")
        << "E:\\Hades"
        << "" << QStringList{"E:\\"} << 0;
    // Containment goes one way only: a store game below the added folder does not match it.
    QTest::newRow("a store game inside the added folder does not cover it")
        << "D:\\Games"
        << "" << QStringList{"D:\\Games\\Hades"} << -1;
}

void TstAdicionados::lojaQueJaConhece() {
    QFETCH(QString, pasta);
    QFETCH(QString, executavel);
    QFETCH(QStringList, lojas);
    QFETCH(int, achado);
    JogoInstalado jogo;
    jogo.titulo = "Jogo";
    jogo.loja = Loja::adicionado;
    jogo.pasta = pasta;
    if (!executavel.isEmpty()) jogo.executavel = executavel;
    QList<JogoInstalado> outros;
    for (const QString& l : lojas) {
        JogoInstalado o;
        o.titulo = l;
        // A leading "+" makes the entry an adicionado game and is stripped from its folder. All
        // other entries are given the epic store.
        o.loja = l.startsWith(u'+') ? Loja::adicionado : Loja::epic;
        o.pasta = l.startsWith(u'+') ? l.mid(1) : l;
        outros.push_back(o);
    }
    const auto r = lumora::lojaQueJaConhece(jogo, outros);
    // Each store game's title is its table string, so comparing titles tells which entry was
    // found.
    QCOMPARE(r ? r->titulo : QString(), achado < 0 ? QString() : lojas[achado]);
}

// Rows for arquivoDeAdicionados, which places the list under LOCALAPPDATA, or else under
// HOME/.local/share.
void TstAdicionados::arquivoDaLista_data() {
    QTest::addColumn<QString>("local");  // "-" unset
    QTest::addColumn<QString>("casa");
    QTest::addColumn<QString>("esperado");  // "" absent
    QTest::newRow("LOCALAPPDATA") << "/perfil/AppData/Local"
                                  << "/home/u"
                                  << "/perfil/AppData/Local/lumora/jogos-adicionados.txt";
    QTest::newRow("LOCALAPPDATA unset, HOME set")
        << "-"
        << "/home/u"
        << "/home/u/.local/share/lumora/jogos-adicionados.txt";
    // An empty LOCALAPPDATA counts as unset and falls back to HOME.
    QTest::newRow("LOCALAPPDATA empty, HOME set")
        << ""
        << "/home/u"
        << "/home/u/.local/share/lumora/jogos-adicionados.txt";
    // LOCALAPPDATA is unset and HOME is empty, so there is no place for the list.
    QTest::newRow("neither") << "-"
                             << ""
                             << "";
}

void TstAdicionados::arquivoDaLista() {
    QFETCH(QString, local);
    QFETCH(QString, casa);
    QFETCH(QString, esperado);
    // "-" means unset. Both variables are restored by Variavel when the test ends.
    const Variavel l("LOCALAPPDATA", local, local != "-");
    const Variavel h("HOME", casa, true);
    QCOMPARE(arquivoDeAdicionados().value_or(QString()), esperado);
}

void TstAdicionados::lerListaDeOutroEditor() {
    QTemporaryDir d;
    // UTF-16 little-endian with its mark, bare line feeds, a CR LF, blank lines and blanks.
    const QString texto = "  C:\\Jogos\\Ação\t\n\n   \nD:\\Games\\Hades\r\n\n/home/u/jogo  ";
    // The text is encoded by hand as UTF-16 little-endian after the FF FE mark, low byte first for
    // each code unit.
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : texto) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    const QString lista = teste::arquivo(d.path(), "lista.txt", bytes);
    // Each line is trimmed and blank lines are dropped. Both LF and CR LF end a line, and the
    // accented characters survive.
    QCOMPARE(lerAdicionados(lista),
             (QStringList{"C:\\Jogos\\Ação", "D:\\Games\\Hades", "/home/u/jogo"}));
    // A missing list reads as empty.
    QCOMPARE(lerAdicionados(d.path() + "/nao-existe.txt"), QStringList{});
    // A folder where the list should be is not read as empty; it throws FalhaDoSistema instead.
    QVERIFY_THROWS_EXCEPTION(FalhaDoSistema, lerAdicionados(d.path()));
}

// Rows that add the same game twice by different paths. The second addition still reports
// Adicionado but adds no line.
void TstAdicionados::mesmoJogoDuasVezes_data() {
    QTest::addColumn<QString>("primeiro");
    QTest::addColumn<QString>("segundo");
    QTest::newRow("folder, then executable") << "Games/Hades"
                                             << "Games/Hades/Hades.exe";
    QTest::newRow("executable, then folder") << "Games/Hades/Hades.exe"
                                             << "Games/Hades";
    QTest::newRow("the same folder written two ways") << "Games/Hades"
                                                      << "Games/./Hades/";
    QTest::newRow("launcher, then the folder") << "Games/Hades/Launcher.exe"
                                               << "Games/Hades";
}

void TstAdicionados::mesmoJogoDuasVezes() {
    QFETCH(QString, primeiro);
    QFETCH(QString, segundo);
    QTemporaryDir d;
    // A launcher and a shipping build sit beside Hades.exe, so all the rows point into the same
    // game.
    teste::exe(d.path(), "Games/Hades/Hades.exe", teste::x64, 5000);
    teste::exe(d.path(), "Games/Hades/Launcher.exe", teste::i386, 100);
    teste::exe(d.path(), "Games/Hades/Hades/Binaries/Win64/Hades-Win64-Shipping.exe", teste::x64,
               9000);
    const QString lista = d.path() + "/perfil/lumora/jogos-adicionados.txt";
    QVERIFY(std::holds_alternative<Adicionado>(adicionarJogo(lista, d.path() + u'/' + primeiro)));
    QVERIFY(std::holds_alternative<Adicionado>(adicionarJogo(lista, d.path() + u'/' + segundo)));
    // Only the first path is kept, as QDir::cleanPath writes it.
    QCOMPARE(lerAdicionados(lista), QStringList{QDir::cleanPath(d.path() + u'/' + primeiro)});
}

// The list is written in UTF-8 with no byte-order mark and a CR LF after every path, even for
// non-ASCII names.
void TstAdicionados::gravaCrLfSemMarcaPorCimaDoNovo() {
    QTemporaryDir d;
    const QStringList pastas = jogos(d.path() + "/Jogos", "Ação", 2);
    const QString lista = d.path() + "/lumora/jogos-adicionados.txt";
    // A leftover .novo sibling from an earlier write is overwritten and then removed.
    teste::arquivo(d.path(), "lumora/jogos-adicionados.txt.novo", "restos de uma gravação");
    for (const QString& p : pastas)
        QVERIFY(std::holds_alternative<Adicionado>(adicionarJogo(lista, p)));
    QFile f(lista);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), (pastas[0] + "\r\n" + pastas[1] + "\r\n").toUtf8());
    QVERIFY(!QFile::exists(lista + ".novo"));
}

void TstAdicionados::recusadoNaoGrava() {
    QTemporaryDir d;
    teste::arquivo(d.path(), "Games/leia.txt", "x");
    const QString lista = d.path() + "/lumora/jogos-adicionados.txt";
    // A refused path leaves no list file, not even an empty one.
    QVERIFY(std::holds_alternative<Recusado>(adicionarJogo(lista, d.path() + "/Games/leia.txt")));
    QVERIFY(!QFile::exists(lista));
}

// A game whose folder was deleted stays in the list and does not block later additions.
void TstAdicionados::apagadoFicaNaLista() {
    QTemporaryDir d;
    const QStringList pastas = jogos(d.path(), "Jogo", 2);
    const QString lista = d.path() + "/lumora/jogos-adicionados.txt";
    QVERIFY(std::holds_alternative<Adicionado>(adicionarJogo(lista, pastas[0])));
    QVERIFY(QDir(pastas[0]).removeRecursively());
    QCOMPARE(jogoDoCaminho(pastas[0]), std::nullopt);
    QVERIFY(std::holds_alternative<Adicionado>(adicionarJogo(lista, pastas[1])));
    // Both paths are still listed, in order of addition.
    QCOMPARE(lerAdicionados(lista), pastas);
}

// Every failure must give the prefix, the list's path, ": " and a reason, and must leave any old
// list as it was.
void TstAdicionados::falhasDaLista() {
    QTemporaryDir d;
    const QString jogo = jogos(d.path(), "Jogo", 1).first();
    const QString prefixo = "Não consegui guardar a lista de jogos em ";

    // The list's place is a folder: it cannot be read.
    const QString pastaNoLugar = teste::pasta(d.path(), "a/jogos-adicionados.txt");
    QVERIFY(motivo(adicionarJogo(pastaNoLugar, jogo)).startsWith(prefixo + pastaNoLugar + ": "));

    // The list's folder cannot be created: a file stands where it should be.
    teste::arquivo(d.path(), "b", "um arquivo");
    const QString semPasta = d.path() + "/b/jogos-adicionados.txt";
    QVERIFY(motivo(adicionarJogo(semPasta, jogo)).startsWith(prefixo + semPasta + ": "));

    // The sibling cannot be written: the old list stays whole.
    const QString lista = d.path() + "/c/jogos-adicionados.txt";
    teste::arquivo(d.path(), "c/jogos-adicionados.txt", "D:\\Antigo\r\n");
    // A folder where the .novo sibling goes stops the new version from being written, and the old
    // content reads back whole.
    teste::pasta(d.path(), "c/jogos-adicionados.txt.novo");
    QVERIFY(motivo(adicionarJogo(lista, jogo)).startsWith(prefixo + lista + ": "));
    QCOMPARE(lerAdicionados(lista), QStringList{"D:\\Antigo"});

    // A full disk, wherever the writing stops.
    const QString cheia = d.path() + "/f/jogos-adicionados.txt";
    teste::arquivo(d.path(), "f/jogos-adicionados.txt", "D:\\Antigo\r\n");
    // pular takes the values 0, 1 and 2, so the disk fills at different points of the save. Each
    // time the message is the full-disk one, the old list is unchanged and no .novo remains.
    for (int pular = 0; pular < 3; ++pular) {
        ensaio::falharAProxima(Operacao::Escrita, Causa::DiscoCheio, pular);
        const QString m = motivo(adicionarJogo(cheia, jogo));
        // The injected failure is cleared before the checks, so a failing QCOMPARE cannot leave it
        // armed for later tests.
        ensaio::limparFalhas();
        QCOMPARE(m, prefixo + cheia + ": o disco está cheio");
        QCOMPARE(lerAdicionados(cheia), QStringList{"D:\\Antigo"});
        QVERIFY(!QFile::exists(cheia + ".novo"));
    }

    // The list's folder refuses writes.
    const QString trancada = d.path() + "/e/jogos-adicionados.txt";
    teste::arquivo(d.path(), "e/jogos-adicionados.txt", "D:\\Antigo\r\n");
    {
        const Imutavel trava(d.path() + "/e");
        // If a file can still be created, the flag did not take effect and the case is skipped.
        // The destructor clears the flag either way.
        if (QFile(d.path() + "/e/x").open(QIODevice::WriteOnly))
            QSKIP("chattr +i is not available here");
        QCOMPARE(motivo(adicionarJogo(trancada, jogo)), prefixo + trancada + ": acesso negado");
    }
    // Read after the block, once the folder accepts writes again.
    QCOMPARE(lerAdicionados(trancada), QStringList{"D:\\Antigo"});
}

// Eight threads each add four different games to one list at the same time. All 32 must be
// accepted and all 32 must be in the list, so no addition overwrites another.
void TstAdicionados::corridaDeThreads() {
    QTemporaryDir d;
    const QString lista = d.path() + "/lumora/jogos-adicionados.txt";
    constexpr int threads = 8, cada = 4;
    std::vector<QStringList> porThread;
    QStringList todos;
    for (int t = 0; t < threads; ++t) {
        // The game folders are all created before any thread starts, so the threads race only on
        // the list.
        porThread.push_back(jogos(d.path(), QStringLiteral("T%1_").arg(t), cada));
        todos << porThread.back();
    }
    // glibc reads the time zone once, under a lock of its own that ThreadSanitizer cannot
    // see; the program's main thread always has by the time a worker adds a game.
    (void)QDateTime::currentDateTime().toLocalTime();
    std::vector<std::thread> ts;
    // Atomic because several threads increment it.
    std::atomic<int> aceitos = 0;
    for (int t = 0; t < threads; ++t)
        ts.emplace_back([&, t] {
            for (const QString& p : porThread[t])
                if (std::holds_alternative<Adicionado>(adicionarJogo(lista, p))) ++aceitos;
        });
    for (auto& t : ts) t.join();
    QCOMPARE(aceitos.load(), threads * cada);
    QStringList lidos = lerAdicionados(lista);
    // The order is whatever the threads reached first, so both sides are sorted before comparing.
    lidos.sort();
    todos.sort();
    QCOMPARE(lidos, todos);
}

// The same race across six processes, each one the test binary running in child mode.
void TstAdicionados::corridaDeProcessos() {
    QTemporaryDir d;
    const QString lista = d.path() + "/lumora/jogos-adicionados.txt";
    constexpr int processos = 6, cada = 4;
    QStringList todos;
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < processos; ++i) {
        const QStringList meus = jogos(d.path(), QStringLiteral("P%1_").arg(i), cada);
        todos << meus;
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LUMORA_TESTE_LISTA makes main run filho instead of the tests.
        env.insert(varLista, lista);
        env.insert(varCaminhos, meus.join(u'\n'));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        ps.push_back(std::move(p));
    }
    // Every child is started before any is awaited, so they run at the same time.
    for (auto& p : ps) p->start(QCoreApplication::applicationFilePath(), {});
    for (auto& p : ps) {
        // A nonzero exit code means some addition in that child was refused.
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
    }
    QStringList lidos = lerAdicionados(lista);
    lidos.sort();
    todos.sort();
    QCOMPARE(lidos, todos);
}

// A child takes the list's lock, the list path plus ".trava", and is killed while holding it. The
// next addition must still succeed, so a lock left by a dead process does not block.
void TstAdicionados::travaDeQuemMorreu() {
    QTemporaryDir d;
    const QString lista = d.path() + "/lumora/jogos-adicionados.txt";
    const QString jogo = jogos(d.path(), "Jogo", 1).first();
    // The folder must exist before the child can create the lock in it.
    QVERIFY(QDir().mkpath(d.path() + "/lumora"));
    QProcess dono;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(varSegurar, lista + ".trava");
    dono.setProcessEnvironment(env);
    dono.start(QCoreApplication::applicationFilePath(), {});
    // Waiting for "travada" proves the lock is held before the kill.
    QVERIFY(dono.waitForReadyRead(30000));
    QCOMPARE(dono.readAll().trimmed(), QByteArray("travada"));
    // Killed while holding it: no clean-up ran, yet the next addition goes through.
    dono.kill();
    QVERIFY(dono.waitForFinished(30000));
    QVERIFY(std::holds_alternative<Adicionado>(adicionarJogo(lista, jogo)));
    QCOMPARE(lerAdicionados(lista), QStringList{jogo});
}

// One binary plays three parts, chosen by the environment: lock holder, list-adding child, or test
// runner.
int main(int argc, char** argv) {
    // segurar runs before any QCoreApplication is created.
    if (qEnvironmentVariableIsSet(varSegurar)) return segurar();
    if (qEnvironmentVariableIsSet(varLista)) {
        // filho runs under a QCoreApplication, just as the tests do.
        QCoreApplication app(argc, argv);
        return filho();
    }
    QCoreApplication app(argc, argv);
    TstAdicionados t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_adicionados.moc"
