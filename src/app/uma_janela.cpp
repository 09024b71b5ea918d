#include "app/uma_janela.h"

#include <QDir>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "app/rede_do_programa.h"

namespace lumora {
namespace {

QString pastaDoUsuario() {
#ifdef Q_OS_WIN
    return QDir::tempPath();  // already the user's own
#else
    // Without XDG_RUNTIME_DIR Qt would warn and make a folder of its own in /tmp.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return QDir::tempPath();
    const QString p = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return p.isEmpty() ? QDir::tempPath() : p;
#endif
}

}  // namespace

UmaSoJanela::UmaSoJanela(QString nome, QString pasta)
    : nome_(std::move(nome)), trava_(QDir(pasta).filePath(nome_ + QStringLiteral(".trava"))) {}

UmaSoJanela::UmaSoJanela() : UmaSoJanela(nomeDoUsuario(), pastaDoUsuario()) {}

QString UmaSoJanela::nomeDoUsuario() {
#ifdef Q_OS_WIN
    // Named pipes are seen by every session of the machine: the name carries the user.
    return QStringLiteral("lumora-setup-") + qEnvironmentVariable("USERNAME");
#else
    return QStringLiteral("lumora-setup-") + QString::number(::getuid());
#endif
}

bool UmaSoJanela::tomar() {
    // The lock decides who is first; the local channel only carries the request to come
    // forward (a stale name after a crash is then safe to remove).
    if (!trava_.travar(0).ok()) {
        avisarAOutra();
        return false;
    }
    return true;
}

void UmaSoJanela::ouvir() {
    ouvirCom(redeDoPrograma());
}

void UmaSoJanela::ouvirAoFundo() {
    carregarRedeAoFundo(this, [this](const rede::Rede* r) { ouvirCom(r); });
}

void UmaSoJanela::ouvirCom(const rede::Rede* r) {
    if (ouvindo_ || !r) return;
    ouvindo_ = true;
    servidor_ = r->ouvir(nome_, [this] { Q_EMIT chamada(); });
}

bool UmaSoJanela::avisarAOutra() {
#ifdef Q_OS_WIN
    // Windows lets only the foreground process hand the foreground on.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    const rede::Rede* r = redeDoPrograma();
    // The first one may still be starting: it listens a moment after taking the lock.
    return r && r->avisar(nome_, 3000);
}

}  // namespace lumora
