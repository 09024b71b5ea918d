#pragma once
// Asks the test HTTPS server (servidor.py) one of its counters, straight through libcurl and
// never through a proxy, so the asking itself is not counted as a tunnel or a download.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <curl/curl.h>

// The number the server answers at `endereco`, or -1 when it cannot be asked.
inline int perguntarAoServidor(const QString& endereco, const QString& autoridade) {
    CURL* c = curl_easy_init();
    QByteArray corpo;
    const QByteArray url = endereco.toUtf8();
    const QByteArray ca = QFile::encodeName(autoridade);
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &corpo);
    curl_easy_setopt(
        c, CURLOPT_WRITEFUNCTION, +[](char* p, size_t, size_t n, void* u) -> size_t {
            static_cast<QByteArray*>(u)->append(p, static_cast<qsizetype>(n));
            return n;
        });
    const CURLcode r = curl_easy_perform(c);
    curl_easy_cleanup(c);
    return r == CURLE_OK ? corpo.toInt() : -1;
}
