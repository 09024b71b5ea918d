// Registration with Windows through the real stand-ins (reg, powershell) and the launch.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "apoio/perfil.h"
#include "core/base/ferramentas.h"
#include "core/base/relogio.h"
#include "core/consentimento/consentimento.h"
#include "core/instalacao/instalacao.h"
#include "core/sistema/sistema.h"
#include "core/sistema/sistema_io.h"

using namespace lumora;

namespace {

// The uninstall key under HKEY_CURRENT_USER. Tests read its values back from the profile's
// registry file through valoresDoRegistro and compare them in order.
const QString chaveLonga = QStringLiteral(
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\lumora");

// Waits on the completion while the event loop runs, for at most 30 seconds. It returns nullopt
// when the completion ended without failure, the failure's text when one came, and "não acabou"
// when it never ended. Only the end handler sets acabou, so the completion must call it after a
// failure too, or the failure is reported as the timeout.
std::optional<QString> esperar(Conclusao c) {
    bool acabou = false;
    std::optional<QString> falha;
    auto a = c.ouvir([](const Nada&) {}, [&](const Falha& f) { falha = f.texto; },
                     [&] { acabou = true; });
    if (!QTest::qWaitFor([&] { return acabou; }, 30000)) return QStringLiteral("não acabou");
    return falha;
}

// An install folder in Windows text below the profile: the stand-ins see it natively.
QString pastaDeInstalacao(const teste::PerfilTemporario& p, const QString& nome) {
    // Plain concatenation with backslashes gives a Windows-style path that the Windows tools take
    // as it is. Host-side file checks use perfil.local() with forward slashes instead.
    return p.local() + QStringLiteral("\\Programs\\") + nome;
}

bool criarPasta(const QString& pastaWindows) {
    // Copies before replacing because QString::replace works in place. Every backslash becomes a
    // slash so that mkpath creates each level on the host filesystem.
    return QDir().mkpath(QString(pastaWindows).replace(u'\\', u'/'));
}

}  // namespace

// Each _data slot feeds rows to the slot of the same name. Cases that register build a fresh
// teste::PerfilTemporario, so each run writes into its own profile. Several cases freeze a folder
// with chattr +i to make one step fail, and lift it right after the call.
class TstSistema : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a text with the single-quoted PowerShell literal expected for it. The text
    // goes between apostrophes, and every apostrophe, straight or typographic (U+2018, U+2019,
    // U+201A, U+201B), is written twice. So two apostrophes become six characters, and the empty
    // text becomes ''.
    void textoPowerShell_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("literal");
        QTest::newRow("simples") << "C:\\Programas\\lumora"
                                 << "'C:\\Programas\\lumora'";
        QTest::newRow("apóstrofo") << "C:\\O'Brien"
                                   << "'C:\\O''Brien'";
        QTest::newRow("tipográficos")
            << u"a\u2018b\u2019c\u201Ad\u201Be"_qs
            << u"'a\u2018\u2018b\u2019\u2019c\u201A\u201Ad\u201B\u201Be'"_qs;
        QTest::newRow("só aspas") << "''"
                                  << "''''''";
        QTest::newRow("vazio") << ""
                               << "''";
    }
    void textoPowerShell() {
        QFETCH(QString, texto);
        QFETCH(QString, literal);
        QCOMPARE(detail::textoPowerShell(texto), literal);
        // Checks the other direction as well: reading the literal back must give the exact text,
        // so the quoting loses nothing.
        QCOMPARE(teste::lerLiteralPowerShell(literal), std::optional(texto));
    }

    // Pins the whole uninstall script, character by character, for one fixed folder. Any change to
    // the generated text must be made here too. The other script tests look up lines of this same
    // text by exact content and by relative position.
    void scriptExato() {
        const QString esperado = QStringLiteral(
            "# Desinstalador do lumora. Gerado pelo setup: apaga só o que o setup criou.\n"
            "$ErrorActionPreference = 'SilentlyContinue'\n"
            "$pasta = 'C:\\Users\\ana\\AppData\\Local\\Programs\\lumora'\n"
            "\n"
            "# A trava: nome certo e o client dentro, ou não se toca em nada.\n"
            "if ((Split-Path $pasta -Leaf) -ne 'lumora' -or -not (Test-Path -LiteralPath "
            "(Join-Path $pasta 'lumora_app.exe'))) {\n"
            "  exit 1\n"
            "}\n"
            "\n"
            "Get-Process -Name 'lumora_app' | Where-Object { $_.Path -and "
            "$_.Path.StartsWith(\"$pasta\\\", [StringComparison]::OrdinalIgnoreCase) } | "
            "Stop-Process -Force\n"
            "Start-Sleep -Milliseconds 500\n"
            "\n"
            "foreach ($especial in 'Programs', 'Desktop') {\n"
            "  Remove-Item -LiteralPath (Join-Path ([Environment]::GetFolderPath($especial)) "
            "'lumora.lnk') -Force\n"
            "}\n"
            "Remove-Item 'HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\lumora' "
            "-Recurse -Force\n"
            "# O \"Abrir junto com o computador\", que o client põe na chave Run\n"
            "# (o início com o Windows, no próprio client). Sem isto, o Windows tentaria abrir\n"
            "# um executável apagado a cada login.\n"
            "Remove-ItemProperty 'HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Run' -Name "
            "'lumora' -Force\n"
            "\n"
            "# Apaga sem nunca seguir um link (junção ou simbólico): sai o link, o alvo fica.\n"
            "function Remover-SemSeguir($item) {\n"
            "  $link = ($item.Attributes -band [IO.FileAttributes]::ReparsePoint) -ne 0\n"
            "  if ($item.PSIsContainer -and -not $link) {\n"
            "    foreach ($filho in @(Get-ChildItem -LiteralPath $item.FullName -Force)) { "
            "Remover-SemSeguir $filho }\n"
            "  }\n"
            "  try {\n"
            "    if (-not $link -and -not $item.PSIsContainer) { $item.IsReadOnly = $false }\n"
            "    $item.Delete()\n"
            "  } catch { }\n"
            "}\n"
            "\n"
            "# Restos de uma instalação interrompida: os arquivos do jogador que ela levava\n"
            "# para a árvore nova voltam para a pasta, e o resto sai.\n"
            "$trabalho = $pasta + '.instalando'\n"
            "$levados = @(Get-Content -LiteralPath (Join-Path $trabalho 'troca') -Encoding UTF8 | "
            "Select-Object -Skip 1)\n"
            "[array]::Reverse($levados)\n"
            "foreach ($item in $levados) {\n"
            "  if ($item -eq '' -or $item -match '^[\\\\/]|:|(^|[\\\\/])\\.\\.([\\\\/]|$)') { "
            "continue }\n"
            "  $de = $trabalho + '\\arvore\\' + $item\n"
            "  $para = $pasta + '\\' + $item\n"
            "  if ((Test-Path -LiteralPath $de) -and -not (Test-Path -LiteralPath $para)) {\n"
            "    try { [void][IO.Directory]::CreateDirectory((Split-Path $para)); "
            "[IO.Directory]::Move($de, $para) } catch { }\n"
            "  }\n"
            "}\n"
            "$resto = Get-Item -LiteralPath $trabalho -Force\n"
            "if ($resto) { Remover-SemSeguir $resto }\n"
            "\n"
            "# A pasta inteira só sai se foi o setup que a criou. Se ela já existia, saem\n"
            "# só os arquivos que o setup gravou e depois as pastas que ficaram vazias.\n"
            "$lista = Join-Path $pasta 'desinstalar.lista'\n"
            "$gravados = @(Get-Content -LiteralPath $lista -Encoding UTF8)\n"
            "if ($gravados.Count -gt 0 -and $gravados[0] -ceq 'criada') {\n"
            "  Remover-SemSeguir (Get-Item -LiteralPath $pasta -Force)\n"
            "  exit 0\n"
            "}\n"
            "# Uma pasta da lista que virou link não é seguida: nada abaixo dela sai.\n"
            "$pastas = @($pasta)\n"
            "$links = @()\n"
            "foreach ($item in ($gravados | Select-Object -Skip 1)) {\n"
            "  if ($item -eq '' -or $item -match '^[\\\\/]|:|(^|[\\\\/])\\.\\.([\\\\/]|$)') { "
            "continue }\n"
            "  $alvo = $pasta + '\\' + $item.TrimEnd('\\')\n"
            "  if (@($links | Where-Object { $alvo.StartsWith($_ + '\\', "
            "[StringComparison]::OrdinalIgnoreCase) }).Count -gt 0) { continue }\n"
            "  if ($item.EndsWith('\\')) {\n"
            "    $i = Get-Item -LiteralPath $alvo -Force\n"
            "    if ($i -and ($i.Attributes -band [IO.FileAttributes]::ReparsePoint)) { $links += "
            "$alvo } else { $pastas += $alvo }\n"
            "  } else { Remove-Item -LiteralPath $alvo -Force }\n"
            "}\n"
            "Remove-Item -LiteralPath $lista, (Join-Path $pasta 'desinstalar.ps1') -Force\n"
            "foreach ($p in ($pastas | Sort-Object Length -Descending)) {\n"
            "  if (-not (Get-ChildItem -LiteralPath $p -Force)) { Remove-Item -LiteralPath $p "
            "-Force }\n"
            "}\n");
        QCOMPARE(scriptDeDesinstalacao("C:\\Users\\ana\\AppData\\Local\\Programs\\lumora"),
                 esperado);
    }

    // The player may pick a folder named lumora that holds other things: the folder goes
    // whole only when the list the unpack left says the install created it, and nothing
    // but what the list names is removed otherwise.
    void scriptSoApagaOQueOSetupCriou() {
        // Splits on \n only, since the script has no \r; registrar checks the written file for
        // that.
        const QStringList linhas = scriptDeDesinstalacao("D:\\Jogos\\lumora").split(u'\n');
        // Exactly one line may carry -Recurse, and it is the Remove-Item of the HKCU uninstall
        // key.
        QCOMPARE(linhas.filter("-Recurse").size(), 1);  // the uninstall key
        const qsizetype recursivo =
            linhas.indexOf("  Remover-SemSeguir (Get-Item -LiteralPath $pasta -Force)");
        QVERIFY(recursivo > 0);
        QCOMPARE(linhas[recursivo - 1], "if ($gravados.Count -gt 0 -and $gravados[0] -ceq '" +
                                            pastaCriadaPeloSetup + "') {");
        QCOMPARE(linhas[recursivo + 1], "  exit 0");
        QVERIFY(linhas.contains("$lista = Join-Path $pasta '" + listaDoQueFoiGravado + "'"));
        // Every other removal names one listed item, or a folder once it is empty.
        for (qsizetype i = recursivo + 2; i < linhas.size(); ++i)
            if (linhas[i].contains("Remove-Item"))
                QVERIFY2(!linhas[i].contains("-Recurse") && linhas[i].contains("-LiteralPath"),
                         qPrintable(linhas[i]));
    }

    // Windows PowerShell 5.1's Remove-Item -Recurse goes into a junction and empties its
    // target. The script's one recursive removal recurses only into folders that are no
    // reparse point and deletes each item itself (a link as a link); a listed folder that is
    // now a link is not gone through. The leftovers of a killed run (the work folder, the old
    // tree aside) go after the lock, after the player's entries it carried are put back, and
    // before the record decides what else goes. PowerShell does not run here: the text is
    // what is checked.
    void scriptNaoSegueLinks() {
        const QStringList linhas = scriptDeDesinstalacao("D:\\Jogos\\lumora").split(u'\n');
        // Positions are counted from the function header. Line +1 computes whether the item is a
        // reparse point, +2 recurses only into plain folders, +3 is the recursive call and +7
        // deletes through the item itself. Reformatting the function moves these offsets.
        const qsizetype funcao = linhas.indexOf("function Remover-SemSeguir($item) {");
        // The function comes after the lock's exit 1, so the lock is checked before anything that
        // deletes is even defined.
        QVERIFY(funcao > linhas.indexOf("  exit 1"));
        QCOMPARE(linhas[funcao + 1],
                 "  $link = ($item.Attributes -band [IO.FileAttributes]::ReparsePoint) -ne 0");
        QCOMPARE(linhas[funcao + 2], "  if ($item.PSIsContainer -and -not $link) {");
        QVERIFY(linhas[funcao + 3].contains("Remover-SemSeguir $filho"));
        QCOMPARE(linhas.filter("Remover-SemSeguir $filho").size(), 1);  // the only recursion
        QCOMPARE(linhas[funcao + 7], "    $item.Delete()");
        // Outside the registry lines no Remove-Item may recurse. Going down the folder tree
        // happens only through Remover-SemSeguir.
        for (const QString& l : linhas)
            if (l.contains("Remove-Item") && !l.contains("'HKCU:"))
                QVERIFY2(!l.contains("-Recurse"), qPrintable(l));

        // Finds the leftover-handling lines by exact text to check their order. The helper is
        // defined first, then the work folder is named, then the carried entries are moved back,
        // then the rest is removed. Only after that is the record of written files read.
        const qsizetype trabalho = linhas.indexOf("$trabalho = $pasta + '.instalando'");
        const qsizetype devolve = linhas.indexOf(
            "    try { [void][IO.Directory]::CreateDirectory("
            "(Split-Path $para)); [IO.Directory]::Move($de, "
            "$para) } catch { }");
        const qsizetype resto = linhas.indexOf("if ($resto) { Remover-SemSeguir $resto }");
        const qsizetype registro = linhas.indexOf(
            "$gravados = @(Get-Content -LiteralPath $lista "
            "-Encoding UTF8)");
        QVERIFY(funcao < trabalho && trabalho < devolve && devolve < resto && resto < registro);
        QVERIFY(
            linhas.contains("$levados = @(Get-Content -LiteralPath (Join-Path $trabalho "
                            "'troca') -Encoding UTF8 | Select-Object -Skip 1)"));
        QVERIFY(
            linhas.contains("    if ($i -and ($i.Attributes -band "
                            "[IO.FileAttributes]::ReparsePoint)) { $links += $alvo } else { "
                            "$pastas += $alvo }"));
    }

    // "[", "]", "*" and "?" are legal in a folder name and are wildcards to -like and to a
    // bare Remove-Item: with "D:\Jogos [SSD]\lumora" the running client was never stopped.
    void scriptSemCuringas_data() {
        QTest::addColumn<QString>("pasta");
        QTest::newRow("colchetes") << "D:\\Jogos [SSD]\\lumora";
        QTest::newRow("asterisco e interrogação") << "E:\\a*b?\\lumora";
    }
    void scriptSemCuringas() {
        QFETCH(QString, pasta);
        const QString script = scriptDeDesinstalacao(pasta);
        QVERIFY(!script.contains("-like"));
        const QStringList linhas = script.split(u'\n');
        // value(0) gives an empty string when no line has Stop-Process, so the check below fails
        // instead of indexing out of range.
        const QString parada = linhas.filter("Stop-Process").value(0);
        QVERIFY(
            parada.contains("$_.Path.StartsWith(\"$pasta\\\", "
                            "[StringComparison]::OrdinalIgnoreCase)"));
        // Registry lines are skipped because their paths are fixed text, not the player's folder.
        // Every other removal and every read of a path must use -LiteralPath, so that brackets, *
        // and ? in the folder are taken as they are.
        for (const QString& l : linhas) {
            const bool registro = l.contains("'HKCU:");
            if (l.contains("Remove-Item ") && !registro)
                QVERIFY2(l.contains("Remove-Item -LiteralPath "), qPrintable(l));
            if (l.contains("Test-Path") || l.contains("Get-Content") || l.contains("Get-ChildItem"))
                QVERIFY2(l.contains("-LiteralPath"), qPrintable(l));
        }
    }

    // Awkward folder names reach the shortcut and the script intact.
    void pastasDificeis_data() {
        // Each name mixes straight or typographic apostrophes with brackets, asterisks or spaces,
        // and ends in \lumora like an install folder.
        QTest::addColumn<QString>("nome");
        QTest::newRow("apóstrofo") << "d'Ávila\\lumora";
        QTest::newRow("tipográfico") << u"Joana\u2019s jogos\\lumora"_qs;
        QTest::newRow("colchetes e asterisco") << "[a]* b\\lumora";
        QTest::newRow("todos") << u"O'Neil \u2018x\u201B [1] *\\lumora"_qs;
    }
    void pastasDificeis() {
        QFETCH(QString, nome);
        teste::PerfilTemporario perfil;
        const QString pasta = pastaDeInstalacao(perfil, nome);
        QVERIFY(criarPasta(pasta));
        // The fields are, in order: the folder, the desktop shortcut wanted, starting with
        // Windows, and the size in bytes. registrarAgora runs synchronously here, with an empty
        // stop token (so nothing cancels it) and the normal tool lookup.
        RegistroDeInstalacao r{pasta, true, false, 4096};
        QCOMPARE(detail::registrarAgora(r, {}, caminhoDaFerramenta), std::nullopt);

        // Both shortcuts are read back, and each must hold the folder exactly, with the executable
        // joined by one backslash.
        for (const QString& lnk : {perfil.atalhoDoMenu(), perfil.atalhoDaAreaDeTrabalho()}) {
            const auto a = teste::lerAtalho(lnk);
            QCOMPARE(a.value("TargetPath"), pasta + "\\lumora_app.exe");
            QCOMPARE(a.value("WorkingDirectory"), pasta);
        }
        const QString script = QString::fromUtf8(
            teste::lerArquivo(QString(pasta + "\\desinstalar.ps1").replace(u'\\', u'/')));
        // section index 2 is the third line, the $pasta assignment. mid(9) skips the nine
        // characters of "$pasta = " (dollar sign, five letters, space, equals sign, space) and
        // leaves only the literal.
        const QString linha = script.section(u'\n', 2, 2);
        QVERIFY(linha.startsWith("$pasta = "));
        // The literal must read back to the folder and be exactly what textoPowerShell makes of
        // it.
        QCOMPARE(teste::lerLiteralPowerShell(linha.mid(9)), std::optional(pasta));
        QCOMPARE(linha.mid(9), detail::textoPowerShell(pasta));
    }

    // The whole registration into a temporary profile, through the real stand-ins.
    void registrar_data() {
        // kib is the EstimatedSize value reg should store: the byte count divided by 1024 and
        // rounded down. So 386508800 gives 377450, 1023 gives 0 and 1024 gives 1.
        QTest::addColumn<bool>("atalho");
        QTest::addColumn<bool>("iniciar");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("kib");
        QTest::newRow("tudo") << true << true << qint64(386508800) << "377450";
        QTest::newRow("sem atalho, 1023 bytes") << false << false << qint64(1023) << "0";
        QTest::newRow("1024 bytes") << true << false << qint64(1024) << "1";
    }
    void registrar() {
        QFETCH(bool, atalho);
        QFETCH(bool, iniciar);
        QFETCH(qint64, bytes);
        QFETCH(QString, kib);
        teste::PerfilTemporario perfil;
        const QString pasta = pastaDeInstalacao(perfil, "lumora");
        QVERIFY(criarPasta(pasta));

        // Builds the RegistroDeInstalacao from the row and waits on the asynchronous
        // registrarNoSistema. nullopt means every step succeeded.
        QCOMPARE(esperar(registrarNoSistema({pasta, atalho, iniciar, bytes})), std::nullopt);

        const QByteArray script =
            teste::lerArquivo(perfil.local() + "/Programs/lumora/desinstalar.ps1");
        // The file starts with the three-byte UTF-8 byte order mark, which mid(3) strips before
        // the comparison. It holds no carriage return, so the script on disk keeps \n line ends.
        QVERIFY(script.startsWith("\xEF\xBB\xBF"));
        QVERIFY(!script.contains('\r'));
        QCOMPARE(script.mid(3), scriptDeDesinstalacao(pasta).toUtf8());
        QVERIFY(script.contains("\n  Remover-SemSeguir (Get-Item -LiteralPath $pasta -Force)\n"));

        QCOMPARE(teste::lerAtalho(perfil.atalhoDoMenu()).value("TargetPath"),
                 pasta + "\\lumora_app.exe");
        // The desktop shortcut exists only when the row asked for one, while the Start-menu
        // shortcut is checked in every row.
        QCOMPARE(QFile::exists(perfil.atalhoDaAreaDeTrabalho()), atalho);

        const auto consentimento =
            QJsonDocument::fromJson(
                teste::lerArquivo(perfil.local() + "/lumora/consentimento.json"))
                .object();
        // The consent record under the profile's local folder marks acceptance and carries the
        // row's choice to start with Windows.
        QCOMPARE(consentimento.value("aceito").toBool(), true);
        QCOMPARE(consentimento.value("abrirComOWindows").toBool(), iniciar);

        // All nine values, in the order valoresDoRegistro returns them: six texts and three
        // DWORDs, with EstimatedSize equal to kib. UninstallString runs the folder's
        // desinstalar.ps1 through powershell.exe with no profile and a hidden window.
        const QList<teste::ValorLido> esperado = {
            {"DisplayName", "REG_SZ", "lumora"},
            {"DisplayVersion", "REG_SZ", "0.1.0"},
            {"Publisher", "REG_SZ", "Oduna"},
            {"DisplayIcon", "REG_SZ", pasta + "\\lumora_app.exe"},
            {"InstallLocation", "REG_SZ", pasta},
            {"UninstallString", "REG_SZ",
             "powershell.exe -NoProfile -ExecutionPolicy Bypass -WindowStyle Hidden -File \"" +
                 pasta + "\\desinstalar.ps1\""},
            {"NoModify", "REG_DWORD", "1"},
            {"NoRepair", "REG_DWORD", "1"},
            {"EstimatedSize", "REG_DWORD", kib},
        };
        QCOMPARE(teste::valoresDoRegistro(perfil.registro(), chaveLonga), esperado);
    }

    // Doing it again overwrites every piece; no consent without LOCALAPPDATA.
    void registrarDeNovoSemLocalAppData() {
        teste::PerfilTemporario perfil;
        const QString pasta = pastaDeInstalacao(perfil, "lumora");
        QVERIFY(criarPasta(pasta));
        // The first run uses 2048 bytes, a desktop shortcut and starting with Windows. Its consent
        // file is kept so its timestamp can be compared later.
        QCOMPARE(esperar(registrarNoSistema({pasta, true, true, 2048})), std::nullopt);
        const QString consentimento = perfil.local() + "/lumora/consentimento.json";
        const QByteArray primeiro = teste::lerArquivo(consentimento);
        // Removing the desktop shortcut shows that the second run writes it again instead of
        // skipping what it finds.
        QFile::remove(perfil.atalhoDaAreaDeTrabalho());

        // The second run is a second later, whatever the machine's clock resolution.
        const Instante depois = agora() + std::chrono::seconds(1);
        // trocarRelogio makes the clock return depois during the second run. The scope guard puts
        // the real clock back even when a QCOMPARE below returns early.
        ensaio::trocarRelogio([depois] { return depois; });
        const auto devolver = qScopeGuard([] { ensaio::trocarRelogio({}); });
        QCOMPARE(esperar(registrarNoSistema({pasta, true, false, 10240})), std::nullopt);
        QVERIFY(QFile::exists(perfil.atalhoDaAreaDeTrabalho()));
        const auto segundo = QJsonDocument::fromJson(teste::lerArquivo(consentimento)).object();
        // The second run rewrites the record: the start choice becomes false and "em" becomes
        // textoDoInstante(depois). The registry still holds nine values, and EstimatedSize is now
        // 10240 / 1024 = 10.
        QCOMPARE(segundo.value("abrirComOWindows").toBool(), false);
        QVERIFY(segundo.value("em") != QJsonDocument::fromJson(primeiro).object().value("em"));
        QCOMPARE(segundo.value("em").toString(), textoDoInstante(depois));
        const auto valores = teste::valoresDoRegistro(perfil.registro(), chaveLonga);
        QCOMPARE(valores.size(), 9);
        QCOMPARE(valores.last().dado, "10");

        QFile::remove(consentimento);
        // With LOCALAPPDATA empty there is no place for the consent record. The run still
        // succeeds, writes no consent file, and sets EstimatedSize to 0 for 0 bytes.
        qputenv("LOCALAPPDATA", "");
        QCOMPARE(esperar(registrarNoSistema({pasta, false, true, 0})), std::nullopt);
        QVERIFY(!QFile::exists(consentimento));
        QCOMPARE(teste::valoresDoRegistro(perfil.registro(), chaveLonga).last().dado, "0");
    }

    // A cancel between steps stops the rest: no tool runs after it, and the text says so.
    void canceladoEntreOsPassos_data() {
        // Each row gives how many tools run before the stop is requested. The expectations imply
        // this order: script first, tool 1 for the Start-menu shortcut, tool 2 for the desktop
        // one, the consent record, then one registry value per later tool.
        QTest::addColumn<int>("ferramentas");  // tools run before the cancel
        QTest::addColumn<bool>("consentimento");
        QTest::newRow("antes do primeiro atalho") << 0 << false;
        QTest::newRow("depois do menu Iniciar") << 1 << false;
        QTest::newRow("depois da área de trabalho") << 2 << false;
        QTest::newRow("no meio do registro") << 5 << true;
    }
    void canceladoEntreOsPassos() {
        QFETCH(int, ferramentas);
        QFETCH(bool, consentimento);
        teste::PerfilTemporario perfil;
        const QString pasta = pastaDeInstalacao(perfil, "lumora");
        QVERIFY(criarPasta(pasta));
        std::stop_source parar;
        // In the first row the stop comes before the call, so no tool path is ever asked for and
        // rodadas stays 0.
        if (ferramentas == 0) parar.request_stop();
        int rodadas = 0;
        // The tool lookup doubles as a counter. When the n-th path is asked for, the stop is
        // requested, yet that tool still runs and the cancel is seen before the next step. So the
        // desktop shortcut exists from 2 on, and the registry holds ferramentas − 2 values, never
        // fewer than 0; for example, 5 tools leave 3 values.
        const auto falha = detail::registrarAgora({pasta, true, true, 1}, parar.get_token(),
                                                  [&](const QString& nome) {
                                                      if (++rodadas == ferramentas)
                                                          parar.request_stop();
                                                      return caminhoDaFerramenta(nome);
                                                  });
        // Every stop point gives the same text, and the work done before it is left in place.
        QCOMPARE(falha, std::optional<QString>("registro cancelado"));
        QCOMPARE(rodadas, ferramentas);
        QVERIFY(QFile::exists(perfil.local() + "/Programs/lumora/desinstalar.ps1"));
        QCOMPARE(QFile::exists(perfil.atalhoDaAreaDeTrabalho()), ferramentas >= 2);
        QCOMPARE(QFile::exists(perfil.local() + "/lumora/consentimento.json"), consentimento);
        QCOMPARE(teste::valoresDoRegistro(perfil.registro(), chaveLonga).size(),
                 std::max(0, ferramentas - 2));
    }

    // reg refuses: the text names it, and what was done before stays.
    void regFalha() {
        teste::PerfilTemporario perfil;
        const QString pasta = pastaDeInstalacao(perfil, "lumora");
        QVERIFY(criarPasta(pasta));
        // LUMORA_REGISTRO sends reg's writes into a folder frozen with chattr +i. Writing the
        // registry fails there, while the earlier steps, which write elsewhere, succeed.
        const QString travada = perfil.raiz() + "/travada";
        QVERIFY(QDir().mkpath(travada));
        qputenv("LUMORA_REGISTRO", (travada + "/registro.txt").toUtf8());
        QVERIFY(teste::chattr("+i", travada));
        const auto falha = esperar(registrarNoSistema({pasta, true, true, 1}));
        // The folder is unfrozen before any check, so a failing assertion cannot leave an
        // undeletable folder behind.
        QVERIFY(teste::chattr("-i", travada));
        QVERIFY(falha);
        // The text names the tool and its exit code and carries its error output, with no trailing
        // newline.
        QVERIFY2(falha->startsWith("reg saiu com 1: ERROR: "), qPrintable(*falha));
        QVERIFY(!falha->endsWith('\n'));
        QVERIFY(QFile::exists(perfil.local() + "/Programs/lumora/desinstalar.ps1"));
        QVERIFY(QFile::exists(perfil.atalhoDoMenu()));
        QVERIFY(QFile::exists(perfil.atalhoDaAreaDeTrabalho()));
        QVERIFY(QFile::exists(perfil.local() + "/lumora/consentimento.json"));
    }

    // A Desktop that refuses the shortcut (Controlled Folder Access) costs only the shortcut:
    // the consent record and the uninstall entry are still written, and the install succeeds.
    void atalhoDaAreaDeTrabalhoRecusado() {
        teste::PerfilTemporario perfil;
        const QString pasta = pastaDeInstalacao(perfil, "lumora");
        QVERIFY(criarPasta(pasta));
        // A frozen Desktop folder under the profile root makes the desktop shortcut's powershell
        // call fail.
        const QString desktop = perfil.raiz() + "/Desktop";
        QVERIFY(QDir().mkpath(desktop));
        QVERIFY(teste::chattr("+i", desktop));
        QStringList avisos;
        // Passing &avisos lets this failure be collected as a warning instead of ending the
        // registration.
        const auto falha =
            detail::registrarAgora({pasta, true, true, 2048}, {}, caminhoDaFerramenta, &avisos);
        QVERIFY(teste::chattr("-i", desktop));
        QCOMPARE(falha, std::nullopt);
        // There is exactly one warning, for the desktop shortcut. The Start-menu shortcut, the
        // consent record and the nine registry values are all still written.
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(avisos[0].startsWith("atalho na área de trabalho: powershell saiu com "),
                 qPrintable(avisos[0]));
        QVERIFY(!QFile::exists(perfil.atalhoDaAreaDeTrabalho()));
        QVERIFY(QFile::exists(perfil.atalhoDoMenu()));
        QVERIFY(QFile::exists(perfil.local() + "/lumora/consentimento.json"));
        QCOMPARE(teste::valoresDoRegistro(perfil.registro(), chaveLonga).size(), 9);
    }

    // A tool's exit code and error output make the failure text.
    void saidaDaFerramenta() {
        QTemporaryDir dir;
        const QString falsa = dir.filePath("falha.sh");
        QFile f(falsa);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script written here prints its message to stderr with two leading spaces and two
        // trailing \r\n pairs, then exits with 5. The expected text shows both ends trimmed.
        f.write("#!/bin/sh\nprintf '  ERROR: Access is denied.\\r\\n\\r\\n' >&2\nexit 5\n");
        f.close();
        // Read and execute for the owner are enough for QProcess to run it as a shell script.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const auto falha =
            detail::rodar("reg", {"add", "x"}, [&](const QString&) { return falsa; });
        QCOMPARE(falha, std::optional<QString>("reg saiu com 5: ERROR: Access is denied."));
        // A path with nothing at it makes the start itself fail. That failure has its own text
        // naming the tool, with no exit code.
        QVERIFY(detail::rodar("reg", {}, [&](const QString&) {
                    return dir.filePath("nada");
                })->startsWith("não consegui executar reg"));
    }

    // The install folder cannot take the script: nothing after it runs.
    void scriptRecusado() {
        teste::PerfilTemporario perfil;
        const QString pasta = pastaDeInstalacao(perfil, "lumora");
        QVERIFY(criarPasta(pasta));
        const QString nativa = perfil.local() + "/Programs/lumora";
        // Freezing the install folder makes writing desinstalar.ps1 fail, and that is the first
        // step.
        QVERIFY(teste::chattr("+i", nativa));
        const auto falha = esperar(registrarNoSistema({pasta, true, true, 1}));
        QVERIFY(teste::chattr("-i", nativa));
        // The failure names the script's Windows-style path and the access error with its code.
        QCOMPARE(falha, std::optional<QString>("não consegui gravar " + pasta +
                                               "\\desinstalar.ps1: acesso negado (código 1)"));
        // Nothing after the script ran: there is no Start-menu shortcut, no registry file at all,
        // and the folder is still empty.
        QVERIFY(!QFile::exists(perfil.atalhoDoMenu()));
        QVERIFY(!QFile::exists(perfil.registro()));
        QCOMPARE(QDir(nativa).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // The stand-in fails, as PowerShell would, on what it cannot read.
    void atalhoRecusado_data() {
        QTest::addColumn<QString>("comando");
        // A well-formed Start-menu shortcut command, broken one way per row. The first replace
        // matches only the working-folder literal 'C:\a' with its closing apostrophe, because the
        // target's literal goes on with \lumora_app.exe. The U+2019 put inside is left undoubled.
        const QString bom = detail::comandoDoAtalho("Programs", "C:\\a\\lumora_app.exe", "C:\\a");
        QTest::newRow("aspa tipográfica sem dobrar")
            << QString(bom).replace("'C:\\a'", u"'C:\\a\u2019b'"_qs);
        QTest::newRow("pasta especial desconhecida") << QString(bom).replace("Programs", "Startup");
        QTest::newRow("resto depois do Save") << bom + "; Remove-Item C:\\";
        QTest::newRow("outro comando") << "Remove-Item 'C:\\a'";
    }
    void atalhoRecusado() {
        QFETCH(QString, comando);
        teste::PerfilTemporario perfil;
        QProcess p;
        // The tool is run directly with the command. It must exit non-zero, explain why on stderr,
        // and create no shortcut.
        p.start(caminhoDaFerramenta("powershell"),
                {"-NoProfile", "-NonInteractive", "-Command", comando});
        QVERIFY(p.waitForFinished(10000));
        QVERIFY(p.exitCode() != 0);
        QVERIFY(!p.readAllStandardError().trimmed().isEmpty());
        QVERIFY(!QFile::exists(perfil.atalhoDoMenu()));
    }

    // The launch, in a child process: the client starts detached in its folder and the
    // setup's event loop ends with 0 although more work was pending.
    void abrir() {
        QTemporaryDir dir;
        // The folder path carries a straight apostrophe, a typographic one and brackets, to show
        // they reach the launch intact.
        const QString nativa = dir.path() + u"/d'O\u2019Neil [1]/lumora"_qs;
        QVERIFY(QDir().mkpath(nativa));
        QFile exe(nativa + "/lumora_app.exe");
        QVERIFY(exe.open(QIODevice::WriteOnly));
        // The lumora_app.exe written here is a shell script. It writes its working folder to a
        // .tmp file and renames that into place, so the parent never reads a half-written cwd.txt.
        exe.write(
            "#!/bin/sh\npwd > \"$LUMORA_TESTE_SAIDA.tmp\"\n"
            "mv \"$LUMORA_TESTE_SAIDA.tmp\" \"$LUMORA_TESTE_SAIDA\"\n");
        exe.close();
        exe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ExeOwner);

        QProcess filho;
        auto env = QProcessEnvironment::systemEnvironment();
        // Replacing "/lumora" turns the separator before the last folder into a backslash, giving
        // the Windows-style install path passed to abrirNoSistema.
        env.insert("LUMORA_TESTE_ABRIR", QString(nativa).replace(u"/lumora"_qs, u"\\lumora"_qs));
        env.insert("LUMORA_TESTE_SAIDA", dir.filePath("cwd.txt"));
        filho.setProcessEnvironment(env);
        // Runs this same test binary again. main sees LUMORA_TESTE_ABRIR and goes to filhoQueAbre
        // instead of the tests.
        filho.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(filho.waitForFinished(20000));
        QCOMPARE(filho.exitStatus(), QProcess::NormalExit);
        // Exit code 0 means the launch itself ended the child's event loop. The child's own exits
        // use 3 for a failure and 4 when 15 seconds pass.
        QCOMPARE(filho.exitCode(), 0);
        // The client is detached, so it may write its file after the child has exited. QTRY polls
        // for it for up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath("cwd.txt")), 10000);
        // The working folder the client recorded must be the install folder, compared against its
        // canonical path.
        QCOMPARE(QString::fromUtf8(teste::lerArquivo(dir.filePath("cwd.txt"))).trimmed(),
                 QDir(nativa).canonicalPath());
    }

    // No client there: the failure goes back and the program is not ended.
    void abrirFalha() {
        QTemporaryDir dir;
        bool encerrou = false;
        // The folder holds no lumora_app.exe. The callback records whether abrirNoSistema tried to
        // end the program.
        const auto falha =
            esperar(abrirNoSistema(dir.path() + "\\lumora", [&] { encerrou = true; }));
        QVERIFY(falha);
        QVERIFY2(
            falha->startsWith("não consegui iniciar " + dir.path() + "\\lumora\\lumora_app.exe"),
            qPrintable(*falha));
        // A failed launch must leave the program running, so the failure can still be shown.
        QVERIFY(!encerrou);
    }
};

// Child mode for `abrir`: behaves like the setup program at the moment of launch.
static int filhoQueAbre(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Deferred to the first pass of the event loop, so the launch runs, and can end the loop,
    // while exec() is running.
    QTimer::singleShot(0, [] {
        // Static, so the returned Assinatura outlives this lambda instead of being destroyed when
        // it returns.
        static Assinatura a;
        a = abrirNoSistema(qEnvironmentVariable("LUMORA_TESTE_ABRIR"))
                .ouvir([](const Nada&) {}, [](const Falha&) { QCoreApplication::exit(3); });
    });
    QTimer::singleShot(15000, [] { QCoreApplication::exit(4); });  // the launch never ended it
    return app.exec();
}

int main(int argc, char** argv) {
    // Checked before any QCoreApplication exists, because filhoQueAbre builds its own and Qt
    // allows only one per process.
    if (qEnvironmentVariableIsSet("LUMORA_TESTE_ABRIR")) return filhoQueAbre(argc, argv);
    QCoreApplication app(argc, argv);
    TstSistema t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_sistema.moc"
