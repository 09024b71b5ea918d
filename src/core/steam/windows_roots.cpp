#include "core/steam/windows_roots.h"
#include "core/base/arquivo.h"

#include <QDir>
#include <QRegularExpression>

#include "core/base/ferramentas.h"
#include "core/steam/caminho_win.h"

#ifdef Q_OS_WIN
#include "core/base/sistema_win32.h"
#endif

namespace lumora {

namespace {

struct FonteDoRegistro {
    const char* chave;
    const char* valor;
};
constexpr FonteDoRegistro fontesDoRegistro[] = {
    {"HKCU\\Software\\Valve\\Steam", "SteamPath"},
    {"HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath"},
    {"HKLM\\SOFTWARE\\Valve\\Steam", "InstallPath"},
};

constexpr const char* pastasNosDiscos[] = {
    "Steam", "SteamLibrary", "Games\\Steam", "Program Files (x86)\\Steam", "Program Files\\Steam",
};

// reg is quick; the limit only keeps a hung child from holding the scan.
constexpr int limiteDoReg = 10000;

void adicionar(QStringList& lista, const std::optional<QString>& candidata) {
    if (!candidata || candidata->isEmpty()) return;
    const QString c = win::normalizar(*candidata);
    for (const QString& j : lista)
        if (j.compare(c, Qt::CaseInsensitive) == 0) return;
    lista.append(c);
}

}  // namespace

QStringList listarDiscos() {
    QStringList discos;
#ifdef Q_OS_WIN
    // Listed without touching them: a disconnected network drive would stall a probe.
    for (const std::wstring& raiz : win::unidades()) discos.append(QString::fromStdWString(raiz));
#else
    // No drive letters here: LUMORA_DISCOS names the folders that stand in for drive roots
    // (separated as PATH is), so a demo or a test never sweeps the real disk.
    for (const QString& pasta :
         qEnvironmentVariable("LUMORA_DISCOS").split(QDir::listSeparator(), Qt::SkipEmptyParts))
        if (consultar(pasta).pasta()) discos.append(pasta);
#endif
    return discos;
}

QStringList pontosDePartida() {
    return listarDiscos();
}

std::optional<QString> valorDaSaidaDoReg(const QString& saida) {
    static const QRegularExpression valor(QStringLiteral("REG_(SZ|EXPAND_SZ)\\s+(.+)$"));
    for (const QString& linha : saida.split(u'\n')) {
        const auto m = valor.match(linha.trimmed());
        if (!m.hasMatch()) continue;
        QString achado = m.captured(2).trimmed();
        if (m.capturedView(1) == u"EXPAND_SZ")
            achado = expandirVariaveis(achado, QProcessEnvironment::systemEnvironment());
        if (achado.isEmpty()) continue;
        achado.replace(u'/', u'\\');
        return win::normalizar(achado);
    }
    return std::nullopt;
}

std::optional<QString> lerRegistroViaReg(const QString& chave, const QString& valor) {
    return lerRegistroViaReg(chave, valor, caminhoDaFerramenta(QStringLiteral("reg")), limiteDoReg);
}

std::optional<QString> lerRegistroViaReg(const QString& chave, const QString& valor,
                                         const QString& programa, int limiteMs) {
    const ResultadoDoProcesso r = rodarProcesso(
        programa, {QStringLiteral("query"), chave, QStringLiteral("/v"), valor}, limiteMs);
    if (!r.iniciou || r.codigo != 0) return std::nullopt;
    return valorDaSaidaDoReg(r.saida);
}

QStringList raizesWindows(const QProcessEnvironment& ambiente) {
    return raizesWindows(ambiente, listarDiscos());
}

QStringList raizesWindows(const QProcessEnvironment& ambiente, const QStringList& discos,
                          QStringList* notas) {
    QStringList lista;
    // A reg that did not answer once will not answer the next query either: the registry is
    // given one time limit, not one per key.
    const QString reg = caminhoDaFerramenta(QStringLiteral("reg"));
    for (const auto& f : fontesDoRegistro) {
        const ResultadoDoProcesso r =
            rodarProcesso(reg,
                          {QStringLiteral("query"), QLatin1String(f.chave), QStringLiteral("/v"),
                           QLatin1String(f.valor)},
                          limiteDoReg);
        if (r.esgotado) {
            if (notas) notas->append(QStringLiteral("Steam: ") + r.falha);
            break;
        }
        if (r.iniciou && r.codigo == 0) adicionar(lista, valorDaSaidaDoReg(r.saida));
    }
    for (const char* variavel : {"ProgramFiles(x86)", "ProgramFiles"}) {
        const QString nome = QLatin1String(variavel);
        if (ambiente.contains(nome))
            adicionar(lista, win::juntar(ambiente.value(nome), QStringLiteral("Steam")));
    }
    for (const QString& disco : discos)
        for (const char* pasta : pastasNosDiscos)
            adicionar(lista, win::juntar(disco, QLatin1String(pasta)));
    return lista;
}

}  // namespace lumora
