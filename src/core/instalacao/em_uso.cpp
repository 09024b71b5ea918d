/*
 * Merges two sources of file holders: a process-wide table filled through ensaio, and on Windows
 * the Restart Manager reached through em_uso_win32. The table's mutex is held only around table
 * access, never across the system calls. Paths cross to the Win32 layer as std::wstring and
 * program names come back as QString, without repeats.
 */
#include "core/instalacao/em_uso.h"

#include <QHash>

#include <mutex>

#include "core/base/arquivo.h"
#include "core/base/caminhos.h"

#ifdef Q_OS_WIN
#include "core/instalacao/em_uso_win32.h"
#endif

namespace lumora {
namespace {

std::mutex mutexDoEnsaio;
// A function-local static, so the table exists on first use whatever the order of static
// initialization.
QHash<QString, QString>& seguros() {
    static QHash<QString, QString> s;
    return s;
}

}  // namespace

namespace ensaio {
void segurar(const QString& arquivo, const QString& programa) {
    std::lock_guard t(mutexDoEnsaio);
    seguros().insert(arquivo, programa);
}
void soltarTudo() {
    std::lock_guard t(mutexDoEnsaio);
    seguros().clear();
}
}  // namespace ensaio

QStringList quemSegura(const QStringList& arquivos) {
    QStringList quem;
    {
        std::lock_guard t(mutexDoEnsaio);
        // Two files held by the same program yield a single name.
        if (!seguros().isEmpty())
            for (const QString& a : arquivos)
                if (const auto i = seguros().constFind(a); i != seguros().cend())
                    if (!quem.contains(*i)) quem.push_back(*i);
    }
#ifdef Q_OS_WIN
    std::vector<std::wstring> caminhos;
    caminhos.reserve(static_cast<std::size_t>(arquivos.size()));
    for (const QString& a : arquivos) caminhos.push_back(a.toStdWString());
    unsigned long erro = 0;  // none held, as far as the system can tell
    // A failed query returns an empty list, so it reads as nobody holding the files.
    for (const auto& p : win::quemSegura(caminhos, erro)) {
        const QString nome = QString::fromStdWString(p.nome);
        if (!quem.contains(nome)) quem.push_back(nome);
    }
#endif
    return quem;
}

std::optional<QString> fecharQuemSegura(const QStringList& arquivos) {
    {
        std::lock_guard t(mutexDoEnsaio);
        // Removing an entry stands for that program having closed. This part never fails.
        for (const QString& a : arquivos) seguros().remove(a);
    }
#ifdef Q_OS_WIN
    std::vector<std::wstring> caminhos;
    caminhos.reserve(static_cast<std::size_t>(arquivos.size()));
    for (const QString& a : arquivos) caminhos.push_back(a.toStdWString());
    // A nonzero Windows code is worded through erroDoSistema's description.
    if (const unsigned long e = win::fecharQuemSegura(caminhos))
        return erroDoSistema({static_cast<int>(e), std::system_category()}).descricao();
#endif
    return std::nullopt;
}

}  // namespace lumora
