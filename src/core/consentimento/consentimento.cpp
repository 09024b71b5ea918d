/*
 * Builds the consent record and writes it to disk. A Consentimento becomes an ordered list of key
 * and value pairs, then compact JSON in which QJsonDocument escapes each key and value separately.
 * ConsentimentoNoDisco takes the record's path from LOCALAPPDATA, creates the parent folder and
 * passes the bytes to the write that goes through a sibling file and a rename. gravar runs that
 * same write on a worker thread and turns a failure text into a Falha.
 */
#include "core/consentimento/consentimento.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/base/arquivo.h"
#include "core/base/arquivo_io.h"
#include "core/base/caminhos.h"
#include "core/base/trabalho.h"

namespace lumora {

namespace {

// One JSON value, compact, with QJsonDocument's escaping.
QByteArray valorCompacto(const QJsonValue& v) {
    // QJsonDocument serialises only arrays and objects, so the value goes into a one-element array
    // and the brackets are cut off: the key versao becomes ["versao"], then "versao".
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

QString pasta(const QString& arquivoWindows) {
    const qsizetype i = arquivoWindows.lastIndexOf(u'\\');
    return i < 0 ? QString() : arquivoWindows.left(i);
}

}  // namespace

Consentimento Consentimento::aceitoEm(bool abrir, Instante em) {
    Consentimento c;
    c.em = em;
    c.abrirComOWindows = abrir;
    return c;
}

Consentimento Consentimento::aceitoAgora(bool abrir) {
    return aceitoEm(abrir, agora());
}

std::vector<std::pair<QString, QJsonValue>> Consentimento::toJson() const {
    return {
        {QStringLiteral("versao"), versao},
        {QStringLiteral("em"), textoDoInstante(em)},
        {QStringLiteral("aceito"), aceito},
        {QStringLiteral("abrirComOWindows"), abrirComOWindows},
        {QStringLiteral("aplicado"), aplicado},
        {QStringLiteral("avisouDaBandeja"), avisouDaBandeja},
    };
}

QByteArray Consentimento::jsonCompacto() const {
    QByteArray s = "{";
    bool primeiro = true;
    // Puts a comma only between pairs and no spaces, so the output reads {"versao":1,"em":"…",…}
    // in toJson's order.
    for (const auto& [chave, valor] : toJson()) {
        if (!primeiro) s += ',';
        primeiro = false;
        s += valorCompacto(chave) + ':' + valorCompacto(valor);
    }
    return s + '}';
}

QString textoDoInstante(Instante t) {
    using namespace std::chrono;
    // floor rather than a cast, so an instant before the epoch still falls on the earlier day,
    // with a non-negative time of day.
    const auto dia = floor<days>(t);
    const year_month_day ymd{dia};
    const hh_mm_ss hora{t - dia};
    // The subsecond count is treated as microseconds: 123456 prints .123 here and 456 below, while
    // 123000 stops at .123.
    const auto micro = hora.subseconds().count();
    QString s = QString::asprintf(
        "%04d-%02u-%02uT%02d:%02d:%02d.%03d", static_cast<int>(ymd.year()),
        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
        static_cast<int>(hora.hours().count()), static_cast<int>(hora.minutes().count()),
        static_cast<int>(hora.seconds().count()), static_cast<int>(micro / 1000));
    if (micro % 1000 != 0) s += QString::asprintf("%03d", static_cast<int>(micro % 1000));
    return s + u'Z';
}

std::optional<ConsentimentoNoDisco> ConsentimentoNoDisco::daMaquina() {
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (local.isEmpty()) return std::nullopt;
    return ConsentimentoNoDisco(local + QStringLiteral("\\lumora\\consentimento.json"));
}

std::optional<QString> ConsentimentoNoDisco::gravarAgora(const Consentimento& c) const {
    const QString dir = pasta(arquivo_);
    if (!dir.isEmpty()) {
        // A failure here is reported under the folder's path; a failed write is reported under the
        // .gravando sibling's path.
        if (const Resultado r = criarPastas(dir); !r.ok())
            return arquivo::falhaAoGravar(dir, *r.erro);
    }
    const QString sufixo = QStringLiteral(".gravando");
    if (const Resultado r =
            arquivo::gravarPorCima(caminhoNativo(arquivo_), c.jsonCompacto(), sufixo);
        !r.ok())
        return arquivo::falhaAoGravar(arquivo_ + sufixo, *r.erro);
    return std::nullopt;
}

Conclusao ConsentimentoNoDisco::gravar(const Consentimento& c) const {
    return noTrabalhador<Nada>(QStringLiteral("a gravação do consentimento"),
                               [self = *this, c](const Emissor<Nada>& e, std::stop_token) {
                                   if (const auto falha = self.gravarAgora(c))
                                       e.falha(Falha::outra(*falha));
                               });
}

}  // namespace lumora
