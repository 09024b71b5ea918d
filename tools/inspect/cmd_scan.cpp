// The whole scan, unpaced, as the first screen runs it; the final state as JSON.
#include <QEventLoop>

#include "comando.h"
#include "core/base/trabalho.h"
#include "core/scan/fonte_io.h"
#include "json.h"

namespace {

using inspect::Json;

// Converting to UTC first keeps the printed time the same whatever the machine's time zone; an
// absent time prints as Json().
Json dataUtc(const std::optional<QDateTime>& t) {
    return t ? Json::data(t->toUTC()) : Json();
}

// Each enumerator is spelled as its own name; a value outside the listed cases falls through to an
// empty string.
QString nomeDoTipo(lumora::TipoFato t) {
    switch (t) {
        case lumora::TipoFato::backlog:
            return QStringLiteral("backlog");
        case lumora::TipoFato::identidade:
            return QStringLiteral("identidade");
        case lumora::TipoFato::acumulo:
            return QStringLiteral("acumulo");
        case lumora::TipoFato::dominio:
            return QStringLiteral("dominio");
        case lumora::TipoFato::sessao:
            return QStringLiteral("sessao");
        case lumora::TipoFato::escala:
            return QStringLiteral("escala");
    }
    return {};
}

// With no reason the result is Json(); a listed reason is spelled as its enumerator name, and a
// value outside the list also ends as Json().
Json nomeDoMotivo(const std::optional<lumora::MotivoDoVazio>& m) {
    if (!m) return Json();
    switch (*m) {
        case lumora::MotivoDoVazio::semPartidas:
            return QStringLiteral("semPartidas");
        case lumora::MotivoDoVazio::semHistorico:
            return QStringLiteral("semHistorico");
        case lumora::MotivoDoVazio::semConquistas:
            return QStringLiteral("semConquistas");
        case lumora::MotivoDoVazio::conquistasPorFazer:
            return QStringLiteral("conquistasPorFazer");
    }
    return Json();
}

// Facts keep the order fatos() gives them and games the order jogos() gives them. Both minute
// counts are cast to std::int64_t before they reach Json.
Json revelacao(const lumora::Revelacao& r) {
    Json fatos = Json::lista();
    for (const lumora::Fato& f : r.fatos())
        fatos.mais(Json::objeto()
                       .com(QStringLiteral("tipo"), nomeDoTipo(f.tipo))
                       .com(QStringLiteral("destaque"), f.destaque)
                       .com(QStringLiteral("texto"), f.texto));
    Json jogos = Json::lista();
    for (const lumora::JogoAchado& j : r.jogos())
        jogos.mais(Json::objeto()
                       .com(QStringLiteral("titulo"), j.titulo)
                       .com(QStringLiteral("loja"), j.loja)
                       .com(QStringLiteral("minutos"), static_cast<std::int64_t>(j.minutos))
                       .com(QStringLiteral("ultimaVez"), dataUtc(j.ultimaVez))
                       .com(QStringLiteral("instaladoEm"), dataUtc(j.instaladoEm)));
    return Json::objeto()
        .com(QStringLiteral("fatos"), fatos)
        .com(QStringLiteral("jogos"), jogos)
        .com(QStringLiteral("minutosJogados"), static_cast<std::int64_t>(r.minutosJogados()))
        .com(QStringLiteral("contasComHistorico"), r.contasComHistorico())
        .com(QStringLiteral("motivoVazio"), nomeDoMotivo(r.motivoVazio()))
        .com(QStringLiteral("tituloVazio"), Json::opcional(r.tituloVazio()))
        .com(QStringLiteral("detalheVazio"), Json::opcional(r.detalheVazio()));
}

// Only Pronto, SemJogos and Falhou are turned into objects; any other alternative, Carregando
// among them, returns Json().
Json estadoFinal(const lumora::Carga& carga) {
    using namespace lumora;
    if (const auto* p = std::get_if<Pronto>(&carga)) {
        Json notas = Json::lista();
        for (const QString& n : p->notas) notas.mais(n);
        return Json::objeto()
            .com(QStringLiteral("carga"), QStringLiteral("Pronto"))
            .com(QStringLiteral("revelacao"), revelacao(p->revelacao))
            .com(QStringLiteral("notas"), notas);
    }
    if (const auto* s = std::get_if<SemJogos>(&carga)) {
        Json linhas = Json::lista();
        for (const QString& l : s->linhas) linhas.mais(l);
        return Json::objeto()
            .com(QStringLiteral("carga"), QStringLiteral("SemJogos"))
            .com(QStringLiteral("linhas"), linhas);
    }
    if (const auto* f = std::get_if<Falhou>(&carga))
        return Json::objeto()
            .com(QStringLiteral("carga"), QStringLiteral("Falhou"))
            .com(QStringLiteral("mensagem"), f->mensagem);
    return Json();
}

int scan(const QStringList& args) {
    if (args.size() > 1) return inspect::usoErrado("scan");
    const std::optional<QString> pasta =
        args.isEmpty() ? std::nullopt : std::optional<QString>(args[0]);
    lumora::Relogio semRitmo = lumora::Relogio::doSistema();
    // Keeps the system clock but makes esperar return at once, so pacing waits inside the scan
    // take no time.
    semRitmo.esperar = [](std::chrono::microseconds, std::stop_token) {};

    std::optional<lumora::Carga> ultimo;
    QString falha;
    QEventLoop laco;
    // The first callback stores each Carga, replacing the one before, so only the last survives.
    // The second keeps the failure text, and the third quits the local loop.
    lumora::Assinatura a =
        lumora::detail::carregar(pasta, lumora::LeitoresDoScan::doSistema(), semRitmo)
            .ouvir([&](const lumora::Carga& c) { ultimo = c; },
                   [&](const lumora::Falha& f) { falha = f.texto; }, [&] { laco.quit(); });
    // Blocks here until the completion callback calls quit.
    laco.exec();
    // Then gives outstanding background work, through esperarTrabalhos, a limit of 5000 before the
    // results are read.
    lumora::esperarTrabalhos(5000);
    // A failure takes precedence over any state received before it.
    if (!falha.isEmpty()) return inspect::recusar(falha);
    // If no Carga arrived, or the last one is still Carregando, the scan ended without a result
    // worth printing and is refused.
    if (!ultimo || std::holds_alternative<lumora::Carregando>(*ultimo))
        return inspect::recusar(QStringLiteral("a leitura terminou sem um estado final"));
    return inspect::imprimir(estadoFinal(*ultimo));
}

}  // namespace

LUMORA_COMANDO("scan", "[PASTA]", scan);
