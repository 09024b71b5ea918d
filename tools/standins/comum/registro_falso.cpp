/*
 * Keeps a registry in memory as a list of keys, each holding named, typed values. The registry is
 * loaded from and saved to a tab-separated text file whose default path comes from LUMORA_REGISTRO
 * or the home folder. Callers first pass key paths through normalizarChave, which writes the long
 * root name, and every lookup compares paths without regard to case. A key exists when it or any
 * deeper key is stored, so parents need no lines of their own. carregar replaces all keys, and
 * definir creates the key and updates a value with the same name in place.
 */
#include "comum/registro_falso.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace standins {
namespace {

struct Raiz {
    const char* curta;
    const char* longa;
};
// Input may use either the short or the long name of a root, and normalization always writes the
// long name.
constexpr Raiz raizes[] = {
    {"HKCU", "HKEY_CURRENT_USER"}, {"HKLM", "HKEY_LOCAL_MACHINE"},  {"HKCR", "HKEY_CLASSES_ROOT"},
    {"HKU", "HKEY_USERS"},         {"HKCC", "HKEY_CURRENT_CONFIG"},
};

bool mesmaChave(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// True only for strict descendants. "A\B" is under "A", but "A" is not under itself, and "AB\C" is
// not under "A", because the character right after the parent must be a backslash.
bool abaixoDe(const QString& filha, const QString& pai) {
    return filha.size() > pai.size() + 1 && filha.at(pai.size()) == u'\\' &&
           filha.startsWith(pai, Qt::CaseInsensitive);
}

}  // namespace

QString RegistroFalso::caminhoPadrao() {
    const QString e = qEnvironmentVariable("LUMORA_REGISTRO");
    if (!e.isEmpty()) return e;
    return QDir::homePath() + QStringLiteral("/.lumora-registro");
}

// Trailing backslashes are dropped and the root is matched without regard to case, while the rest
// keeps its case. For example, "hkcu\Software\X\" becomes "HKEY_CURRENT_USER\Software\X". An
// unknown root or an empty segment (a double backslash) gives nullopt.
std::optional<QString> RegistroFalso::normalizarChave(const QString& chave) {
    QString c = chave;
    while (c.endsWith(u'\\')) c.chop(1);
    const qsizetype barra = c.indexOf(u'\\');
    const QString raiz = barra < 0 ? c : c.left(barra);
    const QString resto = barra < 0 ? QString() : c.mid(barra);
    if (resto.contains(QStringLiteral("\\\\"))) return std::nullopt;
    for (const auto& r : raizes) {
        if (mesmaChave(raiz, QLatin1String(r.curta)) || mesmaChave(raiz, QLatin1String(r.longa)))
            return QLatin1String(r.longa) + resto;
    }
    return std::nullopt;
}

// Each line is either KEY or KEY, NAME, TYPE, DATA separated by tabs. A line with fewer than four
// fields only creates the key. A missing file loads as empty and succeeds. Keys are cleared first,
// so a file that fails to open leaves the registry empty. Lines with keys that do not normalize
// are skipped.
bool RegistroFalso::carregar(const QString& arquivo, QString* erro) {
    chaves_.clear();
    QFile f(arquivo);
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro) *erro = f.errorString();
        return false;
    }
    const QString texto = QString::fromUtf8(f.readAll());
    for (QString linha : texto.split(u'\n')) {
        if (linha.endsWith(u'\r')) linha.chop(1);
        if (linha.isEmpty() || linha.startsWith(u'#')) continue;
        const QStringList campos = linha.split(u'\t');
        const auto chaveNormal = normalizarChave(campos.at(0));
        if (!chaveNormal) continue;
        if (campos.size() < 4) {
            criarChave(*chaveNormal);
            continue;
        }
        // DATA is the rest of the line, tabs included.
        const QString dado = campos.mid(3).join(u'\t');
        definir(*chaveNormal, {campos.at(1), campos.at(2), dado});
    }
    return true;
}

