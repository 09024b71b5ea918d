/*
 * Builds, without running anything, the texts that register the installed client for the current
 * user: the uninstall script, the PowerShell command for one shortcut, the `reg add` argument
 * lists for the uninstall entry, and the message for a tool that failed. Files inside the install
 * folder are reached by appending a backslash and a fixed name. Paths that enter PowerShell code
 * are passed through textoPowerShell, so each one stays a single literal. The entry's
 * UninstallString runs the script that scriptDeDesinstalacao writes. That script removes the
 * shortcuts, the uninstall key and the files that the setup records.
 */
#include "core/sistema/sistema.h"

#include "core/instalacao/instalacao.h"

namespace lumora {

namespace {

// The same key the uninstall script deletes through the HKCU: drive, so the two must name it
// identically.
const QString chaveDeDesinstalacao =
    QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\lumora");

// Covers the ASCII apostrophe and U+2018..U+201B, the characters PowerShell treats as ending a
// single-quoted literal.
bool aspaSimples(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\'' || (u >= 0x2018 && u <= 0x201B);
}

}  // namespace

namespace detail {

QString executavelDoClient(const QString& pasta) {
    return pasta + QStringLiteral("\\lumora_app.exe");
}

QString caminhoDoScript(const QString& pasta) {
    return pasta + QStringLiteral("\\desinstalar.ps1");
}

// Each quote character is doubled as itself. For example, it's becomes 'it''s', and a typographic
// ’ becomes ’’, which PowerShell reads back as one character.
QString textoPowerShell(const QString& texto) {
    QString s;
    // The two enclosing quotes; doubled quotes grow the string past this.
    s.reserve(texto.size() + 2);
    s += u'\'';
    for (const QChar c : texto) {
        s += c;
        if (aspaSimples(c)) s += c;
    }
    s += u'\'';
    return s;
}

// `especial` is placed between quotes unescaped, while `alvo` and `pasta` go through
// textoPowerShell. With "Desktop", the command creates the shortcut in the desktop folder that
// GetFolderPath returns and sets its target and working folder.
QString comandoDoAtalho(const QString& especial, const QString& alvo, const QString& pasta) {
    return QStringLiteral("$lnk = Join-Path ([Environment]::GetFolderPath('") + especial +
           QStringLiteral(
               "')) 'lumora.lnk'; $s = (New-Object -ComObject WScript.Shell)"
               ".CreateShortcut($lnk); $s.TargetPath = ") +
           textoPowerShell(alvo) + QStringLiteral("; $s.WorkingDirectory = ") +
           textoPowerShell(pasta) + QStringLiteral("; $s.Save()");
}

// Each value becomes `reg add KEY /v NAME /t TYPE /d DATA /f`, where /f overwrites an existing
// value without asking. The array order is the order the values are written.
QList<QStringList> argumentosDoReg(const RegistroDeInstalacao& r) {
    const QString sz = QStringLiteral("REG_SZ");
    const QString dword = QStringLiteral("REG_DWORD");
    // The script path is wrapped in double quotes so a folder with spaces stays one -File
    // argument. Bypass and a hidden window let the script run from the uninstall entry without a
    // visible console.
    const QString desinstalar =
        QStringLiteral(
            "powershell.exe -NoProfile -ExecutionPolicy Bypass -WindowStyle Hidden "
            "-File \"") +
        caminhoDoScript(r.pasta) + u'"';
    const std::pair<QString, std::pair<QString, QString>> valores[] = {
        {QStringLiteral("DisplayName"), {sz, QStringLiteral("lumora")}},
        {QStringLiteral("DisplayVersion"), {sz, QStringLiteral("0.1.0")}},
        {QStringLiteral("Publisher"), {sz, QStringLiteral("Oduna")}},
        {QStringLiteral("DisplayIcon"), {sz, executavelDoClient(r.pasta)}},
        {QStringLiteral("InstallLocation"), {sz, r.pasta}},
        {QStringLiteral("UninstallString"), {sz, desinstalar}},
        {QStringLiteral("NoModify"), {dword, QStringLiteral("1")}},
        {QStringLiteral("NoRepair"), {dword, QStringLiteral("1")}},
        {QStringLiteral("EstimatedSize"), {dword, QString::number(r.bytesInstalados / 1024)}},
    };
    QList<QStringList> chamadas;
    for (const auto& [nome, tipoEDado] : valores) {
        chamadas.append({QStringLiteral("add"), chaveDeDesinstalacao, QStringLiteral("/v"), nome,
                         QStringLiteral("/t"), tipoEDado.first, QStringLiteral("/d"),
                         tipoEDado.second, QStringLiteral("/f")});
    }
    return chamadas;
}

// Example: "reg saiu com 1: " followed by the tool's error output with its surrounding whitespace
// removed.
QString textoDaSaida(const QString& programa, int codigo, const QString& erro) {
    return programa + QStringLiteral(" saiu com ") + QString::number(codigo) +
           QStringLiteral(": ") + erro.trimmed();
}

}  // namespace detail

// The script first checks that the folder's last name is the fixed install name and that the
// client is inside; if either fails, it exits 1 and touches nothing. It then stops the client
// processes under the folder, deletes both shortcuts, the uninstall key and the Run value. Next it
// moves the player's files from an interrupted install back into the folder and clears that work
// folder without following links. Finally it deletes either the whole folder or only the listed
// files, then any folders left empty, deepest first.
QString scriptDeDesinstalacao(const QString& pasta) {
    // Split-Path takes no -LiteralPath together with -Leaf in Windows PowerShell 5.1, and
    // without -Resolve it expands no wildcards; the cmdlets that do get -LiteralPath, and the
    // running client is matched by a plain prefix: "[", "]", "*" and "?" are legal in a
    // folder name ("D:\Jogos [SSD]\lumora").
    const QStringList linhas = {
        QStringLiteral(
            "# Desinstalador do lumora. Gerado pelo setup: apaga só o que o setup criou."),
        QStringLiteral("$ErrorActionPreference = 'SilentlyContinue'"),
        QStringLiteral("$pasta = ") + detail::textoPowerShell(pasta),
        QString(),
        QStringLiteral("# A trava: nome certo e o client dentro, ou não se toca em nada."),
        QStringLiteral("if ((Split-Path $pasta -Leaf) -ne 'lumora' -or -not (Test-Path "
                       "-LiteralPath (Join-Path $pasta 'lumora_app.exe'))) {"),
        QStringLiteral("  exit 1"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("Get-Process -Name 'lumora_app' | Where-Object { $_.Path -and "
                       "$_.Path.StartsWith(\"$pasta\\\", "
                       "[StringComparison]::OrdinalIgnoreCase) } | Stop-Process -Force"),
        QStringLiteral("Start-Sleep -Milliseconds 500"),
        QString(),
        QStringLiteral("foreach ($especial in 'Programs', 'Desktop') {"),
        QStringLiteral("  Remove-Item -LiteralPath (Join-Path "
                       "([Environment]::GetFolderPath($especial)) 'lumora.lnk') -Force"),
        QStringLiteral("}"),
        QStringLiteral("Remove-Item 'HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                       "Uninstall\\lumora' -Recurse -Force"),
        QStringLiteral("# O \"Abrir junto com o computador\", que o client põe na chave Run"),
        QStringLiteral("# (o início com o Windows, no próprio client). Sem isto, o Windows "
                       "tentaria abrir"),
        QStringLiteral("# um executável apagado a cada login."),
        QStringLiteral("Remove-ItemProperty 'HKCU:\\Software\\Microsoft\\Windows\\"
                       "CurrentVersion\\Run' -Name 'lumora' -Force"),
        QString(),
        QStringLiteral("# Apaga sem nunca seguir um link (junção ou simbólico): sai o link, o alvo "
                       "fica."),
        QStringLiteral("function Remover-SemSeguir($item) {"),
        QStringLiteral(
            "  $link = ($item.Attributes -band [IO.FileAttributes]::ReparsePoint) -ne 0"),
        QStringLiteral("  if ($item.PSIsContainer -and -not $link) {"),
        QStringLiteral(
            "    foreach ($filho in @(Get-ChildItem -LiteralPath $item.FullName -Force)) "
            "{ Remover-SemSeguir $filho }"),
        QStringLiteral("  }"),
        QStringLiteral("  try {"),
        QStringLiteral("    if (-not $link -and -not $item.PSIsContainer) { $item.IsReadOnly = "
                       "$false }"),
        QStringLiteral("    $item.Delete()"),
        QStringLiteral("  } catch { }"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("# Restos de uma instalação interrompida: os arquivos do jogador que ela "
                       "levava"),
        QStringLiteral("# para a árvore nova voltam para a pasta, e o resto sai."),
        QStringLiteral("$trabalho = $pasta + '.instalando'"),
        QStringLiteral("$levados = @(Get-Content -LiteralPath (Join-Path $trabalho 'troca') "
                       "-Encoding UTF8 | Select-Object -Skip 1)"),
        QStringLiteral("[array]::Reverse($levados)"),
        QStringLiteral("foreach ($item in $levados) {"),
        QStringLiteral(
            "  if ($item -eq '' -or $item -match '^[\\\\/]|:|(^|[\\\\/])\\.\\.([\\\\/]|$)') "
            "{ continue }"),
        QStringLiteral("  $de = $trabalho + '\\arvore\\' + $item"),
        QStringLiteral("  $para = $pasta + '\\' + $item"),
        QStringLiteral("  if ((Test-Path -LiteralPath $de) -and -not (Test-Path -LiteralPath "
                       "$para)) {"),
        QStringLiteral("    try { [void][IO.Directory]::CreateDirectory((Split-Path $para)); "
                       "[IO.Directory]::Move($de, $para) } catch { }"),
        QStringLiteral("  }"),
        QStringLiteral("}"),
        QStringLiteral("$resto = Get-Item -LiteralPath $trabalho -Force"),
        QStringLiteral("if ($resto) { Remover-SemSeguir $resto }"),
        QString(),
        QStringLiteral(
            "# A pasta inteira só sai se foi o setup que a criou. Se ela já existia, saem"),
        QStringLiteral(
            "# só os arquivos que o setup gravou e depois as pastas que ficaram vazias."),
        QStringLiteral("$lista = Join-Path $pasta '") + listaDoQueFoiGravado + QStringLiteral("'"),
        QStringLiteral("$gravados = @(Get-Content -LiteralPath $lista -Encoding UTF8)"),
        QStringLiteral("if ($gravados.Count -gt 0 -and $gravados[0] -ceq '") +
            pastaCriadaPeloSetup + QStringLiteral("') {"),
        QStringLiteral("  Remover-SemSeguir (Get-Item -LiteralPath $pasta -Force)"),
        QStringLiteral("  exit 0"),
        QStringLiteral("}"),
        QStringLiteral("# Uma pasta da lista que virou link não é seguida: nada abaixo dela sai."),
        QStringLiteral("$pastas = @($pasta)"),
        QStringLiteral("$links = @()"),
        QStringLiteral("foreach ($item in ($gravados | Select-Object -Skip 1)) {"),
        QStringLiteral(
            "  if ($item -eq '' -or $item -match '^[\\\\/]|:|(^|[\\\\/])\\.\\.([\\\\/]|$)') "
            "{ continue }"),
        QStringLiteral("  $alvo = $pasta + '\\' + $item.TrimEnd('\\')"),
        QStringLiteral("  if (@($links | Where-Object { $alvo.StartsWith($_ + '\\', "
                       "[StringComparison]::OrdinalIgnoreCase) }).Count -gt 0) { continue }"),
        QStringLiteral("  if ($item.EndsWith('\\')) {"),
        QStringLiteral("    $i = Get-Item -LiteralPath $alvo -Force"),
        QStringLiteral("    if ($i -and ($i.Attributes -band [IO.FileAttributes]::ReparsePoint)) "
                       "{ $links += $alvo } else { $pastas += $alvo }"),
        QStringLiteral("  } else { Remove-Item -LiteralPath $alvo -Force }"),
        QStringLiteral("}"),
        QStringLiteral("Remove-Item -LiteralPath $lista, (Join-Path $pasta 'desinstalar.ps1') "
                       "-Force"),
        QStringLiteral("foreach ($p in ($pastas | Sort-Object Length -Descending)) {"),
        QStringLiteral("  if (-not (Get-ChildItem -LiteralPath $p -Force)) { Remove-Item "
                       "-LiteralPath $p -Force }"),
        QStringLiteral("}"),
    };
    // Every line ends with a newline. The byte-order mark is added by the caller that writes the
    // file.
    return linhas.join(u'\n') + u'\n';
}

}  // namespace lumora
