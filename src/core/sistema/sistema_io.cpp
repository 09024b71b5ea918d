/*
 * Carries out registration and launch against the system: writing the uninstall script, creating
 * shortcuts, saving consent, running `reg` and starting the client. registrarAgora runs the steps
 * in order on the calling thread and returns the first failure's text. registrarNoSistema runs it
 * on a worker and turns that text into the sequence's failure. abrirNoSistema starts the detached
 * client and only then calls the end-of-program callback.
 */
#include "core/sistema/sistema_io.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtGlobal>

#include "core/base/arquivo_io.h"
#include "core/base/caminhos.h"
#include "core/base/ferramentas.h"
#include "core/base/trabalho.h"
#include "core/consentimento/consentimento.h"
#include "core/sistema/sistema.h"

#ifdef Q_OS_WIN
#include "core/base/arquivo.h"
#include "core/sistema/atalho_win32.h"
#endif

namespace lumora {

namespace detail {

std::optional<QString> rodar(const QString& programa, const QStringList& argumentos,
                             const Localizador& localizar) {
    // `localizar` turns the bare tool name into the path that is actually started.
    const ResultadoDoProcesso r = rodarProcesso(localizar(programa), argumentos);
    // The message names the tool as given, not the located path.
    if (!r.iniciou) return QStringLiteral("não consegui executar ") + programa;
    if (r.codigo != 0) return textoDaSaida(programa, r.codigo, r.erro);
    return std::nullopt;
}

std::optional<QString> atalho(const QString& especial, const QString& alvo, const QString& pasta,
                              const Localizador& localizar) {
#ifdef Q_OS_WIN
    // The shell's own object: no PowerShell child (Constrained Language mode, a second each).
    (void)localizar;
    // On Windows, `localizar` is not used: the shell link object writes the file directly.
    const std::wstring onde = win::pastaEspecial(especial.toStdWString());
    if (onde.empty()) return QStringLiteral("não encontrei a pasta ") + especial;
    const std::wstring lnk = onde + L"\\lumora.lnk";
    win::Atalho a;
    a.alvo = alvo.toStdWString();
    a.pasta = pasta.toStdWString();
    // The icon is taken from the target executable, at index 0.
    a.icone = a.alvo;
    if (const unsigned long e = win::criarAtalho(lnk, a)) {
        // Wrapping the code in the system category lets descreverErro give the Windows text for
        // it. The number itself is also kept in the message.
        const std::error_code ec(static_cast<int>(e), std::system_category());
        return QStringLiteral("não consegui criar o atalho %1: %2 (código %3)")
            .arg(QString::fromStdWString(lnk), descreverErro(ec))
            .arg(static_cast<qlonglong>(e));
    }
    return std::nullopt;
#else
    return rodar(QStringLiteral("powershell"),
                 {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
                  QStringLiteral("-Command"), comandoDoAtalho(especial, alvo, pasta)},
                 localizar);
#endif
}

std::optional<QString> registrarAgora(const RegistroDeInstalacao& r, std::stop_token parada,
                                      const Localizador& localizar, QStringList* avisos) {
    const QString cancelado = QStringLiteral("registro cancelado");
    const QString script = caminhoDoScript(r.pasta);
    // The script is saved as UTF-8 with a byte-order mark.
    const QByteArray bytes = "\xEF\xBB\xBF" + scriptDeDesinstalacao(r.pasta).toUtf8();
    if (const Resultado g =
            arquivo::gravarPorCima(caminhoNativo(script), bytes, QStringLiteral(".gravando"));
        !g.ok())
        return arquivo::falhaAoGravar(script, *g.erro);

    const QString exe = executavelDoClient(r.pasta);
    // Cancellation is checked before each later step, not during the script write, so a stop
    // returns "registro cancelado" with the earlier steps already done.
    if (parada.stop_requested()) return cancelado;
    // A Programs shortcut failure stops registration, unlike the optional desktop one below.
    if (auto f = atalho(QStringLiteral("Programs"), exe, r.pasta, localizar)) return f;
    if (r.atalho) {
        if (parada.stop_requested()) return cancelado;
        // Optional: a Desktop refused (Controlled Folder Access, a redirected folder) must not
        // cost the installed files their consent record and uninstall entry.
        if (auto f = atalho(QStringLiteral("Desktop"), exe, r.pasta, localizar))
            if (avisos) avisos->append(QStringLiteral("atalho na área de trabalho: ") + *f);
    }

    // When there is no consent store for the machine, the consent step is skipped, not failed.
    if (const auto loja = ConsentimentoNoDisco::daMaquina()) {
        if (parada.stop_requested()) return cancelado;
        if (auto f = loja->gravarAgora(Consentimento::aceitoAgora(r.iniciarComSistema))) return f;
    }

    // The uninstall values are written one by one, and the first `reg` failure leaves the later
    // values unwritten.
    for (const QStringList& args : argumentosDoReg(r)) {
        if (parada.stop_requested()) return cancelado;
        if (auto f = rodar(QStringLiteral("reg"), args, localizar)) return f;
    }
    return std::nullopt;
}

std::optional<QString> iniciarClient(const QString& pasta) {
    const QString exe = executavelDoClient(pasta);
    QProcess p;
    p.setProgram(caminhoNativo(exe));
    p.setWorkingDirectory(caminhoNativo(pasta));
    // Detached means detached: the client keeps none of our handles or pipes.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    if (!p.startDetached()) {
        const QString motivo = p.errorString();
        // The system's reason is appended only when Qt reports one.
        return QStringLiteral("não consegui iniciar ") + exe +
               (motivo.isEmpty() ? QString() : QStringLiteral(": ") + motivo);
    }
    return std::nullopt;
}

}  // namespace detail

Conclusao registrarNoSistema(const RegistroDeInstalacao& r) {
    return noTrabalhador<Nada>(
        QStringLiteral("o registro"), [r](const Emissor<Nada>& e, std::stop_token parada) {
            QStringList avisos;
            if (auto f = detail::registrarAgora(r, parada, caminhoDaFerramenta, &avisos))
                e.falha(Falha::outra(*f));
            // Warnings are logged after the run, whether or not it failed.
            for (const QString& a : avisos) qWarning("lumora-setup: %s", qUtf8Printable(a));
        });
}

Conclusao abrirNoSistema(const QString& pasta, std::function<void()> encerrar) {
    return Conclusao([pasta, encerrar = std::move(encerrar)](Emissor<Nada> e) {
        if (auto f = detail::iniciarClient(pasta)) {
            e.falha(Falha::outra(*f));
            return;
        }
        // The sequence is completed before `encerrar` runs, because after that call the program
        // may already be ending.
        e.fim();
        if (encerrar) encerrar();
    });
}

Conclusao abrirNoSistema(const QString& pasta) {
    // Exits the Qt event loop with code 0.
    return abrirNoSistema(pasta, [] { QCoreApplication::exit(0); });
}

}  // namespace lumora
