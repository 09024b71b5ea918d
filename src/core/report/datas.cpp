#include "core/report/datas.h"

#include <array>

namespace lumora {

namespace {

const std::array<const char*, 12> kMeses = {
    "janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
    "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro",
};

QString nomeDoMes(int mes) {
    return QString::fromUtf8(kMeses[static_cast<std::size_t>(mes - 1)]);
}

}  // namespace

QString mesAno(const QDateTime& quando) {
    if (!quando.isValid()) return {};
    const QDate data = quando.date();
    return nomeDoMes(data.month()) + QStringLiteral(" de ") + QString::number(data.year());
}

QString quandoFoi(const QDateTime& quando, const QDateTime& agora) {
    if (!quando.isValid() || !agora.isValid()) return {};
    // Days as the player lives them: both sides in the PC's time zone.
    const QDateTime quandoAqui = quando.toLocalTime();
    const QDate dia = quandoAqui.date();
    const QDate hoje = agora.toLocalTime().date();
    // Calendar days, not 24-hour periods between local midnights: a day that loses an hour
    // to summer time would otherwise turn yesterday into today.
    const qint64 dias = dia.daysTo(hoje);
    if (dias < 1) return QStringLiteral("hoje");
    if (dias == 1) return QStringLiteral("ontem");
    if (dias <= 6) return QStringLiteral("há %1 dias").arg(dias);
    if (dia.year() != hoje.year()) return QStringLiteral("em ") + mesAno(quandoAqui);
    return QStringLiteral("em %1 de ").arg(dia.day()) + nomeDoMes(dia.month());
}

QString horasCurtas(std::int64_t minutos) {
    const std::int64_t horas = minutos / 60;
    if (horas == 0) return QStringLiteral("menos de 1 h");
    return QString::number(horas) + QStringLiteral(" h");
}

QString milhar(std::int64_t n) {
    // Through the unsigned magnitude: the most negative value has no positive counterpart.
    const std::uint64_t magnitude =
        n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    const QString digitos = QString::number(magnitude);
    QString saida;
    saida.reserve(digitos.size() + digitos.size() / 3 + 1);
    if (n < 0) saida += QLatin1Char('-');
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        if (i > 0 && (digitos.size() - i) % 3 == 0) saida += QLatin1Char('.');
        saida += digitos[i];
    }
    return saida;
}

}  // namespace lumora