// A key without values is written as a bare line. Otherwise there is one line per value, which
// carregar reads back. QSaveFile replaces the file only on commit, so a failed write leaves the
// old file in place.
bool RegistroFalso::salvar(const QString& arquivo, QString* erro) const {
    QString texto;
    for (const auto& c : chaves_) {
        if (c.valores.empty()) {
            texto += c.caminho + u'\n';
            continue;
        }
        for (const auto& v : c.valores)
            texto += c.caminho + u'\t' + v.nome + u'\t' + v.tipo + u'\t' + v.dado + u'\n';
    }
    const QFileInfo info(arquivo);
    QDir().mkpath(info.absolutePath());
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(texto.toUtf8()) < 0 || !f.commit()) {
        if (erro) *erro = f.errorString();
        return false;
    }
    return true;
}

ChaveRegistro* RegistroFalso::achar(const QString& chaveNormal) {
    for (auto& c : chaves_)
        if (mesmaChave(c.caminho, chaveNormal)) return &c;
    return nullptr;
}

const ChaveRegistro* RegistroFalso::chave(const QString& chaveNormal) const {
    return const_cast<RegistroFalso*>(this)->achar(chaveNormal);
}

bool RegistroFalso::existe(const QString& chaveNormal) const {
    return std::any_of(chaves_.begin(), chaves_.end(), [&](const ChaveRegistro& c) {
        return mesmaChave(c.caminho, chaveNormal) || abaixoDe(c.caminho, chaveNormal);
    });
}

// Gives the spelling as stored: the key's own case if it is stored, else the matching prefix of
// the first stored descendant, else the argument unchanged.
QString RegistroFalso::grafia(const QString& chaveNormal) const {
    if (const auto* c = chave(chaveNormal)) return c->caminho;
    for (const auto& c : chaves_)
        if (abaixoDe(c.caminho, chaveNormal)) return c.caminho.left(chaveNormal.size());
    return chaveNormal;
}

// Gives the full path of each direct child once, using the first spelling stored, sorted without
// regard to case. For example, stored keys "A\B\C" and "A\b" give the single entry "A\B" under
// "A".
QStringList RegistroFalso::subchaves(const QString& chaveNormal) const {
    QStringList r;
    for (const auto& c : chaves_) {
        if (!abaixoDe(c.caminho, chaveNormal)) continue;
        const qsizetype fim = c.caminho.indexOf(u'\\', chaveNormal.size() + 1);
        const QString filha = fim < 0 ? c.caminho : c.caminho.left(fim);
        if (!std::any_of(r.begin(), r.end(),
                         [&](const QString& x) { return mesmaChave(x, filha); }))
            r.append(filha);
    }
    std::sort(r.begin(), r.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return r;
}

void RegistroFalso::criarChave(const QString& chaveNormal) {
    if (!achar(chaveNormal)) chaves_.push_back({chaveNormal, {}});
}

void RegistroFalso::definir(const QString& chaveNormal, const ValorRegistro& valor) {
    criarChave(chaveNormal);
    auto& valores = achar(chaveNormal)->valores;
    for (auto& v : valores) {
        if (mesmaChave(v.nome, valor.nome)) {
            v.tipo = valor.tipo;
            v.dado = valor.dado;
            return;
        }
    }
    valores.push_back(valor);
}

// After trimming, accepts either a "0x"-prefixed hex value or a decimal one. For example, " 0x1F "
// gives 31. Text that is not a number or does not fit in 32 bits gives nullopt.
std::optional<quint32> lerDword(const QString& dado) {
    bool ok = false;
    const QString t = dado.trimmed();
    const quint32 n = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                          ? t.mid(2).toUInt(&ok, 16)
                          : t.toUInt(&ok, 10);
    if (!ok) return std::nullopt;
    return n;
}

}  // namespace standins
