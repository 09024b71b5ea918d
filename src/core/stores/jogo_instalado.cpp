/*
 * Gives store labels, path keys and the merge of every store's list. ordenarSemRepetir sorts by
 * folder creation time and then by title, and then drops each record whose identity, a
 * chaveDoCaminho key, was already seen.
 */
#include "core/stores/jogo_instalado.h"

#include <QSet>
#include <algorithm>

namespace lumora {

QString rotulo(Loja loja) {
    switch (loja) {
        case Loja::steam:
            return QStringLiteral("Steam");
        case Loja::epic:
            return QStringLiteral("Epic Games");
        case Loja::gog:
            return QStringLiteral("GOG");
        case Loja::xbox:
            return QStringLiteral("Xbox");
        case Loja::adicionado:
            return QStringLiteral("Adicionado por você");
        case Loja::riot:
            return QStringLiteral("Riot Games");
        case Loja::ea:
            return QStringLiteral("EA app");
        case Loja::ubisoft:
            return QStringLiteral("Ubisoft Connect");
        case Loja::battlenet:
            return QStringLiteral("Battle.net");
        case Loja::rockstar:
            return QStringLiteral("Rockstar Games");
        case Loja::amazon:
            return QStringLiteral("Amazon Games");
        case Loja::itch:
            return QStringLiteral("itch");
    }
    // An out-of-range value gives an empty string.
    return {};
}

QString chaveDoCaminho(const QString& caminho) {
    QString chave = caminho;
    chave.replace(u'/', u'\\');
    chave = chave.toLower();
    qsizetype n = chave.size();
    while (n > 3 && chave.at(n - 1) == u'\\') --n;
    chave.truncate(n);
    return chave;
}

namespace {

bool tituloAntes(const QString& a, const QString& b) {
    const auto ua = QStringView(a);
    const auto ub = QStringView(b);
    // Compares raw UTF-16 units, not locale order: "Zeta" sorts before "alpha" because 'Z' is 0x5A
    // and 'a' is 0x61.
    return std::lexicographical_compare(ua.utf16(), ua.utf16() + ua.size(), ub.utf16(),
                                        ub.utf16() + ub.size());
}

QString identidade(const JogoInstalado& jogo) {
    // Games added by hand that have an executable are told apart by it, so two of them in one
    // folder both stay.
    if (jogo.loja == Loja::adicionado && jogo.executavel) return chaveDoCaminho(*jogo.executavel);
    return chaveDoCaminho(jogo.pasta);
}

}  // namespace

QList<JogoInstalado> ordenarSemRepetir(const QList<JogoInstalado>& jogos) {
    QList<JogoInstalado> ordem = jogos;
    // The sort is stable, so records equal in time and title keep their input order, and the dedup
    // below then keeps the earliest of them.
    std::stable_sort(ordem.begin(), ordem.end(),
                     [](const JogoInstalado& a, const JogoInstalado& b) {
                         if (a.nascimento != b.nascimento) return a.nascimento > b.nascimento;
                         return tituloAntes(a.titulo, b.titulo);
                     });
    QList<JogoInstalado> mantidos;
    QSet<QString> vistos;
    for (const JogoInstalado& jogo : ordem) {
        const QString id = identidade(jogo);
        if (vistos.contains(id)) continue;
        vistos.insert(id);
        mantidos.append(jogo);
    }
    return mantidos;
}

}  // namespace lumora
