/*
 * Implements the two factories and the empty-state accessors of Revelacao. Both factories go
 * through the private constructor. comFatos stores no Vazio and refuses an empty fact list, while
 * semFatos stores an empty fact list beside its Vazio. The three empty-state accessors return
 * nullopt exactly when comFatos built the report.
 */
#include "core/report/modelo.h"

#include <stdexcept>
#include <utility>

namespace lumora {

Revelacao::Revelacao(QList<Fato> fatos, std::optional<Vazio> vazio, QList<JogoAchado> jogos,
                     std::int64_t minutosJogados, int contasComHistorico)
    : fatos_(std::move(fatos)),
      vazio_(std::move(vazio)),
      jogos_(std::move(jogos)),
      minutosJogados_(minutosJogados),
      contasComHistorico_(contasComHistorico) {}

Revelacao Revelacao::comFatos(QList<Fato> fatos, QList<JogoAchado> jogos,
                              std::int64_t minutosJogados, int contasComHistorico) {
    // Without this check, a report from comFatos with zero facts would have neither facts nor a
    // Vazio.
    if (fatos.isEmpty())
        throw std::invalid_argument("Revelacao::comFatos: a report with facts needs a fact");
    return Revelacao(std::move(fatos), std::nullopt, std::move(jogos), minutosJogados,
                     contasComHistorico);
}

Revelacao Revelacao::semFatos(Vazio vazio, QList<JogoAchado> jogos, std::int64_t minutosJogados,
                              int contasComHistorico) {
    // The fact list is empty here, so fatos() is empty whenever a Vazio exists.
    return Revelacao({}, std::move(vazio), std::move(jogos), minutosJogados, contasComHistorico);
}

std::optional<MotivoDoVazio> Revelacao::motivoVazio() const {
    if (!vazio_) return std::nullopt;
    return vazio_->motivo;
}

std::optional<QString> Revelacao::tituloVazio() const {
    if (!vazio_) return std::nullopt;
    return vazio_->titulo;
}

std::optional<QString> Revelacao::detalheVazio() const {
    if (!vazio_) return std::nullopt;
    return vazio_->detalhe;
}

bool Revelacao::temHistoria() const {
    // Facts or any positive total count as history. Otherwise a single line counts if it has a
    // minute or a last-played date: a line with 0 minutes and ultimaVez set still returns true.
    if (!fatos_.isEmpty() || minutosJogados_ > 0) return true;
    for (const JogoAchado& j : jogos_)
        if (j.minutos >= 1 || j.ultimaVez) return true;
    return false;
}

}  // namespace lumora
