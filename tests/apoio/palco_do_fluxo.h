#pragma once
// Stand-in operations for the flow, for tests, the screenshot tool and the screens' benchmark:
// nothing touches the system. The download and the unpack wait for the caller, who speaks
// through the last emitter; the disk answers are fixed texts; every call is recorded.
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/fluxo/fluxo.h"

namespace teste {

struct PalcoDoFluxo {
    // Download: every listen is one attempt.
    int downloads = 0;
    std::optional<lumora::Emissor<lumora::Baixando>> download;
    // Unpack: the packages asked for, and what each was told to stop by.
    int desempacotamentos = 0;
    QStringList desempacotados;
    std::optional<lumora::Emissor<lumora::Progresso>> desempacotar;
    std::vector<std::stop_token> paradasDoDesempacotar;
    // Called with the folder of each unpack as it starts.
    std::function<void(const QString& pasta)> aoDesempacotar;
    // Registration, clean-up and launch: what was asked; a set text makes it fail with it.
    std::vector<lumora::RegistroDeInstalacao> registros;
    std::optional<QString> falhaDoRegistro;
    QStringList descartados;
    QStringList abertos;
    std::optional<QString> falhaAoAbrir;
    // Disk answers; none: it cannot be read.
    std::optional<QString> necessario = QStringLiteral("369 MB");
    std::optional<QString> livre = QStringLiteral("120 GB");
    // Set: the free space is not answered at once; the caller answers through the emitter
    // kept for each folder asked about.
    bool livreEmEspera = false;
    std::map<QString, lumora::Emissor<std::optional<QString>>> perguntasDeEspaco;
    QString pastaPadrao = QStringLiteral("C:\\lumora");

    // Bound to this object, which must outlive them.
    lumora::OperacoesDoFluxo operacoes();
};

// Nothing ever answers: neither space can be read and the unpack never speaks.
struct PalcoSemRespostas : PalcoDoFluxo {
    PalcoSemRespostas() {
        necessario = std::nullopt;
        livre = std::nullopt;
    }
};

}  // namespace teste
