#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "apoio/arvore.h"
#include "core/steam/busca.h"

using namespace lumora;

namespace {
QStringList pastas(const std::vector<RaizAchada>& r) {
    QStringList l;
    for (const auto& a : r) l << a.pasta;
    return l;
}
}  // namespace

class TstBusca : public QObject {
    Q_OBJECT
private slots:
    void alcance_data();
    void alcance();
    void ignorados_data();
    void ignorados();
    void falhasPulamSoAPasta();
    void largura();
    void naoEntraNaRaizAchada();
    void naoSegueLinks();
    void semRepetir();
    void orcamento();
};

void TstBusca::alcance_data() {
    QTest::addColumn<QString>("steam");  // folder that gets "steamapps", below the start
    QTest::addColumn<bool>("achada");
    QTest::newRow("o proprio ponto") << "" << true;
    QTest::newRow("tres niveis") << "a/b/Steam" << true;
    QTest::newRow("quatro niveis") << "a/b/c/Steam" << false;
    QTest::newRow("AppData") << "Users/AppData/Steam" << false;
    QTest::newRow("appdata fundo") << "x/APPDATA/Steam" << false;
    QTest::newRow("dolar") << "$Steam" << false;
    QTest::newRow("dolar fundo") << "a/$x/Steam" << false;
    QTest::newRow("windows") << "Windows/Steam" << false;
    QTest::newRow("node_modules") << "a/node_modules/Steam" << false;
    QTest::newRow(".git") << ".git/Steam" << false;
    QTest::newRow("config.msi") << "Config.Msi/Steam" << false;
    QTest::newRow("nome parecido entra") << "Windows2/Steam" << true;
}

void TstBusca::alcance() {
    QFETCH(QString, steam);
    QFETCH(bool, achada);
    QTemporaryDir disco;
    teste::pasta(disco.path(),
                 steam.isEmpty() ? QStringLiteral("steamapps") : steam + "/steamapps");
    teste::pasta(disco.path(), QStringLiteral("outra/coisa"));
    const QString esperada = QDir::cleanPath(QDir(disco.path()).filePath(steam));
    QCOMPARE(pastas(procurarSteamApps({disco.path()})),
             achada ? QStringList{esperada} : QStringList{});
}

void TstBusca::ignorados_data() {
    QTest::addColumn<QString>("nome");
    for (const char* nome : {"Windows", "WINNT", "$Recycle.Bin", "System Volume Information",
                             "ProgramData", "AppData", "node_modules", ".git", "proc", "sys", "dev",
                             "Recovery", "PerfLogs", "MSOCache", "Boot", "Config.Msi", "$qualquer"})
        QTest::newRow(nome) << QString::fromUtf8(nome);
}

void TstBusca::ignorados() {
    QFETCH(QString, nome);
    QTemporaryDir disco;
    teste::pasta(disco.path(), nome + "/Steam/steamapps");
    teste::pasta(disco.path(), nome + "x/Steam/steamapps");  // a name that only begins alike
    const QStringList esperada =
        nome.startsWith(u'$') ? QStringList{} : QStringList{disco.path() + "/" + nome + "x/Steam"};
    QCOMPARE(pastas(procurarSteamApps({disco.path()})), esperada);
}

void TstBusca::falhasPulamSoAPasta() {
    // A start that cannot be listed (a file), a folder whose "steamapps" cannot be checked (a
    // link loop: the folder is skipped, nothing below it is seen) and one that still counts.
    QTemporaryDir disco;
    const QString arquivo = teste::arquivo(disco.path(), QStringLiteral("arquivo"), "x");
    const QString ruim = teste::pasta(disco.path(), QStringLiteral("d/ruim"));
    QVERIFY(teste::link(ruim + "/steamapps", ruim + "/steamapps"));
    teste::pasta(ruim, QStringLiteral("Steam/steamapps"));
    teste::pasta(disco.path(), QStringLiteral("d/boa/Steam/steamapps"));
    QCOMPARE(pastas(procurarSteamApps({arquivo, disco.path() + "/d"})),
             QStringList{disco.path() + "/d/boa/Steam"});
}

void TstBusca::largura() {
    // Breadth first: a shallow find under the second start comes before a deeper one under
    // the first.
    QTemporaryDir a, b;
    teste::pasta(a.path(), QStringLiteral("x/Steam/steamapps"));
    teste::pasta(b.path(), QStringLiteral("Steam/steamapps"));
    QCOMPARE(pastas(procurarSteamApps({a.path(), b.path()})),
             (QStringList{b.path() + "/Steam", a.path() + "/x/Steam"}));
}

void TstBusca::naoEntraNaRaizAchada() {
    QTemporaryDir disco;
    teste::pasta(disco.path(), QStringLiteral("Steam/steamapps"));
    teste::pasta(disco.path(), QStringLiteral("Steam/SteamLibrary/steamapps"));
    QCOMPARE(pastas(procurarSteamApps({disco.path()})), QStringList{disco.path() + "/Steam"});
}

void TstBusca::naoSegueLinks() {
    QTemporaryDir disco, fora;
    teste::pasta(fora.path(), QStringLiteral("Steam/steamapps"));
    QVERIFY(teste::link(fora.path(), disco.path() + QStringLiteral("/atalho")));
    // A link to its own parent would loop if it were followed.
    QVERIFY(teste::link(disco.path(), disco.path() + QStringLiteral("/laco")));
    QCOMPARE(pastas(procurarSteamApps({disco.path()})), QStringList{});
}

void TstBusca::semRepetir() {
    QTemporaryDir disco;
    teste::pasta(disco.path(), QStringLiteral("Steam/steamapps"));
    std::int64_t visitadas = 0;
    detail::OpcoesDaBusca o;
    o.visitadas = &visitadas;
    const auto r = detail::procurarSteamApps({disco.path(), disco.path()}, o);
    QCOMPARE(pastas(r), QStringList{disco.path() + "/Steam"});
    QCOMPARE(visitadas, 2);  // the start once, then Steam
}

void TstBusca::orcamento() {
    // A clock that moves one microsecond per look: with a budget of 1 the search examines
    // two folders and keeps what it found in them.
    QTemporaryDir a, b, c;
    for (auto* d : {&a, &b, &c}) teste::pasta(d->path(), QStringLiteral("steamapps"));
    std::int64_t t = 0;
    std::int64_t visitadas = 0;
    detail::OpcoesDaBusca o;
    o.orcamentoUs = 1;
    o.relogioUs = [&t] { return t++; };
    o.visitadas = &visitadas;
    const auto r = detail::procurarSteamApps({a.path(), b.path(), c.path()}, o);
    QCOMPARE(pastas(r), (QStringList{a.path(), b.path()}));
    QCOMPARE(visitadas, 2);
}

QTEST_GUILESS_MAIN(TstBusca)
#include "tst_busca.moc"
