/*
 * Checks ultimaAtividade, which maps the folder keys of installed games to the newest modification
 * time found in one game's save folder under USERPROFILE. The cases cover a missing profile
 * variable, how deep the search goes, links, title matching across spellings, and folders that
 * hold nothing it counts.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "apoio/lojas.h"
#include "core/games/atividade.h"
#include "core/stores/comum.h"

using namespace lumora;

namespace {

// Every test game is an Xbox entry with no executable and a null creation time.
JogoInstalado jogo(const QString& titulo, const QString& pasta) {
    return {titulo, Loja::xbox, pasta, std::nullopt, QDateTime()};
}

// Save folder path, relative to the profile root.
const QString saves = "AppData/LocalLow/11BitStudios/Moonlighter 2 The Endless Vault";

}  // namespace

class TstAtividade : public QObject {
    Q_OBJECT
private slots:
    void semPerfil();
    void ultima();
    void pastaVazia();
};

void TstAtividade::semPerfil() {
    QTemporaryDir tmp;
    apoio::arquivo(tmp.path(), saves + "/save.dat");
    QProcessEnvironment amb;
    // A save exists on disk, but with no USERPROFILE in the environment nothing is found.
    QVERIFY(ultimaAtividade({jogo("Moonlighter 2", "D:\\M")}, amb).isEmpty());
}

void TstAtividade::ultima() {
    QTemporaryDir tmp;
    const QDateTime base(QDate(2024, 5, 1), QTime(10, 0));
    // Creates the file under the save folder and stamps it base plus the given number of hours.
    const auto em = [&](const QString& rel, int horas) {
        apoio::mudarHora(apoio::arquivo(tmp.path(), saves + "/" + rel), base.addSecs(horas * 3600));
    };
    em("raiz.dat", 0);
    em("a/um.dat", 1);
    em("a/b/dois.dat", 2);
    em("a/b/c/tres.dat", 9);  // the third level is not entered
    // A link inside the save folder points to a file outside it that is stamped 20 hours later.
    // The expected 2 hours shows the link adds no time of its own or of its target.
    QVERIFY(QFile::link(tmp.path() + "/fora.dat", tmp.path() + "/" + saves + "/link.dat"));
    apoio::mudarHora(apoio::arquivo(tmp.path(), "fora.dat"), base.addSecs(20 * 3600));

    QProcessEnvironment amb;
    amb.insert("USERPROFILE", tmp.path());
    const QHash<QString, QDateTime> mapa =
        ultimaAtividade({jogo("Moonlighter 2: The Endless Vault", "D:\\Jogos\\M2\\"),
                         jogo("Moonlighter", "D:\\Jogos\\M1"), jogo("MOONLIGHTER 2", "E:/Copia/M2"),
                         jogo("Hades", "D:\\Hades"), jogo("Moonlighter 2", "d:/jogos/m2")},
                        amb);
    // Three entries name Moonlighter 2 in different spellings. Two of their folders differ only in
    // case and separators, so they share one key. Moonlighter and Hades get no entry.
    QCOMPARE(mapa.size(), 2);
    // 2 hours is the newest of the files at depths zero to two.
    QCOMPARE(mapa.value("d:\\jogos\\m2"), base.addSecs(2 * 3600));
    QCOMPARE(mapa.value("e:\\copia\\m2"), base.addSecs(2 * 3600));
    QCOMPARE(mapa.value("d:\\jogos\\m2").timeSpec(), Qt::LocalTime);
}

void TstAtividade::pastaVazia() {
    QTemporaryDir tmp;
    // Only empty folders, plus one file below the searched depth.
    apoio::pasta(tmp.path(), saves + "/a/b");
    apoio::arquivo(tmp.path(), saves + "/a/b/c/fundo.dat");
    QProcessEnvironment amb;
    amb.insert("USERPROFILE", tmp.path());
    QVERIFY(ultimaAtividade({jogo("Moonlighter 2", "D:\\M")}, amb).isEmpty());
    // A profile folder that does not exist also gives an empty map.
    amb.insert("USERPROFILE", tmp.filePath("outro"));
    QVERIFY(ultimaAtividade({jogo("Moonlighter 2", "D:\\M")}, amb).isEmpty());
}

QTEST_GUILESS_MAIN(TstAtividade)
#include "tst_atividade.moc"
