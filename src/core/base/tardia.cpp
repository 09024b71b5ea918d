/*
 * Off Windows, opens a library with dlopen and looks up its symbols with dlsym. On Windows both
 * functions return null and leave `erro` untouched.
 */
#include "core/base/tardia.h"

#ifndef Q_OS_WIN
#include <dlfcn.h>
#endif

namespace lumora::tardia {

void* abrir(const char* soname, QString* erro) {
#ifdef Q_OS_WIN
    (void)soname;
    (void)erro;
    return nullptr;
#else
    void* h = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!h && erro) *erro = QString::fromLocal8Bit(dlerror());
    return h;
#endif
}

void* simbolo(void* biblioteca, const char* nome, QString* erro) {
#ifdef Q_OS_WIN
    (void)biblioteca;
    (void)nome;
    (void)erro;
    return nullptr;
#else
    void* s = dlsym(biblioteca, nome);
    // Only the first missing name is kept, so binding several functions reports the first failure.
    if (!s && erro && erro->isEmpty()) *erro = QString::fromLatin1(nome);
    return s;
#endif
}

}  // namespace lumora::tardia
