// The whole scan over the demo profile with one place made unreadable, looping or gone: the
// report still comes, the place is noted, and the games of the other stores are intact.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/base/trabalho.h"
#include "core/scan/fonte_io.h"

#include <unistd.h>

using namespace lumora;

namespace {

// Three kinds of damage: strip all permissions from a folder, strip them from a file, or replace a
// folder with a link into a loop.
enum class Dano { pastaTrancada, arquivoTrancado, laco };

// Steam's install folder relative to the profile root; several of the damaged places sit under it.
const QString steam = QStringLiteral("Program Files (x86)/Steam");

// A fresh demo profile that the nobody user can read, with a Temp folder it can write to.
struct Perfil {
    // Removed along with its contents when the Perfil goes out of scope.
    QTemporaryDir dir;
    // Starts from this process's environment and then takes the variables the generator writes to
    // its ambiente file.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();

    bool gerar() {
        // The generator script lives in the source tree named by LUMORA_FONTE and writes the demo
        // profile into dir.
        const QString gerador =
            qEnvironmentVariable("LUMORA_FONTE") + "/tools/perfil/gerar_perfil.py";
        QProcess gerar;
        gerar.setStandardOutputFile(QProcess::nullDevice());
        gerar.start("python3", {gerador, dir.path()});
        // Gives the generator up to 60 s; a timeout or a nonzero exit fails the setup.
        if (!gerar.waitForFinished(60000) || gerar.exitCode() != 0) return false;
        // Opens the temporary root for group and others, so a scan running as another user can
        // enter the profile.
        QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther |
                                              QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        // Mode 1777, as on /tmp: anyone may write there, and the sticky bit stops users from
        // deleting each other's files.
        QProcess::execute("chmod", {"1777", dir.filePath("Temp")});
        QFile f(dir.filePath("ambiente"));
        if (!f.open(QIODevice::ReadOnly)) return false;
        // Each NAME=VALUE line overrides the inherited variable. Lines with no '=' or starting
        // with one are skipped, and a value may itself contain '='.
        for (const QByteArray& linha : f.readAll().split('\n')) {
            const qsizetype igual = linha.indexOf('=');
            if (igual > 0)
                ambiente.insert(QString::fromUtf8(linha.left(igual)),
                                QString::fromUtf8(linha.mid(igual + 1)));
        }
        return true;
    }
    QString caminho(const QString& relativo) const { return dir.filePath(relativo); }
};

// `alvo` becomes a link into a loop of two links beside it.
bool emLaco(const QString& alvo) {
    // The original is moved aside first; then laco1 and laco2 point at each other and alvo points
    // at laco1, so resolving alvo never ends.
    const QString pai = QFileInfo(alvo).path();
    if (!QDir().rename(alvo, alvo + ".original")) return false;
    // laco1 is created pointing at laco2 before laco2 exists, which works because a symbolic link
    // may dangle.
    return QFile::link(pai + "/laco2", pai + "/laco1") &&
           QFile::link(pai + "/laco1", pai + "/laco2") && QFile::link(pai + "/laco1", alvo);
}

struct Saida {
    // Stays -1 when the scan doesn't finish in time.
    int codigo = -1;
    QJsonObject json;
    QByteArray erro;
};

// Runs lumora-inspect scan with the profile's environment, optionally through setpriv as uid and
// gid 65534 with supplementary groups cleared. It returns the exit code, the stdout parsed as a
// JSON object, and stderr.
Saida scanComo(const Perfil& p, bool comoNinguem) {
    const QString inspect = qEnvironmentVariable("LUMORA_BIN") + "/lumora-inspect";
    QProcess proc;
    proc.setProcessEnvironment(p.ambiente);
    if (comoNinguem)
        proc.start("setpriv",
                   {"--reuid=65534", "--regid=65534", "--clear-groups", inspect, "scan"});
    else
        proc.start(inspect, {"scan"});
    Saida s;
    // After 120 s it gives up and returns the default Saida, whose -1 code fails the caller's
    // exit-code check.
    if (!proc.waitForFinished(120000)) return s;
    s.codigo = proc.exitCode();
    s.json = QJsonDocument::fromJson(proc.readAllStandardOutput()).object();
    s.erro = proc.readAllStandardError();
    return s;
}

QStringList titulos(const QJsonObject& json) {
    QStringList t;
    for (const QJsonValue& j : json.value("revelacao").toObject().value("jogos").toArray())
        t.append(j.toObject().value("titulo").toString());
    return t;
}

QStringList notas(const QJsonObject& json) {
    QStringList n;
    for (const QJsonValue& v : json.value("notas").toArray()) n.append(v.toString());
    return n;
}

// Permission bits don't stop root, so locking only has an effect when the scan can run as another
// user. That requires running as root, to drop privileges, and finding setpriv on the PATH.
bool podeTrocarDeUsuario() {
    return geteuid() == 0 && !QStandardPaths::findExecutable("setpriv").isEmpty();
}

// Runs the loading pipeline inside this process and returns the last state it emitted.
Carga ultimoEstado(const LeitoresDoScan& leitores) {
    Relogio semRitmo = Relogio::doSistema();
    // A clock whose waits return at once, so pacing delays in the load don't slow the test.
    semRitmo.esperar = [](std::chrono::microseconds, std::stop_token) {};
    std::optional<Carga> ultimo;
    QEventLoop laco;
    Assinatura a = detail::carregar(std::nullopt, leitores, semRitmo)
                       .ouvir([&](const Carga& c) { ultimo = c; }, {}, [&] { laco.quit(); });
    // Safety net: the loop also quits after 60 s if the end never arrives.
    QTimer::singleShot(60000, &laco, &QEventLoop::quit);
    laco.exec();
    // Waits up to 5 s for background work before the result is used.
    esperarTrabalhos(5000);
    // If no state arrived at all, a Falhou is returned so the caller's check reports it.
    return ultimo.value_or(Carga(Falhou{QStringLiteral("sem estado")}));
}

}  // namespace

