#pragma once
// The user's consent, kept where the installed client finds it: written once per install,
// never read back by the setup.
#include <QJsonValue>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "core/base/relogio.h"
#include "core/base/sequencia.h"

namespace lumora {

// One consent decision. Field names are the record's JSON keys.
struct Consentimento {
    int versao = 1;
    Instante em{};
    bool aceito = true;
    bool abrirComOWindows = false;
    bool aplicado = false;
    bool avisouDaBandeja = false;

    // The record written at install time, stamped now.
    static Consentimento aceitoAgora(bool abrirComOWindows);
    static Consentimento aceitoEm(bool abrirComOWindows, Instante em);

    // Keys in the record's fixed order (QJsonObject would sort them).
    std::vector<std::pair<QString, QJsonValue>> toJson() const;
    // Compact UTF-8 JSON of toJson(), keys in order.
    QByteArray jsonCompacto() const;

    bool operator==(const Consentimento&) const = default;
};

// "2026-12-15T05:30:00.123Z", or "…00.123456Z" when the microseconds are not zero.
QString textoDoInstante(Instante t);

// Where the record lives on this machine.
class ConsentimentoNoDisco {
public:
    explicit ConsentimentoNoDisco(QString arquivo) : arquivo_(std::move(arquivo)) {}

    // LOCALAPPDATA + "\lumora\consentimento.json"; none when LOCALAPPDATA is unset or empty.
    static std::optional<ConsentimentoNoDisco> daMaquina();

    // The record's path, Windows text.
    const QString& arquivo() const { return arquivo_; }

    // Writes the record through the ".gravando" sibling; the failure's text, or none.
    // Blocks: call it off the UI thread.
    std::optional<QString> gravarAgora(const Consentimento& c) const;
    // The same on a worker thread.
    Conclusao gravar(const Consentimento& c) const;

private:
    QString arquivo_;
};

}  // namespace lumora
