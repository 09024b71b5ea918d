#pragma once
// Dates, hours and counts in the report's Portuguese. A time's calendar date is taken in the
// time's own zone: a UTC time gives its UTC date, a local time its local date.
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace lumora {

// "março de 2024"; empty for an invalid time.
QString mesAno(const QDateTime& quando);

// "hoje", "ontem", "há N dias", "em 5 de março" or "em março de 2024", seen from `agora`;
// both are taken in the PC's time zone, whatever zone they are given in.
QString quandoFoi(const QDateTime& quando, const QDateTime& agora);

// Whole hours, "menos de 1 h" below one.
QString horasCurtas(std::int64_t minutos);

// Thousands grouped with ".": 1234567 → "1.234.567".
QString milhar(std::int64_t n);

}  // namespace lumora