class TstDanos : public QObject {
    Q_OBJECT
private slots:
    void lugarIlegivel_data();
    void lugarIlegivel();
    void someNoMeioDaLeitura_data();
    void someNoMeioDaLeitura();
};

void TstDanos::lugarIlegivel_data() {
    QTest::addColumn<QString>("alvo");  // below the profile
    QTest::addColumn<Dano>("dano");
    QTest::addColumn<QString>("nota");     // in some note, beside the cause; empty: none needed
    QTest::addColumn<QString>("intacto");  // a game of another place that must stay

    // One readable place: the folder to lock or loop, a file inside it to lock, the file name its
    // note should show, and a game from elsewhere that must survive.
    struct Lugar {
        const char* nome;
        QString pasta;
        QString arquivo;
        QString notaDoArquivo;  // what the note of the file names
        QString intacto;
    };
    const QString witcher = QStringLiteral("The Witcher 3: Wild Hunt");
    const QList<Lugar> lugares = {
        {"steamapps", steam + "/steamapps", steam + "/steamapps/appmanifest_413150.acf",
         "appmanifest_413150.acf", witcher},
        {"userdata", steam + "/userdata", steam + "/userdata/111111111/config/localconfig.vdf",
         "localconfig.vdf", witcher},
        {"appcache", steam + "/appcache", steam + "/appcache/appinfo.vdf", "appinfo.vdf", witcher},
        {"appcache/stats", steam + "/appcache/stats",
         steam + "/appcache/stats/UserGameStatsSchema_620.bin", "UserGameStatsSchema_620.bin",
         witcher},
        {"Epic manifests", "ProgramData/Epic/EpicGamesLauncher/Data/Manifests",
         "ProgramData/Epic/EpicGamesLauncher/Data/Manifests/00000000000000000000000000000000.item",
         "00000000000000000000000000000000.item", witcher},
        {"Xbox drive", "D/XboxGames", "D/XboxGames/Forza Horizon 5/Content/MicrosoftGame.config",
         "MicrosoftGame.config", witcher},
        {"added game", "Jogos/Moonlighter 2", "Jogos/Moonlighter 2/Moonlighter2.exe", QString(),
         witcher},
    };
    // Each place gives three rows: locked folder, locked file and link loop. The added game has no
    // file note, so its locked-file row only checks that the report survives.
    for (const Lugar& l : lugares) {
        // For folder damage the note names the folder's last component, such as steamapps or
        // Moonlighter 2.
        const QString pasta = QFileInfo(l.pasta).fileName();
        QTest::addRow("%s: locked folder", l.nome)
            << l.pasta << Dano::pastaTrancada << pasta << l.intacto;
        QTest::addRow("%s: locked file", l.nome)
            << l.arquivo << Dano::arquivoTrancado << l.notaDoArquivo << l.intacto;
        QTest::addRow("%s: link loop", l.nome) << l.pasta << Dano::laco << pasta << l.intacto;
    }
}

