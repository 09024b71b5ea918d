#include "app/uma_janela.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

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
    : nome_(std::move(nome)), trava_(QDir(pasta).filePath(nome_ + QStringLiteral(".trava"))) {
    trava_.setStaleLockTime(0);  // a lock outlives its owner only when the owner crashed
}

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
    // The lock decides who is first; the local server only carries the request to come
    // forward (a stale server name after a crash is then safe to remove).
    if (!trava_.tryLock(0)) {
        avisarAOutra();
        return false;
    }
    servidor_ = std::make_unique<QLocalServer>();
    servidor_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(nome_);
    if (servidor_->listen(nome_)) {
        connect(servidor_.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* s = servidor_->nextPendingConnection()) {
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
                s->disconnectFromServer();
                Q_EMIT chamada();
            }
        });
    }
    return true;
}

bool UmaSoJanela::avisarAOutra() {
#ifdef Q_OS_WIN
    // Windows lets only the foreground process hand the foreground on.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    // The first one may still be starting: it listens a moment after taking the lock.
    const QDeadlineTimer prazo(3000);
    while (!prazo.hasExpired()) {
        QLocalSocket s;
        s.connectToServer(nome_);
        if (s.waitForConnected(500)) {
            s.disconnectFromServer();
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

}  // namespace lumora
