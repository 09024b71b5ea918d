// Store readers over generated fixtures: 500 Steam and 500 Epic Games manifests, a GOG export
// of 500 games and 3 drives with 200 Xbox games each.
//   bench_lojas gerar PASTA   writes the fixtures
//   bench_lojas medir PASTA   times each reader (best of 7), the reg child apart
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>

#include <cstdio>
#include <ctime>
#include <functional>

#include "core/stores/comum.h"
#include "core/stores/epic.h"
#include "core/stores/gog.h"
#include "core/stores/steam.h"
#include "core/stores/xbox.h"

using namespace lumora;

namespace {

constexpr int jogos = 500;
constexpr int discos = 3;
constexpr int porDisco = 200;

void escrever(const QString& caminho, const QByteArray& dados) {
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size()) {
        std::fprintf(stderr, "não gravou %s\n", qPrintable(caminho));
        std::exit(1);
    }
}

QByteArray utf16(const QString& t) {
    QByteArray b("\xff\xfe", 2);
    b.append(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
    return b;
}

QString aspasReg(QString s) {
    return s.replace(QLatin1String("\\"), QLatin1String("\\\\"))
        .replace(QLatin1String("\""), QLatin1String("\\\""));
}

void gerar(const QString& raiz) {
    // Steam
    for (int i = 0; i < jogos; ++i) {
        const QString dir = QStringLiteral("Jogo %1").arg(i);
        QDir().mkpath(raiz + QStringLiteral("/steam/steamapps/common/") + dir);
        escrever(
            raiz + QStringLiteral("/steam/steamapps/appmanifest_%1.acf").arg(1000 + i),
            QStringLiteral("\"AppState\"\n{\n\t\"appid\"\t\t\"%1\"\n\t\"Universe\"\t\t\"1\"\n"
                           "\t\"name\"\t\t\"Jogo %2\"\n\t\"StateFlags\"\t\t\"4\"\n"
                           "\t\"installdir\"\t\t\"%3\"\n\t\"SizeOnDisk\"\t\t\"123456789\"\n"
                           "\t\"InstalledDepots\"\n\t{\n\t\t\"%4\"\n\t\t{\n\t\t\t\"manifest\"\t\t"
                           "\"1234567890123\"\n\t\t\t\"size\"\t\t\"123456789\"\n\t\t}\n\t}\n}\n")
                .arg(1000 + i)
                .arg(i)
                .arg(dir)
                .arg(1001 + i)
                .toUtf8());
    }
    // Epic Games
    const QString m = raiz + QStringLiteral("/pd/Epic/EpicGamesLauncher/Data/Manifests");
    for (int i = 0; i < jogos; ++i) {
        const QString pasta = raiz + QStringLiteral("/epic/Jogo%1").arg(i);
        escrever(pasta + QStringLiteral("/Binaries/Win64/Jogo.exe"), {});
        QString corpo =
            QStringLiteral(
                "{\n\t\"FormatVersion\": 0,\n\t\"bIsIncompleteInstall\": false,\n"
                "\t\"LaunchCommand\": \"\",\n\t\"LaunchExecutable\": "
                "\"Binaries/Win64/Jogo.exe\",\n\t\"ManifestLocation\": "
                "\"C:\\\\ProgramData/Epic/EpicGamesLauncher/Data/Manifests\",\n"
                "\t\"bIsApplication\": true,\n\t\"bIsExecutable\": true,\n"
                "\t\"DisplayName\": \"Jogo %1\",\n\t\"InstallLocation\": \"%2\",\n"
                "\t\"InstallSize\": 1234567890,\n\t\"AppName\": \"app%1\",\n"
                "\t\"MainGameAppName\": \"app%1\",\n\t\"AppCategories\": "
                "[\"public\", \"games\", \"applications\"],\n\t\"ExpectingDLCInstalled\": "
                "{},\n\t\"BaseURLs\": [\"https://example.invalid/a\", "
                "\"https://example.invalid/b\"]\n}\n")
                .arg(i)
                .arg(pasta);
        escrever(m + QStringLiteral("/%1.item").arg(i, 32, 16, QLatin1Char('A')),
                 i % 2 ? utf16(corpo) : corpo.toUtf8());
    }
    // GOG: the export as reg writes it, and the same games in the file-backed registry.
    const QString chave =
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\GOG.com\\Games");
    QString reg = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[") + chave +
                  QStringLiteral("]\r\n\r\n");
    QString registro;
    for (int i = 0; i < jogos; ++i) {
        const QString pasta = raiz + QStringLiteral("/gog/Jogo %1").arg(i);
        escrever(pasta + QStringLiteral("/jogo.exe"), {});
        const QString sub = chave + QStringLiteral("\\%1").arg(1207658000 + i);
        const QList<std::pair<QString, QString>> valores{
            {QStringLiteral("gameID"), QString::number(1207658000 + i)},
            {QStringLiteral("gameName"), QStringLiteral("Jogo \"%1\"").arg(i)},
            {QStringLiteral("path"), pasta},
            {QStringLiteral("exe"), pasta + QStringLiteral("/jogo.exe")},
            {QStringLiteral("launchCommand"), QStringLiteral("\"%1/jogo.exe\"").arg(pasta)},
            {QStringLiteral("dependsOn"), QString()},
            {QStringLiteral("language"), QStringLiteral("brazilian")},
            {QStringLiteral("ver"), QStringLiteral("1.0.%1").arg(i)}};
        reg += u'[' + sub + QStringLiteral("]\r\n");
        for (const auto& [nome, valor] : valores) {
            reg +=
                u'"' + nome + QStringLiteral("\"=\"") + aspasReg(valor) + QStringLiteral("\"\r\n");
            registro += sub + u'\t' + nome + QStringLiteral("\tREG_SZ\t") + valor + u'\n';
        }
        reg += QStringLiteral("\"buildId\"=dword:0000002a\r\n\r\n");
    }
    escrever(raiz + QStringLiteral("/gog.reg"), utf16(reg));
    escrever(raiz + QStringLiteral("/registro"), registro.toUtf8());
    // Xbox
    for (int d = 0; d < discos; ++d) {
        const QString disco = raiz + QStringLiteral("/D%1").arg(d);
        QByteArray gr("RGBX\x01\0\0\0", 8);
        gr += utf16(QStringLiteral("XboxGames")).mid(2) + QByteArray(2, '\0');
        escrever(disco + QStringLiteral("/.GamingRoot"), gr);
        for (int i = 0; i < porDisco; ++i) {
            const QString c = disco + QStringLiteral("/XboxGames/Jogo%1/Content").arg(i);
            escrever(c + QStringLiteral("/Bin/Jogo.exe"), {});
            QString xml = QStringLiteral(
                              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Game "
                              "configVersion=\"1\">\r\n  <Identity Name=\"Empresa.Jogo%1\" "
                              "Publisher=\"CN=Empresa\" Version=\"1.0.%1.0\"/>\r\n"
                              "  <ExecutableList>\r\n    <Executable Name=\"Bin/Jogo.exe\" "
                              "Id=\"Game\" TargetDeviceFamily=\"PC\"/>\r\n  </ExecutableList>\r\n"
                              "  <ShellVisuals DefaultDisplayName=\"Jogo %1 &amp; Cia\" "
                              "PublisherDisplayName=\"Empresa\" StoreLogo=\"StoreLogo.png\" "
                              "Square150x150Logo=\"Logo.png\" Description=\"Um jogo\" "
                              "BackgroundColor=\"#000000\"/>\r\n</Game>\r\n")
                              .arg(i);
            xml += QString(3000, u' ');  // real configs carry a few kilobytes more
            escrever(c + QStringLiteral("/MicrosoftGame.config"),
                     i % 2 ? utf16(xml) : xml.toUtf8());
        }
    }
}

double cpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Best of 7: the thread's CPU time (the work, which the shared machine's load barely moves)
// and the wall time beside it.
double melhor(const std::function<qsizetype()>& f, qsizetype esperado, const char* nome) {
    double menor = 1e9, parede = 1e9;
    for (int r = 0; r < 7; ++r) {
        QElapsedTimer t;
        t.start();
        const double c0 = cpu();
        const qsizetype n = f();
        const double s = cpu() - c0;
        if (n != esperado) {
            std::fprintf(stderr, "%s: %lld jogos, esperava %lld\n", nome, (long long)n,
                         (long long)esperado);
            std::exit(1);
        }
        menor = std::min(menor, s);
        parede = std::min(parede, double(t.nsecsElapsed()) / 1e9);
    }
    std::printf("%s: %.4f s\n  (relogio: %.4f s)\n", nome, menor, parede);
    return menor;
}

int medir(const QString& raiz) {
    QStringList erros;
    SteamInstall install;
    install.libraries = {raiz + QStringLiteral("/steam")};
    QProcessEnvironment amb;
    amb.insert(QStringLiteral("ProgramData"), raiz + QStringLiteral("/pd"));
    QStringList ds;
    for (int d = 0; d < discos; ++d) ds << raiz + QStringLiteral("/D%1").arg(d);
    QFile f(raiz + QStringLiteral("/gog.reg"));
    if (!f.open(QIODevice::ReadOnly)) return 1;
    const QByteArray reg = f.readAll();

    double total = 0;
    total += melhor([&] { return jogosDaSteam(install, erros).size(); }, jogos, "Steam (500)");
    total += melhor([&] { return jogosDaEpic(amb, erros).size(); }, jogos, "Epic (500)");
    total += melhor([&] { return detail::jogosDoExportDoGog(decodificarTexto(reg)).size(); }, jogos,
                    "GOG (500, sem o reg)");
    total +=
        melhor([&] { return jogosDoXbox(ds, erros).size(); }, discos * porDisco, "Xbox (3 x 200)");
    std::printf("total dos quatro: %.4f s\n", total);
    // Where the time goes: the parsing alone, without the disk.
    melhor([&] { return lerRegDoGog(decodificarTexto(reg)).size(); }, jogos, "  GOG so o texto");
    melhor(
        [&] {
            qsizetype n = 0;
            for (int i = 0; i < jogos; ++i)
                n += nascimento(raiz + QStringLiteral("/gog/Jogo %1").arg(i)).isValid();
            return n;
        },
        jogos, "  500 x nascimento");
    melhor(
        [&] {
            const auto t = exportarViaReg(chaveDoGog());
            return t ? lerRegDoGog(*t).size() : -1;
        },
        jogos, "reg export (processo filho, a parte; vale o relogio)");
    if (!erros.isEmpty()) {
        std::fprintf(stderr, "erros: %s\n", qPrintable(erros.join(u'\n')));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() == 3 && a[1] == QLatin1String("gerar")) {
        gerar(a[2]);
        return 0;
    }
    if (a.size() == 3 && a[1] == QLatin1String("medir")) return medir(a[2]);
    std::fprintf(stderr, "uso: bench_lojas gerar|medir PASTA\n");
    return 2;
}
