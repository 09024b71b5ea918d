#pragma once
// The report shown after the scan: the player's facts, the games found and, when there is
// nothing to tell, why.
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace lumora {

enum class TipoFato { backlog, identidade, acumulo, dominio, sessao, escala };

enum class MotivoDoVazio { semPartidas, semHistorico, semConquistas, conquistasPorFazer };

struct Fato {
    QString destaque;
    QString texto;
    TipoFato tipo;
    bool operator==(const Fato&) const = default;
};

struct JogoAchado {
    QString titulo;
    QString loja;
    std::int64_t minutos = 0;
    std::optional<QDateTime> ultimaVez;
    std::optional<QDateTime> instaladoEm;
    bool operator==(const JogoAchado&) const = default;
};

// Why a report has no facts, worded for the empty state.
struct Vazio {
    MotivoDoVazio motivo;
    QString titulo;
    QString detalhe;
    bool operator==(const Vazio&) const = default;
};

// Either facts or an explanation of their absence, never both and never neither: the two
// factories are the only way in.
class Revelacao {
public:
    // Throws std::invalid_argument when `fatos` is empty.
    static Revelacao comFatos(QList<Fato> fatos, QList<JogoAchado> jogos,
                              std::int64_t minutosJogados, int contasComHistorico);
    static Revelacao semFatos(Vazio vazio, QList<JogoAchado> jogos, std::int64_t minutosJogados,
                              int contasComHistorico);

    const QList<Fato>& fatos() const { return fatos_; }
    const QList<JogoAchado>& jogos() const { return jogos_; }
    std::int64_t minutosJogados() const { return minutosJogados_; }
    std::optional<MotivoDoVazio> motivoVazio() const;
    std::optional<QString> tituloVazio() const;
    std::optional<QString> detalheVazio() const;
    int contasComHistorico() const { return contasComHistorico_; }

    // Something about the player's play to show, even without facts.
    bool temHistoria() const;

    bool operator==(const Revelacao&) const = default;

private:
    Revelacao(QList<Fato> fatos, std::optional<Vazio> vazio, QList<JogoAchado> jogos,
              std::int64_t minutosJogados, int contasComHistorico);

    QList<Fato> fatos_;
    std::optional<Vazio> vazio_;
    QList<JogoAchado> jogos_;
    std::int64_t minutosJogados_ = 0;
    int contasComHistorico_ = 0;
};

}  // namespace lumora
