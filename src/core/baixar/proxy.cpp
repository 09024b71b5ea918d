#include "core/baixar/proxy.h"

#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>

namespace lumora::detail {

bool proxyNoAmbiente() {
    for (const char* nome : {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"})
        if (!qEnvironmentVariableIsEmpty(nome)) return true;
    return false;
}

std::optional<QByteArray> proxyParaCurl(const QList<QNetworkProxy>& respostas) {
    for (const QNetworkProxy& p : respostas) {
        QByteArray esquema;
        switch (p.type()) {
            case QNetworkProxy::NoProxy:
                return QByteArray();
            case QNetworkProxy::HttpProxy:
                esquema = "http";
                break;
            case QNetworkProxy::Socks5Proxy:
                esquema = "socks5h";  // the proxy resolves the name, as a browser's would
                break;
            default:
                // DefaultProxy says nothing; caching proxies cannot tunnel TLS.
                continue;
        }
        if (p.hostName().isEmpty()) continue;
        QUrl u;
        u.setScheme(QString::fromLatin1(esquema));
        u.setHost(p.hostName());
        if (p.port() != 0) u.setPort(p.port());
        if (!p.user().isEmpty()) {
            u.setUserName(p.user());
            u.setPassword(p.password());
        }
        if (!u.isValid()) continue;
        return u.toEncoded();
    }
    return std::nullopt;
}

std::optional<QByteArray> proxyDoSistema(const QUrl& url) {
#ifdef Q_OS_WIN
    if (proxyNoAmbiente()) return std::nullopt;
    // Includes automatic detection and PAC scripts; runs on the download's worker thread,
    // where a slow detection delays nobody.
    return proxyParaCurl(QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url)));
#else
    Q_UNUSED(url);
    return std::nullopt;
#endif
}

}  // namespace lumora::detail
