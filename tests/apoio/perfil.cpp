#include "apoio/perfil.h"

#include <QFile>
#include <QProcess>

namespace teste {

namespace {
const char* const variaveis[] = {"LOCALAPPDATA", "USERPROFILE", "APPDATA", "TEMP",
                                 "LUMORA_REGISTRO"};
}

PerfilTemporario::PerfilTemporario() {
    // Keeps "unset" apart from "set to empty", so the destructor can unset a variable rather than
    // leave it set to an empty value.
    for (const char* v : variaveis)
        antes_.append({v, qEnvironmentVariableIsSet(v) ? std::optional(qgetenv(v)) : std::nullopt});
    qputenv("LOCALAPPDATA", local().toUtf8());
    qputenv("USERPROFILE", raiz().toUtf8());
    // APPDATA is removed rather than redirected, so code under test gets no value for it.
    qunsetenv("APPDATA");
    qputenv("TEMP", (raiz() + QStringLiteral("/AppData/Local/Temp")).toUtf8());
    qputenv("LUMORA_REGISTRO", registro().toUtf8());
}

PerfilTemporario::~PerfilTemporario() {
    for (const auto& [nome, valor] : antes_) {
        if (valor)
            qputenv(nome.constData(), *valor);
        else
            qunsetenv(nome.constData());
    }
}

QString PerfilTemporario::atalhoDoMenu() const {
    return raiz() +
           QStringLiteral("/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/lumora.lnk");
}

QString PerfilTemporario::atalhoDaAreaDeTrabalho() const {
    return raiz() + QStringLiteral("/Desktop/lumora.lnk");
}

QList<ValorLido> valoresDoRegistro(const QString& arquivo, const QString& chave) {
    QList<ValorLido> r;
    const QString texto = QString::fromUtf8(lerArquivo(arquivo));
    for (const QString& linha : texto.split(u'\n')) {
        const QStringList c = linha.split(u'\t');
        // Lines with fewer than four fields are skipped, and so are lines for another key. Fields
        // from the fourth on are joined back, so data with tabs survives: "K\tn\tREG_SZ\ta\tb"
        // gives dado "a\tb".
        if (c.size() >= 4 && c[0].compare(chave, Qt::CaseInsensitive) == 0)
            r.append({c[1], c[2], c.mid(3).join(u'\t')});
    }
    return r;
}

QMap<QString, QString> lerAtalho(const QString& arquivo) {
    QMap<QString, QString> r;
    for (const QString& linha : QString::fromUtf8(lerArquivo(arquivo)).split(u'\n')) {
        const qsizetype i = linha.indexOf(u'=');
        // Splits at the first '=', so a value may itself contain '='. Lines with no '=' or
        // starting with '=' are skipped, and a repeated key keeps its last value.
        if (i > 0) r.insert(linha.left(i), linha.mid(i + 1));
    }
    return r;
}

std::optional<QString> lerLiteralPowerShell(const QString& texto) {
    auto aspa = [](QChar c) {
        return c == u'\'' || (c.unicode() >= 0x2018 && c.unicode() <= 0x201B);
    };
    if (texto.isEmpty() || !aspa(texto[0])) return std::nullopt;
    QString s;
    for (qsizetype i = 1; i < texto.size(); ++i) {
        if (aspa(texto[i])) {
            // A doubled quote stands for one quote, so 'it''s' gives it's. A single quote ends the
            // literal and anything after it is ignored.
            if (i + 1 >= texto.size() || !aspa(texto[i + 1])) return s;
            ++i;
        }
        s += texto[i];
    }
    // The text ran out before a closing quote.
    return std::nullopt;
}

QByteArray lerArquivo(const QString& caminho) {
    QFile f(caminho);
    // A file that cannot be opened reads as empty, just like an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool chattr(const QString& sinal, const QString& caminho) {
    // QProcess::execute returns the exit code, or a negative value when the tool cannot start or
    // crashes; only exit code 0 counts as success.
    return QProcess::execute(QStringLiteral("chattr"), {sinal, caminho}) == 0;
}

}  // namespace teste
