/*
 * Each operation captures this and writes into the stage's fields. Download and unpack only record
 * the call and keep the newest emitter, so the test drives their progress. Registration, discard
 * and launch record the request and complete at once, failing with the set text. The disk answers
 * come from fields read when each operation is called.
 */
#include "apoio/palco_do_fluxo.h"

namespace teste {

using namespace lumora;

OperacoesDoFluxo PalcoDoFluxo::operacoes() {
    OperacoesDoFluxo o;
    o.baixar = [this](const PacoteRemoto&) {
        // The body runs on each listen, so downloads counts attempts and download holds only the
        // latest emitter.
        return Sequencia<Baixando>([this](Emissor<Baixando> e) {
            ++downloads;
            download = e;
        });
    };
    o.desempacotarPacote = [this](const QString& pasta, const QString& pacote) {
        return Sequencia<Progresso>([this, pasta, pacote](Emissor<Progresso> e) {
            ++desempacotamentos;
            desempacotados << pacote;
            if (aoDesempacotar) aoDesempacotar(pasta);
            desempacotar = e;
            // Every unpack's stop token is kept, while only the last emitter survives in
            // desempacotar.
            paradasDoDesempacotar.push_back(e.parada());
        });
    };
    o.registrarInstalacao = [this](const RegistroDeInstalacao& r) {
        registros.push_back(r);
        if (falhaDoRegistro) return Conclusao::falhando(Falha::outra(*falhaDoRegistro));
        return Conclusao::vazia();
    };
    o.descartarPacote = [this](const QString& p) {
        descartados << p;
        return Conclusao::vazia();
    };
    o.abrirClientInstalado = [this](const QString& pasta) {
        abertos << pasta;
        if (falhaAoAbrir) return Conclusao::falhando(Falha::outra(*falhaAoAbrir));
        return Conclusao::vazia();
    };
    o.lerNecessario = [this](const QString&) {
        // necessario is copied when lerNecessario is called, so later changes do not reach a
        // sequence already made.
        return Sequencia<std::optional<QString>>::de({necessario});
    };
    o.espacoLivre = [this](const QString& pasta) {
        if (!livreEmEspera) return Sequencia<std::optional<QString>>::de({livre});
        return Sequencia<std::optional<QString>>([this, pasta](Emissor<std::optional<QString>> e) {
            // insert_or_assign keeps one emitter per folder; asking again about the same folder
            // replaces the earlier one.
            perguntasDeEspaco.insert_or_assign(pasta, e);
        });
    };
    o.pastaDeInstalacaoPadrao = [this] { return pastaPadrao; };
    return o;
}

}  // namespace teste