void TstDanos::lugarIlegivel() {
    QFETCH(QString, alvo);
    QFETCH(Dano, dano);
    QFETCH(QString, nota);
    QFETCH(QString, intacto);
    // Permission damage needs a second user; a link loop breaks resolution even for root, so loop
    // rows are never skipped.
    const bool trancado = dano != Dano::laco;
    if (trancado && !podeTrocarDeUsuario())
        QSKIP("root reads everything: needs root and setpriv to read as another user");
    Perfil p;
    QVERIFY(p.gerar());
    const QString caminho = p.caminho(alvo);
    QVERIFY2(QFileInfo::exists(caminho), qPrintable(caminho));
    if (trancado)
        QVERIFY(QFile::setPermissions(caminho, QFileDevice::Permissions{}));
    else
        QVERIFY(emLaco(caminho));

    // The scan runs as the other user when possible; otherwise (loop rows only) it runs as the
    // current user.
    const Saida s = scanComo(p, podeTrocarDeUsuario());
    // A damaged place must not fail the scan: exit code 0 and state Pronto.
    QVERIFY2(s.codigo == 0, s.erro.constData());
    QCOMPARE(s.json.value("carga").toString(), QStringLiteral("Pronto"));
    QVERIFY(titulos(s.json).contains(intacto));
    if (nota.isEmpty()) return;
    const QString causa =
        trancado ? QStringLiteral("acesso negado") : QStringLiteral("há links em laço no caminho");
    const QStringList n = notas(s.json);
    bool achou = false;
    // One note line must carry both the place and the cause, not each in a different line.
    for (const QString& linha : n) achou = achou || (linha.contains(nota) && linha.contains(causa));
    QVERIFY2(achou, qPrintable(n.join(u'\n')));
}

void TstDanos::someNoMeioDaLeitura_data() {
    QTest::addColumn<QString>("alvo");
    QTest::newRow("steamapps") << steam + "/steamapps";
    QTest::newRow("userdata") << steam + "/userdata";
    QTest::newRow("appcache") << steam + "/appcache";
    QTest::newRow("appcache/stats") << steam + "/appcache/stats";
}

void TstDanos::someNoMeioDaLeitura() {
    // The folder goes after discovery has listed it, before the library and the achievements
    // read it.
    QFETCH(QString, alvo);
    Perfil p;
    QVERIFY(p.gerar());
    // ultimoEstado reads inside this process, so the profile's variables, except PATH, are copied
    // into this process's own environment.
    for (const QString& nome : p.ambiente.keys())
        if (nome != "PATH") qputenv(nome.toUtf8().constData(), p.ambiente.value(nome).toUtf8());
    LeitoresDoScan leitores = LeitoresDoScan::doSistema();
    const auto procurar = leitores.procurar;
    const QString caminho = p.caminho(alvo);
    // Wraps discovery: the real one runs first and the folder is deleted right after, so the later
    // readers find it gone.
    leitores.procurar = [procurar, caminho](const std::optional<QString>& pasta) {
        Procura achado = procurar(pasta);
        QDir(caminho).removeRecursively();
        return achado;
    };
    const Carga c = ultimoEstado(leitores);
    // On failure, the Falhou message is shown.
    QVERIFY2(std::holds_alternative<Pronto>(c),
             qPrintable(std::holds_alternative<Falhou>(c) ? std::get<Falhou>(c).mensagem : ""));
    // Confirms the wrapper actually ran and deleted the folder.
    QVERIFY(!QFileInfo::exists(caminho));
    QStringList t;
    for (const JogoAchado& j : std::get<Pronto>(c).revelacao.jogos()) t.append(j.titulo);
    // Both games must still be listed despite the folder vanishing mid-scan.
    QVERIFY(t.contains("The Witcher 3: Wild Hunt"));
    QVERIFY(t.contains("Hades II"));
}

QTEST_GUILESS_MAIN(TstDanos)
#include "tst_danos.moc"
