/*
 * Finds the network part once per process and hands it to callers. On Windows it comes from the
 * linked entry lumora_rede, asked for this build's version. Elsewhere detail::carregarRede loads
 * lumora-rede.so from the folder of the executable that /proc/self/exe resolves to. redeDoPrograma
 * keeps the first outcome, table or reason, in a function-local static, so later calls get the
 * same answer and a failed load is never retried. carregarRedeAoFundo does that first load on a
 * worker and posts the result back through the event loop, and trabalharNaRede forwards the
 * download's worker body to the part's baixar.
 */
#include "app/rede_do_programa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

#ifndef Q_OS_WIN
#include <dlfcn.h>
#endif

#include "core/base/arquivo.h"
#include "core/base/trabalho.h"

namespace lumora {
namespace {

// Either rede is set and erro is empty, or rede is null and erro holds the Portuguese reason.
struct CargaDaRede {
    const rede::Rede* rede = nullptr;
    QString erro;
};

#ifdef Q_OS_WIN
CargaDaRede carregar() {
    return {lumora_rede(rede::kVersao), {}};
}
#else
CargaDaRede carregar() {
    // The executable's own folder, from the system rather than from argv[0].
    const Caminho exe = caminhoReal(QStringLiteral("/proc/self/exe"));
    // An empty result, or one still under /proc/, is treated as the program's folder not found,
    // and nothing is loaded.
    if (exe.vazio() || exe.texto().startsWith(QLatin1String("/proc/"))) {
        return {nullptr, QStringLiteral("Não consegui carregar a parte de rede do instalador: a "
                                        "pasta do programa não foi achada.")};
    }
    CargaDaRede c;
    c.rede = detail::carregarRede((exe.pai() / QStringLiteral("lumora-rede.so")).texto(), &c.erro);
    return c;
}
#endif

}  // namespace

#ifndef Q_OS_WIN
namespace detail {

const rede::Rede* carregarRede(const QString& modulo, QString* erro) {
    const auto falhou = [&](const QString& motivo) -> const rede::Rede* {
        if (erro) {
            *erro = QStringLiteral(
                        "Não consegui carregar a parte de rede do instalador (%1: %2). Baixe o "
                        "instalador do lumora de novo.")
                        .arg(modulo, motivo);
        }
        return nullptr;
    };
    // A relative path would be resolved against the current directory rather than the program's
    // folder, so it is refused before dlopen.
    if (!QDir::isAbsolutePath(modulo)) return falhou(QStringLiteral("caminho relativo"));
    // Never unloaded: its code runs on the download's worker and behind the local channel.
    void* h = dlopen(QFile::encodeName(modulo).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return falhou(QString::fromLocal8Bit(dlerror()));
    using Entrada = const rede::Rede* (*)(int);
    const auto entrada = reinterpret_cast<Entrada>(dlsym(h, "lumora_rede"));
    const rede::Rede* r = entrada ? entrada(rede::kVersao) : nullptr;
    // A missing entry, a null table, or a table whose size differs from this build's rede::Rede
    // means another layout; the library is closed and none of its functions is called.
    if (!r || r->tamanho != sizeof(rede::Rede)) {
        dlclose(h);
        return falhou(QStringLiteral("não é o módulo desta versão do instalador"));
    }
    if (erro) erro->clear();
    return r;
}

}  // namespace detail
#endif

const rede::Rede* redeDoPrograma(QString* erro) {
    // C++ makes concurrent first callers wait for this one initialisation.
    static const CargaDaRede carga = carregar();  // once, whichever thread asks first
    if (erro) *erro = carga.erro;
    return carga.rede;
}

void carregarRedeAoFundo(QObject* contexto, std::function<void(const rede::Rede*)> pronta) {
    QPointer<QObject> alvo(contexto);
    auto entregar = [alvo, pronta](std::stop_token) {
        const rede::Rede* r = redeDoPrograma();
        // Through the application, which outlives every worker: `contexto` may go meanwhile,
        // and only its own thread may ask whether it has.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [alvo, pronta, r] {
                    // Runs on the application's thread, where the QPointer can be checked; a
                    // destroyed context gets no call.
                    if (alvo) pronta(r);
                },
                Qt::QueuedConnection);
        }
    };
    // When no worker can be started, the load happens here, and pronta is called directly on the
    // caller's thread.
    if (!rodarEmThread(entregar, {})) pronta(redeDoPrograma());
}

void trabalharNaRede(const detail::InicioDoTrabalho& inicio,
                     const detail::RespostaDoTrabalho& resposta, std::stop_token parada) {
    QString erro;
    if (const rede::Rede* r = redeDoPrograma(&erro)) {
        r->baixar(inicio, resposta, parada);
        return;
    }
    // The load's reason reaches the download as its error, in place of a transfer.
    resposta.erro(erro);
}

}  // namespace lumora
