#pragma once
// The proxy of the download. libcurl reads only the environment's proxy variables; Windows
// users set their proxy in the system settings (fixed, automatic detection or a PAC script),
// which Qt Network asks the system for.
#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QString>
#include <QUrl>

#include <optional>

namespace lumora::detail {

// Whether a proxy variable libcurl honours for HTTPS is set: HTTPS_PROXY, https_proxy,
// ALL_PROXY or all_proxy. Those (and NO_PROXY) then decide, as they do for curl itself.
bool proxyNoAmbiente();

// What to give CURLOPT_PROXY from the system's answers for the package URL: the first
// proxy that can carry HTTPS, as a URL whose scheme tells libcurl its kind; an empty text
// for a direct connection; none when the answers say nothing (libcurl's own default).
std::optional<QByteArray> proxyParaCurl(const QList<QNetworkProxy>& respostas);

// The system's proxy for `url` on Windows, when no proxy variable is set; none elsewhere.
std::optional<QByteArray> proxyDoSistema(const QUrl& url);

// The proxy the download of `url` goes through, as libcurl decides it: `explicito` when given
// (the system's; empty for a direct connection), else the first proxy variable that is set;
// none when NO_PROXY (or no_proxy) names the host.
struct ProxyUsado {
    QString nome;       // host:port, for messages: never its user or password
    bool http = false;  // an HTTP proxy, which answers the tunnel's request itself
    bool operator==(const ProxyUsado&) const = default;
};
std::optional<ProxyUsado> proxyUsado(const QUrl& url, const std::optional<QByteArray>& explicito);

}  // namespace lumora::detail
