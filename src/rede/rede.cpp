/*
 * Builds this module's function table, made of a local-socket listener that runs a callback for
 * each incoming connection, a client that keeps knocking on that name until a deadline, and the
 * download worker. lumora_rede hands the table out only to a caller asking for the same version.
 */
#include "rede/rede.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace lumora::rede {
namespace {

std::unique_ptr<QObject> ouvir(const QString& nome, std::function<void()> chamada) {
    auto servidor = std::make_unique<QLocalServer>();
    servidor->setSocketOptions(QLocalServer::UserAccessOption);
    // Only the holder of the lock gets here, so a name still there is a crashed run's.
    QLocalServer::removeServer(nome);
    if (!servidor->listen(nome)) return nullptr;
    QLocalServer* s = servidor.get();
    // A connection carries no data and is itself the signal. It is disconnected at once and
    // deleted when its disconnected signal fires, then chamada runs. The loop drains every pending
    // connection, since one newConnection emission can cover several.
    QObject::connect(s, &QLocalServer::newConnection, s, [s, chamada = std::move(chamada)] {
        while (QLocalSocket* c = s->nextPendingConnection()) {
            QObject::connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
            c->disconnectFromServer();
            chamada();
        }
    });
    return servidor;
}

// Retries until `ms` has elapsed. Each attempt waits up to 500 ms to connect and then sleeps 100
// ms, so a listener that is still starting is caught.
bool avisar(const QString& nome, int ms) {
    const QDeadlineTimer prazo(ms);
    while (!prazo.hasExpired()) {
        QLocalSocket s;
        s.connectToServer(nome);
        if (s.waitForConnected(500)) {
            s.disconnectFromServer();
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

constexpr Rede kRede{kVersao, sizeof(Rede), &detail::trabalhar, &ouvir, &avisar};

}  // namespace
}  // namespace lumora::rede

extern "C" const lumora::rede::Rede* lumora_rede(int versao) {
    return versao == lumora::rede::kVersao ? &lumora::rede::kRede : nullptr;
}
