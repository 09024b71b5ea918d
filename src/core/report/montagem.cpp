/*
 * Assembles the report. detail::leitura joins installed games with Steam library entries into game
 * lines sorted by playtime. montarRevelacao passes those lines to montarFatos, and only when no
 * fact comes out does semDados choose the empty-state wording. With semContas set, the library is
 * ignored throughout: no game is matched to it, no facts are built and the played minutes are
 * zero.
 */
#include "core/report/montagem.h"

#include <QRegularExpression>

#include <algorithm>

#include "core/report/fatos.h"

namespace lumora {

namespace detail {

QString nomeDaPasta(const QString& caminho) {
    // Both separator kinds split the path and empty pieces are dropped. So "C:\\Games\\Foo\\"
    // gives "foo", and an empty or separator-only path gives an empty string.
    static const QRegularExpression separadores(QStringLiteral("[\\\\/]"));
    const QStringList partes = caminho.split(separadores, Qt::SkipEmptyParts);
    return partes.isEmpty() ? QString() : partes.back().toLower();
}

namespace {

// The later of two optional dates, or whichever one is set. The result is nullopt only when both
// are absent, and equal dates return `a`.
std::optional<QDateTime> maisTarde(const std::optional<QDateTime>& a,
                                   const std::optional<QDateTime>& b) {
    if (!a) return b;
    if (!b) return a;
    return *b > *a ? b : a;
}

// More minutes first; then the later last time (none counts as the earliest); then titles by
// UTF-16 code units.
bool antes(const JogoAchado& a, const JogoAchado& b) {
    if (a.minutos != b.minutos) return a.minutos > b.minutos;
    // A line with a date sorts before one without. Past this line both have a date or neither
    // does, so checking only `a` below is enough.
    if (a.ultimaVez.has_value() != b.ultimaVez.has_value()) return a.ultimaVez.has_value();
    if (a.ultimaVez && *a.ultimaVez != *b.ultimaVez) return *a.ultimaVez > *b.ultimaVez;
    return QStringView(a.titulo).compare(QStringView(b.titulo), Qt::CaseSensitive) < 0;
}

// In minutes. An uninstalled library game with 119 minutes is left out, and one with 120 is
// listed.
constexpr std::int64_t kMinutosDeQuemJaJogou = 120;

}  // namespace

QList<JogoAchado> leitura(const Library& library, const QList<JogoInstalado>& instalados,
                          const Atividades& atividades, bool semContas) {
    // Keys are lower-cased install folders, so the match with nomeDaPasta ignores case. If two
    // entries share a folder, insert keeps the later one. The index stays empty under semContas,
    // so no installed game gets library minutes.
    QHash<QString, const LibraryEntry*> porPasta;
    if (!semContas) {
        for (const LibraryEntry& e : library.all())
            if (e.installDir && !e.installDir->isEmpty())
                porPasta.insert(e.installDir->toLower(), &e);
    }

    QList<JogoAchado> linhas;
    linhas.reserve(instalados.size());
    // Remembers the entries already matched to an installed game, so the second loop does not list
    // them twice.
    QSet<const LibraryEntry*> achadas;
    for (const JogoInstalado& jogo : instalados) {
        const LibraryEntry* entrada = nullptr;
        // Steam's tools are decided once, by the library, for every place they could show.
        if (jogo.loja == Loja::steam && library.isToolFolder(nomeDaPasta(jogo.pasta))) continue;
        if (jogo.loja == Loja::steam) {
            // Only Steam games are looked up. Games from other stores keep a null entry and
            // therefore 0 minutes and only folder activity.
            entrada = porPasta.value(nomeDaPasta(jogo.pasta), nullptr);
            if (entrada) achadas.insert(entrada);
        }
        std::optional<QDateTime> atividade;
        // The folder's own activity is merged with the library's last-played date, and maisTarde
        // keeps the later of the two.
        const auto it = atividades.constFind(chaveDoCaminho(jogo.pasta));
        if (it != atividades.constEnd()) atividade = *it;
        linhas.append(JogoAchado{
            jogo.titulo,
            rotulo(jogo.loja),
            entrada ? entrada->minutes : 0,
            maisTarde(entrada ? entrada->lastPlayed : std::nullopt, atividade),
            jogo.nascimento,
        });
    }

    if (!semContas) {
        for (const LibraryEntry& e : library.all()) {
            // Lists Steam games that no installed folder matched, as long as they have at least
            // two hours. These lines have no install date.
            if (achadas.contains(&e) || e.minutes < kMinutosDeQuemJaJogou) continue;
            linhas.append(JogoAchado{e.displayName(), rotulo(Loja::steam), e.minutes, e.lastPlayed,
                                     std::nullopt});
        }
    }

    // stable_sort keeps the order lines were added in when minutes, date and title are all equal.
    std::stable_sort(linhas.begin(), linhas.end(), antes);
    return linhas;
}

}  // namespace detail

Vazio semDados(const Library& library, const AchievementScan& scan, qsizetype outrasLojas,
               bool semContas) {
    // n counts installed games from other stores plus every library entry. Exactly 1 gives the
    // singular "jogo".
    const qsizetype n = outrasLojas + static_cast<qsizetype>(library.all().size());
    const QString numero = QString::number(n);
    const QString jogos = n == 1 ? QStringLiteral("jogo") : QStringLiteral("jogos");

    // Nothing from any source: semPartidas.
    if (n == 0) {
        return {MotivoDoVazio::semPartidas,
                QStringLiteral("Ainda não há partidas registradas neste PC."),
                QStringLiteral("Jogue uma partida e abra o lumora de novo \u2014 é daí que sai o "
                               "seu histórico.")};
    }
    // Steam-side wording. It applies when no other store contributed games, or when accounts exist
    // and the library has entries.
    if (outrasLojas == 0 || (!semContas && !library.isEmpty())) {
        // For example, outrasLojas 0, semContas true and 3 library entries gives "Achei 3 jogos
        // neste PC, mas nenhum histórico de quem jogou."
        if (semContas) {
            return {MotivoDoVazio::semHistorico,
                    QStringLiteral("Achei ") + numero + u' ' + jogos +
                        QStringLiteral(" neste PC, mas nenhum histórico de quem jogou."),
                    QStringLiteral("Eles parecem ter vindo de outra instalação. O lumora mostra o "
                                   "que você fez quando encontra uma conta que já jogou aqui.")};
        }
        // The achievement scan counted none, so the wording says the games hold no achievements.
        if (scan.totalAchievements < 1) {
            return {MotivoDoVazio::semConquistas,
                    numero + u' ' + jogos + QStringLiteral(" neste PC."),
                    QStringLiteral("Nenhum deles registra conquistas \u2014 o que não quer dizer "
                                   "que não dê para medir o que você faz neles.")};
        }
        // Achievements exist but produced no fact. For example, 40 achievements in 3 games gives
        // "40 conquistas ao seu alcance em 3 jogos.", with plural chosen from g rather than n.
        const int g = scan.gamesWithAchievements;
        return {MotivoDoVazio::conquistasPorFazer,
                QString::number(scan.totalAchievements) +
                    QStringLiteral(" conquistas ao seu alcance em ") + QString::number(g) + u' ' +
                    (g == 1 ? QStringLiteral("jogo") : QStringLiteral("jogos")) + u'.',
                QStringLiteral("Nenhuma registrada nesta máquina ainda \u2014 o começo da série é "
                               "agora.")};
    }
    // The remaining case: games from other stores exist, and either there are no accounts or the
    // library is empty, so no history can be read.
    return {
        MotivoDoVazio::semHistorico,
        QStringLiteral("Achei ") + numero + u' ' + jogos +
            QStringLiteral(" neste PC, mas nenhum histórico que eu consiga ler."),
        QStringLiteral("Horas e conquistas, por enquanto, só da Steam. ") +
            (n == 1 ? QStringLiteral("O jogo já entra") : QStringLiteral("Os jogos já entram")) +
            QStringLiteral(" na sua lista do client.")};
}

Revelacao montarRevelacao(const Library& library, const AchievementScan& scan,
                          const Atividades& atividades, int contasComHistorico,
                          const QList<JogoInstalado>& instalados, bool semContas) {
    QList<JogoAchado> jogos = detail::leitura(library, instalados, atividades, semContas);
    // Under semContas the game lines are still built; only facts and minutes are suppressed.
    const QList<Fato> fatos = semContas ? QList<Fato>() : montarFatos(library, scan, jogos);
    const std::int64_t minutos =
        semContas ? 0 : static_cast<std::int64_t>(library.totalPlayed().count());
    if (!fatos.isEmpty())
        return Revelacao::comFatos(fatos, std::move(jogos), minutos, contasComHistorico);
    // Only installed games from stores other than Steam count toward the empty-state total.
    const auto outrasLojas =
        std::count_if(instalados.cbegin(), instalados.cend(),
                      [](const JogoInstalado& j) { return j.loja != Loja::steam; });
    return Revelacao::semFatos(semDados(library, scan, outrasLojas, semContas), std::move(jogos),
                               minutos, contasComHistorico);
}

}  // namespace lumora
