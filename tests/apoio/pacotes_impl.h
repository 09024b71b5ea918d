/*
 * Runs a local event loop until the sequence completes or ms milliseconds pass, gathering values
 * and any failure, then cancels the listen before returning.
 */
#pragma once
#include <QEventLoop>
#include <QTimer>

namespace teste {

template <class T>
Resultado<T> coletar(lumora::Sequencia<T> s, int ms) {
    Resultado<T> r;
    QEventLoop laco;
    auto a = s.ouvir([&](const T& v) { r.eventos.push_back(v); },
                     [&](const lumora::Falha& f) { r.falha = f; },
                     [&] {
                         r.terminou = true;
                         laco.quit();
                     });
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    // The sequence may complete inside ouvir itself; exec is then skipped, because quit ran before
    // any loop existed.
    if (!r.terminou) laco.exec();
    a.cancelar();
    return r;
}

}  // namespace teste
