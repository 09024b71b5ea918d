/*
 * Parses one .reg export into the keys under the store prefixes, with their string values. Keys
 * are held in export order in chaves_ and indexed by lower-cased path in porCaminho_. Lookups
 * normalise the asked path the same way, by dropping trailing backslashes and lower-casing, before
 * consulting the index. comoReg writes a subtree back as .reg text, and exportarRegistroDasLojas
 * ties all of this to a single reg export.
 */
#include "core/stores/registro.h"

#include "core/stores/gog.h"

namespace lumora {

namespace {

// A path is inside when it equals a prefix or continues it with a backslash, so "...\rockstar
// games\x" is in and "...\rockstar gamesx" is not. Parents of a prefix are dropped.
bool dentroDe(const QString& caminhoMinusculo, const QStringList& prefixos) {
    if (prefixos.isEmpty()) return true;
    for (const QString& p : prefixos) {
        if (caminhoMinusculo.size() == p.size() && caminhoMinusculo == p) return true;
        if (caminhoMinusculo.size() > p.size() && caminhoMinusculo.startsWith(p) &&
            caminhoMinusculo.at(p.size()) == u'\\')
            return true;
    }
    return false;
}

QString semBarraNoFim(QString c) {
    while (c.endsWith(u'\\')) c.chop(1);
    return c;
}

}  // namespace

RegistroExportado RegistroExportado::ler(const QString& texto, const QStringList& prefixos) {
    QStringList baixos;
    // Prefixes get the same form as the key paths they are compared with.
    for (const QString& p : prefixos) baixos.append(semBarraNoFim(p).toLower());
    RegistroExportado r;
    Chave* atual = nullptr;
    for (QStringView linha : QStringView(texto).split(u'\n')) {
        if (linha.endsWith(u'\r')) linha.chop(1);
        linha = linha.trimmed();
        if (linha.startsWith(u'[') && linha.endsWith(u']') && linha.size() >= 2) {
            const QString caminho = semBarraNoFim(linha.sliced(1, linha.size() - 2).toString());
            const QString baixo = caminho.toLower();
            // Cleared first so that value lines under a skipped key never reach the previous key.
            // [-KEY] deletion headers are skipped.
            atual = nullptr;
            if (caminho.isEmpty() || caminho.startsWith(u'-') || !dentroDe(baixo, baixos)) continue;
            auto it = r.porCaminho_.constFind(baixo);
            // A repeated header reopens the same key. The pointer is taken after append, which may
            // move the list.
            if (it == r.porCaminho_.cend()) {
                it = r.porCaminho_.insert(baixo, r.chaves_.size());
                r.chaves_.append({caminho, {}});
            }
            atual = &r.chaves_[*it];
            continue;
        }
        if (!atual || !linha.startsWith(u'"')) continue;
        // "NAME"="VALUE" filling the whole line, both escaped.
        const qsizetype fimNome = detail::fimDeAspas(linha, 0);
        if (fimNome < 0 || fimNome >= linha.size() || linha[fimNome] != u'=') continue;
        // Non-string values fail here, since after "=" a type such as dword: does not open a
        // quoted run.
        if (detail::fimDeAspas(linha, fimNome + 1) != linha.size()) continue;
        const QStringView nome = linha.sliced(1, fimNome - 2);
        const QStringView valor = linha.sliced(fimNome + 2, linha.size() - fimNome - 3);
        atual->valores.insert(detail::desescapar(nome).toLower(), detail::desescapar(valor));
    }
    return r;
}

bool RegistroExportado::existe(const QString& chave) const {
    return porCaminho_.contains(semBarraNoFim(chave).toLower());
}

std::optional<QString> RegistroExportado::valor(const QString& chave, const QString& nome) const {
    const auto it = porCaminho_.constFind(semBarraNoFim(chave).toLower());
    if (it == porCaminho_.cend()) return std::nullopt;
    const auto& valores = chaves_.at(*it).valores;
    const auto v = valores.constFind(nome.toLower());
    if (v == valores.cend()) return std::nullopt;
    return *v;
}

// Makes a linear pass over all keys. A direct child starts with the parent path plus a backslash
// and has no further backslash, so for X only X\a is listed, not X\a\b. Paths keep their exported
// case.
QStringList RegistroExportado::subchaves(const QString& chave) const {
    const QString pai = semBarraNoFim(chave).toLower() + u'\\';
    QStringList filhas;
    for (const Chave& c : chaves_) {
        if (c.caminho.size() <= pai.size()) continue;
        if (!c.caminho.startsWith(pai, Qt::CaseInsensitive)) continue;
        if (c.caminho.indexOf(u'\\', pai.size()) >= 0) continue;
        filhas.append(c.caminho);
    }
    return filhas;
}

QString RegistroExportado::comoReg(const QString& chave) const {
    const QString raiz = semBarraNoFim(chave).toLower();
    const auto escapar = [](QString t) {
        return t.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    };
    QString texto = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n");
    for (const Chave& c : chaves_) {
        const QString baixo = c.caminho.toLower();
        // at(raiz.size()) is in range because a path that starts with raiz and differs from it is
        // longer.
        if (baixo != raiz && !(baixo.startsWith(raiz) && baixo.at(raiz.size()) == u'\\')) continue;
        texto += u'[' + c.caminho + QStringLiteral("]\r\n");
        // Values come out in hash order with lower-cased names, escaped the inverse way to
        // desescapar.
        for (auto it = c.valores.cbegin(); it != c.valores.cend(); ++it)
            texto += u'"' + escapar(it.key()) + QStringLiteral("\"=\"") + escapar(it.value()) +
                     QStringLiteral("\"\r\n");
        texto += QStringLiteral("\r\n");
    }
    return texto;
}

QString chaveDeSoftware32() {
    return QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node");
}

QStringList prefixosDasLojas() {
    const QString s = chaveDeSoftware32() + u'\\';
    return {s + QStringLiteral("EA Games"),
            s + QStringLiteral("Origin Games"),
            s + QStringLiteral("Ubisoft\\Launcher\\Installs"),
            s + QStringLiteral("Microsoft\\Windows\\CurrentVersion\\Uninstall"),
            s + QStringLiteral("Rockstar Games"),
            s + QStringLiteral("GOG.com\\Games")};
}

std::optional<RegistroExportado> exportarRegistroDasLojas() {
    const auto texto = exportarViaReg(chaveDeSoftware32());
    // Absent when the export fails; a reg timeout throws from exportarViaReg.
    if (!texto) return std::nullopt;
    return RegistroExportado::ler(*texto, prefixosDasLojas());
}

}  // namespace lumora
