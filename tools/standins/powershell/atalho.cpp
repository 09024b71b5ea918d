// The shortcut command: "$lnk = Join-Path ([Environment]::GetFolderPath('F')) 'N'; $s = (New-Object
// -ComObject WScript.Shell).CreateShortcut($lnk); $s.TargetPath = 'T'; $s.WorkingDirectory = 'W';
// $s.Save()", literals read by PowerShell's rules for single-quoted strings.
//
// Special folders on this system: with USERPROFILE set, Windows' own layout below it
// ("Desktop", and "AppData/Roaming/Microsoft/Windows/Start Menu/Programs", or below APPDATA
// when that is set); otherwise the same names below $XDG_DATA_HOME/lumora-windows (default
// $HOME/.local/share/lumora-windows). A folder is created when missing, as it always exists on
// Windows.
//
// The shortcut is a UTF-8 text file recording what a .lnk would hold:
//     [lumora-atalho]
//     TargetPath=<target>
//     WorkingDirectory=<working folder>
#include <QDir>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <optional>

#include "comandos.h"

namespace {

// PowerShell ends a single-quoted literal at any of these; two in a row stand for the second.
bool aspa(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\'' || (u >= 0x2018 && u <= 0x201B);
}

class Leitor {
public:
    explicit Leitor(const QString& texto) : t_(texto) {}

    bool literal(const QString& esperado) {
        if (!t_.mid(i_).startsWith(esperado)) return false;
        i_ += esperado.size();
        return true;
    }
    std::optional<QString> textoEntreAspas() {
        if (i_ >= t_.size() || !aspa(t_[i_])) return std::nullopt;
        ++i_;
        QString s;
        while (i_ < t_.size()) {
            QChar c = t_[i_++];
            if (aspa(c)) {
                if (i_ >= t_.size() || !aspa(t_[i_])) return s;
                c = t_[i_++];
            }
            s += c;
        }
        return std::nullopt;  // unterminated
    }
    bool noFim() const { return i_ == t_.size(); }

private:
    const QString& t_;
    qsizetype i_ = 0;
};

QString nativo(QString caminho) {
    return caminho.replace(u'\\', u'/');
}

std::optional<QString> pastaEspecial(const QString& nome) {
    const QString perfil = qEnvironmentVariable("USERPROFILE");
    QString raiz, roaming;
    if (!perfil.isEmpty()) {
        raiz = nativo(perfil);
        const QString appdata = qEnvironmentVariable("APPDATA");
        roaming = appdata.isEmpty() ? raiz + QStringLiteral("/AppData/Roaming") : nativo(appdata);
    } else {
        QString dados = qEnvironmentVariable("XDG_DATA_HOME");
        if (dados.isEmpty()) dados = QDir::homePath() + QStringLiteral("/.local/share");
        raiz = dados + QStringLiteral("/lumora-windows");
        roaming = raiz + QStringLiteral("/AppData/Roaming");
    }
    if (nome.compare(QLatin1String("Desktop"), Qt::CaseInsensitive) == 0)
        return raiz + QStringLiteral("/Desktop");
    if (nome.compare(QLatin1String("Programs"), Qt::CaseInsensitive) == 0)
        return roaming + QStringLiteral("/Microsoft/Windows/Start Menu/Programs");
    return std::nullopt;
}

int falhar(const QString& texto) {
    std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
    return 1;
}

}  // namespace

bool tratarAtalho(const QString& comando, int& codigo) {
    const QString inicio = QStringLiteral("$lnk = Join-Path ([Environment]::GetFolderPath(");
    if (!comando.startsWith(inicio)) return false;
    Leitor l(comando);
    l.literal(inicio);
    const auto especial = l.textoEntreAspas();
    std::optional<QString> nome, alvo, pasta;
    const bool ok =
        especial && l.literal(QStringLiteral(")) ")) && (nome = l.textoEntreAspas()) &&
        l.literal(QStringLiteral("; $s = (New-Object -ComObject WScript.Shell)"
                                 ".CreateShortcut($lnk); $s.TargetPath = ")) &&
        (alvo = l.textoEntreAspas()) && l.literal(QStringLiteral("; $s.WorkingDirectory = ")) &&
        (pasta = l.textoEntreAspas()) && l.literal(QStringLiteral("; $s.Save()")) && l.noFim();
    if (!ok) {
        codigo = falhar(QStringLiteral("powershell (stand-in): comando de atalho malformado: ") +
                        comando);
        return true;
    }
    const auto destino = pastaEspecial(*especial);
    if (!destino) {
        codigo =
            falhar(QStringLiteral("Cannot convert argument \"folder\", with value: \"") +
                   *especial + QStringLiteral("\", to type \"System.Environment+SpecialFolder\""));
        return true;
    }
    if (nome->isEmpty() || nome->contains(u'/') || nome->contains(u'\\')) {
        codigo =
            falhar(QStringLiteral("powershell (stand-in): nome de atalho não suportado: ") + *nome);
        return true;
    }
    if (!QDir().mkpath(*destino)) {
        codigo = falhar(QStringLiteral("Access is denied: ") + *destino);
        return true;
    }
    QSaveFile arquivo(*destino + u'/' + *nome);
    QByteArray texto = "[lumora-atalho]\nTargetPath=" + alvo->toUtf8() +
                       "\nWorkingDirectory=" + pasta->toUtf8() + "\n";
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(texto) != texto.size() ||
        !arquivo.commit()) {
        codigo = falhar(QStringLiteral("Unable to save shortcut \"") + arquivo.fileName() +
                        QStringLiteral("\": ") + arquivo.errorString());
        return true;
    }
    codigo = 0;
    return true;
}
