#pragma once
// The setup's only screen-level controller: the current step, the user's choices, the
// background download and the install's progress sequence. No widgets here: the screens
// listen to it, and tests drive it with stand-in operations.
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/base/eventos.h"
#include "core/base/sequencia.h"
#include "core/fluxo/registro.h"

namespace lumora {

enum class Passo { scanner, instalador, instalando };
QString textoDoPasso(Passo p);  // "Passo.scanner", …

struct OpcoesInstalacao {
    QString pasta;
    bool atalho = true;
    bool iniciarComSistema = true;

    OpcoesInstalacao copyWith(std::optional<QString> pasta_ = std::nullopt,
                              std::optional<bool> atalho_ = std::nullopt,
                              std::optional<bool> iniciarComSistema_ = std::nullopt) const;
    bool operator==(const OpcoesInstalacao&) const = default;
};

// Everything the flow drives, handed in so tests can stand in for the system.
struct OperacoesDoFluxo {
    std::function<Sequencia<Baixando>(const PacoteRemoto&)> baixar;
    std::function<Conclusao(const RegistroDeInstalacao&)> registrarInstalacao;
    std::function<Conclusao(const QString& pasta)> abrirClientInstalado;
    std::function<Sequencia<Progresso>(const QString& pasta, const QString& pacote)>
        desempacotarPacote;
    std::function<Conclusao(const QString& pacote)> descartarPacote;
    std::function<Sequencia<std::optional<QString>>(const QString& pacote)> lerNecessario;
    std::function<Sequencia<std::optional<QString>>(const QString& pasta)> espacoLivre;
    std::function<QString()> pastaDeInstalacaoPadrao;
    // Closes the running client that holds files of the install in the folder.
    std::function<Conclusao(const QString& pasta)> fecharClient;
};

inline const QString kSemPacote =
    QStringLiteral("O instalador abriu sem o pacote do client. Baixe o lumora de novo.");
inline const QString kEtapaRegistro = QStringLiteral("criando o atalho e o desinstalador");

// Download event → progress on a bar of `total` units (the download fills the first half).
Progresso progressoDoDownload(const Baixando& b, std::int64_t tamanho, std::int64_t total);
// Unpack event moved into the second half of a bar whose first half was a download of S bytes.
Progresso naSegundaMetade(Progresso p, std::int64_t tamanho);

class Fluxo : public QObject {
    Q_OBJECT
public:
    Fluxo(std::optional<QString> pacote, std::optional<PacoteRemoto> remoto,
          OperacoesDoFluxo operacoes, QObject* parent = nullptr);
    ~Fluxo() override;

    const std::optional<QString>& pacote() const { return pacote_; }
    const std::optional<PacoteRemoto>& remoto() const { return remoto_; }
    const OperacoesDoFluxo& operacoes() const { return ops_; }
    bool encenado() const { return !pacote_ && !remoto_; }

    // Starts the background download in remote mode; call once when the flow is shown.
    void iniciar();

    Passo passo() const { return passo_; }
    OpcoesInstalacao opcoes() const;  // the chosen ones, or fresh defaults
    OpcoesInstalacao opcoesPadrao() const;

    // scanner → instalador.
    void continuar();
    // instalador → instalando, with a freshly opened install.
    void instalar(const OpcoesInstalacao& opcoes);
    // The current install sequence (opened now if none yet). Single listener.
    Sequencia<Progresso> instalacao();
    // A new install sequence replaces the current one; listeners drop the old one.
    void tentarDeNovo();
    // Closes the running client that held the install's files, then tries again.
    void fecharClientETentarDeNovo();
    // Stops the background download (its partial file goes with it); for leaving mid-install.
    void pararDownload();
    // Launches the installed client (or, staged, only logs).
    void abrirClient();
    // Space the client needs: computed once, then served from memory. Absent in staged mode.
    void pedirNecessario(QObject* contexto, std::function<void(std::optional<QString>)> entrega);

    // Inspection for tests and screens.
    bool baixando() const { return assinaturaDoDownload_.has_value(); }
    const std::optional<QString>& pacoteBaixado() const { return pacoteBaixado_; }
    const std::optional<Baixando>& ultimoBaixando() const { return ultimoBaixando_; }

Q_SIGNALS:
    void passoMudou(lumora::Passo passo);
    void instalacaoTrocada();              // a retry replaced the install sequence
    void aviso(const QString& texto);      // transient notice at the bottom of the window
    void depuracao(const QString& linha);  // the staged-mode debug line

private:
    void ir(Passo p);
    void baixar();
    Sequencia<Progresso> abrirInstalacao(const OpcoesInstalacao& opcoes);
    Sequencia<Progresso> instalarDoRemoto(const PacoteRemoto& remoto, const OpcoesInstalacao& o);
    Sequencia<Progresso> instalarDeVerdade(const QString& pacote, const OpcoesInstalacao& o,
                                           bool baixado);

    // The many-listener re-publication of the background download.
    struct OuvinteDeDownload {
        std::function<void(const Baixando&)> evento;
        std::function<void(const Falha&)> falha;
    };
    int ouvirDownloads(OuvinteDeDownload ouvinte);
    // The re-publication as a sequence: listens at once; cancelling stops listening.
    Sequencia<Baixando> downloadsPublicados();
    void pararDeOuvirDownloads(int id);
    void publicar(std::function<void(const OuvinteDeDownload&)> entrega);

    const std::optional<QString> pacote_;
    const std::optional<PacoteRemoto> remoto_;
    const OperacoesDoFluxo ops_;

    Passo passo_ = Passo::scanner;
    std::optional<OpcoesInstalacao> escolhidas_;
    std::optional<Sequencia<Progresso>> instalacao_;
    std::optional<Assinatura> assinaturaDoDownload_;
    std::optional<Baixando> ultimoBaixando_;
    std::optional<QString> pacoteBaixado_;
    std::map<int, OuvinteDeDownload> downloads_;
    int proximoOuvinte_ = 0;
    bool iniciado_ = false;

    // Space needed: not asked yet, pending, or known.
    enum class EstadoNecessario {
        nenhum,
        pendente,
        pronto
    } estadoNecessario_ = EstadoNecessario::nenhum;
    std::optional<QString> necessario_;
    std::vector<std::pair<QPointer<QObject>, std::function<void(std::optional<QString>)>>>
        esperandoNecessario_;
};

}  // namespace lumora

Q_DECLARE_METATYPE(lumora::Passo)
