#include "core/baixar/proxy.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QRegularExpression>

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

namespace {

// The first of `nomes` that is set, even empty: an empty one means no proxy, as for libcurl.
std::optional<QByteArray> variavel(std::initializer_list<const char*> nomes) {
    for (const char* nome : nomes)
        if (qEnvironmentVariableIsSet(nome)) return qgetenv(nome);
    return std::nullopt;
}

// NO_PROXY's entries, separated by commas or blanks: "*" for every host, a name that matches
// the host or a domain it is in (a leading dot changes nothing), an address or a range of
// them ("10.0.0.0/8").
bool semProxyPara(const QString& host, const QString& lista) {
    if (host.isEmpty() || lista.trimmed().isEmpty()) return false;
    if (lista.trimmed() == u"*") return true;
    QString nome = host.toLower();
    if (nome.startsWith(u'[') && nome.endsWith(u']')) nome = nome.mid(1, nome.size() - 2);
    const QHostAddress endereco(nome);
    while (nome.endsWith(u'.')) nome.chop(1);
    static const QRegularExpression separador(QStringLiteral("[,\\s]+"));
    for (QString entrada : lista.toLower().split(separador, Qt::SkipEmptyParts)) {
        if (!endereco.isNull()) {
            const auto faixa = entrada.contains(u'/') ? QHostAddress::parseSubnet(entrada)
                                                      : qMakePair(QHostAddress(entrada), -1);
            if (faixa.first.isNull()) continue;
            if (faixa.second < 0 ? faixa.first.isEqual(endereco)
                                 : endereco.isInSubnet(faixa.first, faixa.second))
                return true;
            continue;
        }
        while (entrada.endsWith(u'.')) entrada.chop(1);
        if (entrada.startsWith(u'.')) entrada.remove(0, 1);
        if (entrada.isEmpty()) continue;
        if (nome == entrada || nome.endsWith(u'.' + entrada)) return true;
    }
    return false;
}

}  // namespace

std::optional<ProxyUsado> proxyUsado(const QUrl& url, const std::optional<QByteArray>& explicito) {
    const std::optional<QByteArray> proxy =
        explicito ? explicito : variavel({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"});
    if (!proxy || proxy->trimmed().isEmpty()) return std::nullopt;
    const QString semProxy =
        QString::fromLocal8Bit(variavel({"no_proxy", "NO_PROXY"}).value_or(QByteArray()));
    if (semProxyPara(url.host(), semProxy)) return std::nullopt;
    QByteArray texto = proxy->trimmed();
    if (!texto.contains("://")) texto.prepend("http://");
    const QUrl u = QUrl::fromEncoded(texto);
    ProxyUsado usado;
    usado.http = u.scheme().compare(u"http", Qt::CaseInsensitive) == 0;
    usado.nome = u.host(QUrl::FullyDecoded);
    if (usado.nome.contains(u':')) usado.nome = u'[' + usado.nome + u']';
    if (u.port() > 0) usado.nome += u':' + QString::number(u.port());
    if (usado.nome.isEmpty()) return std::nullopt;
    return usado;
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
