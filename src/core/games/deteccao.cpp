/*
 * Finds and ranks the executables that could launch a game in a folder, and names the folder a
 * game is known by. A Busca walks the folder depth-first in a fixed name order, collecting ".exe"
 * and ".bin" files under limits on listings, candidates and time. executaveisComPontos then drops
 * helper and installer names, keeps only files whose header reads as a 32- or 64-bit PE image, and
 * scores the rest. pastaQueDaNome climbs past technical folder names until it reaches a meaningful
 * one, stopping at drives and containers. The detail helpers work on '/'-cleaned paths and return
 * native separators.
 */
#include "core/games/deteccao.h"

#include <QDir>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <optional>
#include <system_error>
#include <utility>

#include "core/base/arquivo.h"
#include "core/base/caminhos.h"
#include "core/stores/jogo_instalado.h"

namespace lumora {

namespace {

// One Busca lists at most 2000 folders across both of its walks.
constexpr int limiteDeListagens = 2000;
// Each candidate is opened and its header read: a folder of 200,000 executables took 15 s.
constexpr int limiteDeCandidatos = 512;
// The walk of one folder keeps the scan's phase waiting no longer than this.
constexpr std::chrono::milliseconds prazoDaBusca{1500};
// The starting depth. Folders are entered while the depth is above 0, so the start folder and four
// levels below it are listed.
constexpr int niveisAbaixo = 4;
// pastaQueDaNome looks at six folders at most, the starting one included.
constexpr int subidasDoNome = 6;

// A name that matches the game's folder outranks the word size: a 64-bit helper (an
// anti-cheat service, a crash reporter) beside a 32-bit game is not the game.
constexpr std::int64_t pontosNomeQueCasa = 20'000'000'000;
// Example: a 64-bit helper with a non-matching name scores at most 8e9 + 4e8. A 32-bit matching
// executable scores at least 2e10 + 1e9, so it always ranks higher.
constexpr std::int64_t pontos64Bits = 8'000'000'000;
constexpr std::int64_t pontosShippingDoJogo = 3'000'000'000;
constexpr std::int64_t pontosShipping = 2'000'000'000;
constexpr std::int64_t pontosNomeDoJogo = 1'000'000'000;
// Capping the size at 4e8 keeps it a tie-breaker. It can never bridge the smallest gap between
// bonuses, which is 1e9.
constexpr std::int64_t tetoDoTamanho = 400'000'000;

// Expects a lowercased name; pastaQueDaNome lowers it first.
bool eTecnica(const QString& nome) {
    static const QSet<QString> tecnicas = {
        QStringLiteral("bin"),      QStringLiteral("bin64"),   QStringLiteral("bin32"),
        QStringLiteral("binaries"), QStringLiteral("win64"),   QStringLiteral("win32"),
        QStringLiteral("wingdk"),   QStringLiteral("x64"),     QStringLiteral("x86"),
        QStringLiteral("amd64"),    QStringLiteral("windows"), QStringLiteral("windowsnoeditor"),
        QStringLiteral("release"),  QStringLiteral("retail"),  QStringLiteral("shipping"),
        QStringLiteral("game"),     QStringLiteral("build"),   QStringLiteral("builds"),
        QStringLiteral("dist"),     QStringLiteral("engine"),
    };
    return tecnicas.contains(nome);
}

// Folders never entered by the walk, plus any whose name ends in "_data".
bool naoEntra(const QString& nome) {
    static const QSet<QString> fora = {
        QStringLiteral("engine"),        QStringLiteral("content"),
        QStringLiteral("saved"),         QStringLiteral("intermediate"),
        QStringLiteral("_commonredist"), QStringLiteral("commonredist"),
        QStringLiteral("redist"),        QStringLiteral("redistributables"),
    };
    return fora.contains(nome) || nome.endsWith(QLatin1String("_data"));
}

// Matched as substrings of the lowercased name without extension, so "unins" also drops "unins000"
// and "setup" drops "game_setup".
bool nomeExcluido(const QString& nome) {
    static const QLatin1String excluidos[] = {
        QLatin1String("unitycrashhandler"),
        QLatin1String("crashhandler"),
        QLatin1String("crashpad_handler"),
        QLatin1String("crashreporter"),
        QLatin1String("beservice"),
        QLatin1String("notification_helper"),
        QLatin1String("unrealcefsubprocess"),
        QLatin1String("crashreportclient"),
        QLatin1String("easyanticheat"),
        QLatin1String("vcredist"),
        QLatin1String("vc_redist"),
        QLatin1String("dxwebsetup"),
        QLatin1String("dxsetup"),
        QLatin1String("oalinst"),
        QLatin1String("ue4prereqsetup"),
        QLatin1String("ueprereqsetup"),
        QLatin1String("installer"),
        QLatin1String("uninstall"),
        QLatin1String("unins"),
        QLatin1String("setup"),
    };
    // Interpreters that some games ship beside their executable, by their whole name.
    if (nome == QLatin1String("python") || nome == QLatin1String("pythonw")) return true;
    return std::any_of(std::begin(excluidos), std::end(excluidos),
                       [&](QLatin1String e) { return nome.contains(e); });
}

// Lower case with everything but a-z and 0-9 removed.
QString normal(const QString& texto) {
    QString r;
    // Only ASCII a–z and 0–9 are kept, so accented letters vanish after lowering.
    for (const QChar c : texto.toLower())
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) r += c;
    return r;
}

// Cleaned with '/' separators (Qt's own form on every system).
QString limpo(const QString& caminho) {
    // cleanPath resolves "." and ".." and collapses repeated separators, giving one form to
    // compare.
    return QDir::cleanPath(caminhoNativo(caminho));
}

// Roots in cleaned form: empty, "/", ".", "C:" or "C:/", and "//server" or "//server/share" with
// nothing after.
bool raizLimpa(const QString& s) {
    if (s.isEmpty() || s == QLatin1String("/") || s == QLatin1String(".")) return true;
    if (s.size() >= 2 && s.at(1) == u':' && (s.size() == 2 || (s.size() == 3 && s.at(2) == u'/')))
        return true;
    if (s.startsWith(QLatin1String("//"))) {
        const qsizetype servidor = s.indexOf(u'/', 2);
        return servidor < 0 || s.indexOf(u'/', servidor + 1) < 0;
    }
    return false;
}

// A root is its own parent, a bare name's parent is ".", and "C:/x" gives "C:/" with its slash
// kept.
QString paiLimpo(const QString& s) {
    if (raizLimpa(s)) return s;
    const qsizetype i = s.lastIndexOf(u'/');
    if (i < 0) return QStringLiteral(".");
    if (i == 0) return QStringLiteral("/");
    if (i == 2 && s.at(1) == u':') return s.left(3);
    return s.left(i);
}

// ".exe" or ".bin" in any case, read from the system's own form of the path.
template <class Texto>
bool extensaoDeCandidato(const Texto& nativo) {
    // Reads the raw name type directly, without building a QString. The name must end in '.' plus
    // three characters, and any non-ASCII one among those three rejects it.
    if (nativo.size() < 4 || nativo[nativo.size() - 4] != '.') return false;
    char e[3];
    for (int i = 0; i < 3; ++i) {
        const auto c = nativo[nativo.size() - 3 + i];
        if (static_cast<std::uint32_t>(c) > 127) return false;
        e[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c);
    }
    return (e[0] == 'e' && e[1] == 'x' && e[2] == 'e') ||
           (e[0] == 'b' && e[1] == 'i' && e[2] == 'n');
}

struct Entrada {
    QString nome;
    Caminho caminho;
    bool pasta;
};

// Listings come back in the file system's own order; sorting them like an NTFS listing keeps
// the order of equal scores the same on every system.
bool antes(const Entrada& a, const Entrada& b) {
    // Case-insensitive order first, then exact order to break ties, so "A.exe" comes before
    // "a.exe".
    const int c = QString::compare(a.nome, b.nome, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.nome < b.nome;
}

struct Busca {
    int listagens = 0;
    QStringList candidatos;
    QSet<QString> vistos;
    // The deadline starts when the Busca is built, so both walks in executaveisComPontos share the
    // same 1.5 s.
    std::chrono::steady_clock::time_point prazo = std::chrono::steady_clock::now() + prazoDaBusca;
    bool cortada = false;           // a limit stopped the walk before it saw everything
    std::optional<Resultado> erro;  // the first folder not listed

    // Once cut, the walk stays cut; the clock is read only until then.
    bool passouDoPrazo() {
        if (!cortada && std::chrono::steady_clock::now() > prazo) cortada = true;
        return cortada;
    }

    void varrer(const Caminho& pasta, int profundidade) {
        if (listagens >= limiteDeListagens) {
            cortada = true;
            return;
        }
        if (passouDoPrazo()) return;
        ++listagens;
        std::size_t vistas = 0;
        // Links (and junctions on Windows) are neither candidates nor folders to enter. Most
        // entries are dropped here, before any conversion of their name.
        const Listagem lista = listar(pasta, [&](const EntradaCrua& e) {
            // The clock is read only every 1024 entries to keep the per-entry cost low. Parar
            // abandons this listing.
            if (++vistas % 1024 == 0 && passouDoPrazo()) return Escolha::Parar;
            if (e.link) return Escolha::Pular;
            if (e.tipo == TipoDeArquivo::Arquivo)
                return extensaoDeCandidato(e.nome) ? Escolha::Tomar : Escolha::Pular;
            if (e.tipo == TipoDeArquivo::Pasta)
                return profundidade == 0 ? Escolha::Pular : Escolha::Tomar;
            return Escolha::Pular;
        });
        // A listing stopped by the deadline contributes nothing, not even the entries already
        // taken.
        if (lista.parada) return;
        // A folder that could not be opened is told once; one that failed part-way is walked
        // as far as it was listed.
        if (lista.erro && lista.entradas.empty()) {
            // Only the first unlistable folder is kept, and a folder that has vanished is not
            // reported.
            if (!erro && lista.erro->causa != Causa::NaoEncontrado) erro = lista;
            return;
        }
        std::vector<Entrada> entradas;
        entradas.reserve(lista.entradas.size());
        for (const EntradaDePasta& e : lista.entradas)
            entradas.push_back({e.nome, e.caminho, e.tipo == TipoDeArquivo::Pasta});
        // Sorting makes the candidate order, and thus the outcome of equal scores, independent of
        // the file system's order.
        std::sort(entradas.begin(), entradas.end(), antes);
        for (const Entrada& e : entradas) {
            if (!e.pasta) {
                const QString c = e.caminho.texto();
                // Past the candidate cap, further files only mark the walk as cut. Folders are
                // still entered until the listing or time limit stops them.
                if (candidatos.size() >= limiteDeCandidatos) {
                    cortada = true;
                } else if (!vistos.contains(c)) {
                    vistos.insert(c);
                    candidatos.append(c);
                }
            } else if (!naoEntra(e.nome.toLower())) {
                varrer(e.caminho, profundidade - 1);
            }
        }
    }
};

// The size is used only as a score: an unreadable file counts 0, and anything larger than the cap
// counts as the cap.
std::int64_t tamanho(const QString& arquivo) {
    const Consulta c = consultar(arquivo);
    if (!c.ok()) return 0;
    return std::min<std::int64_t>(c.tamanho, tetoDoTamanho);
}

}  // namespace

namespace detail {

QString normalizar(const QString& caminho) {
    return QDir::toNativeSeparators(limpo(caminho));
}

QString absoluto(const QString& caminho) {
    // A relative path is resolved against the process's current directory.
    return normalizar(QDir::current().absoluteFilePath(caminhoNativo(caminho)));
}

QString paiDe(const QString& caminho) {
    return QDir::toNativeSeparators(paiLimpo(limpo(caminho)));
}

QString nomeDe(const QString& caminho) {
    const QString s = limpo(caminho);
    // A root has no name (empty), except "." which names itself.
    if (raizLimpa(s)) return s == QLatin1String(".") ? s : QString();
    return s.mid(s.lastIndexOf(u'/') + 1);
}

QString juntar(const QString& pasta, const QString& nome) {
    return normalizar(limpo(pasta) + u'/' + nome);
}

bool eRaiz(const QString& caminho) {
    return raizLimpa(limpo(caminho));
}

QString semExtensao(const QString& nomeDoArquivo) {
    const qsizetype ponto = nomeDoArquivo.lastIndexOf(u'.');
    // ponto > 0 keeps a leading-dot name whole, so ".config" stays ".config", while "a.b.exe"
    // gives "a.b".
    return ponto > 0 ? nomeDoArquivo.left(ponto) : nomeDoArquivo;
}

// Exact comparison against a lowercased name, so callers must lower it first.
bool ePastaQueGuarda(const QString& nomeMinusculo) {
    static const QSet<QString> guardam = {
        QStringLiteral("games"),         QStringLiteral("jogos"),
        QStringLiteral("program files"), QStringLiteral("program files (x86)"),
        QStringLiteral("programs"),      QStringLiteral("steamapps"),
        QStringLiteral("common"),        QStringLiteral("steamlibrary"),
        QStringLiteral("xboxgames"),     QStringLiteral("epic games"),
        QStringLiteral("gog games"),     QStringLiteral("downloads"),
        QStringLiteral("desktop"),       QStringLiteral("área de trabalho"),
        QStringLiteral("documents"),     QStringLiteral("documentos"),
        QStringLiteral("users"),         QStringLiteral("usuários"),
        QStringLiteral("appdata"),       QStringLiteral("local"),
        QStringLiteral("roaming"),
    };
    return guardam.contains(nomeMinusculo);
}

std::optional<int> bitsDoCabecalho(QIODevice& dispositivo) {
    // Reads from offset 0 whatever the device's current position.
    if (!dispositivo.seek(0)) return std::nullopt;
    const QByteArray dos = dispositivo.read(64);
    if (dos.size() < 64 || dos.at(0) != 'M' || dos.at(1) != 'Z') return std::nullopt;
    // Per the PE format, bytes 60–63 of the 64-byte DOS header hold the little-endian file offset
    // of the PE header.
    const quint32 deslocamento = qFromLittleEndian<quint32>(dos.constData() + 60);
    // Past the end there is nothing to read; QBuffer would also complain about the seek.
    if (!dispositivo.isSequential() && deslocamento > dispositivo.size()) return std::nullopt;
    if (!dispositivo.seek(deslocamento)) return std::nullopt;
    const QByteArray pe = dispositivo.read(6);
    // Four signature bytes come first, then the two-byte machine field. Only the three listed
    // machine values give a width; other values and non-PE files give none.
    if (pe.size() < 6 || !pe.startsWith(QByteArrayView("PE\0\0", 4))) return std::nullopt;
    switch (qFromLittleEndian<quint16>(pe.constData() + 4)) {
        case 0x014C:
            return 32;
        case 0x8664:
        case 0xAA64:
            return 64;
        default:
            return std::nullopt;
    }
}

std::vector<Candidato> executaveisComPontos(const QString& pasta, int* listagens,
                                            QStringList* notas) {
    const QString raiz = normalizar(pasta);
    Busca busca;
    // Both walks use one Busca, so vistos removes repeats and the listing, candidate and time
    // limits are shared.
    busca.varrer(caminhoNativo(raiz), niveisAbaixo);
    // "Engine" is never entered, but this engine layout keeps the game's executables there.
    const QString motor = juntar(raiz, QStringLiteral("Engine/Binaries/Win64"));
    if (consultar(motor).pasta()) busca.varrer(caminhoNativo(motor), 0);
    if (listagens) *listagens = busca.listagens;
    if (notas && busca.erro) notas->append(busca.erro->nota());
    if (notas && busca.cortada)
        notas->append(raiz + QStringLiteral(": a busca por executáveis parou no limite"));

    // The game's name comes from the naming folder above raiz, normalised like each executable's
    // name for comparison.
    const QString jogo = normal(nomeDe(pastaQueDaNome(raiz).value_or(raiz)));
    std::vector<Candidato> mantidos;
    for (const QString& c : std::as_const(busca.candidatos)) {
        const QString nome = semExtensao(nomeDe(c)).toLower();
        if (nomeExcluido(nome)) continue;
        const std::optional<int> bits = bitsDoExecutavel(c);
        if (!bits) continue;
        const QString n = normal(nome);
        // A prefix match in either direction counts: folder "abc" matches executables "abcd" and
        // "ab". Empty names never match.
        const bool casa =
            !n.isEmpty() && !jogo.isEmpty() && (n.startsWith(jogo) || jogo.startsWith(n));
        const bool shipping = nome.endsWith(QLatin1String("-shipping"));
        // Example: a 64-bit matching "-shipping" executable of 1e8 bytes scores 8e9 + 2e10 + 3e9 +
        // 1e8 = 3.11e10.
        std::int64_t pontos = *bits == 64 ? pontos64Bits : 0;
        if (casa) pontos += pontosNomeQueCasa;
        if (casa && shipping)
            pontos += pontosShippingDoJogo;
        else if (shipping)
            pontos += pontosShipping;
        else if (casa)
            pontos += pontosNomeDoJogo;
        pontos += tamanho(c);
        mantidos.push_back({c, pontos});
    }
    // Stable and descending, so equal scores keep the walk's name order.
    std::stable_sort(mantidos.begin(), mantidos.end(),
                     [](const Candidato& a, const Candidato& b) { return a.pontos > b.pontos; });
    return mantidos;
}

std::optional<QString> shippingAoLado(const QString& executavel) {
    const QString pasta = paiDe(executavel);
    // Searches only when the executable's folder has a naming folder above it. The search covers
    // that folder and the folders below it.
    if (!pastaQueDaNome(pasta)) return std::nullopt;
    const QString chave = chaveDoCaminho(executavel);
    for (const QString& c : executaveisDoJogo(pasta)) {
        // Returns the best-scoring "-shipping" executable other than the given one.
        if (chaveDoCaminho(c) != chave &&
            semExtensao(nomeDe(c)).toLower().endsWith(QLatin1String("-shipping")))
            return c;
    }
    return std::nullopt;
}

}  // namespace detail

std::optional<QString> pastaQueDaNome(const QString& pasta) {
    // Example: "D:\X\Jogo\Binaries\Win64" skips "Win64" and "Binaries" as technical and returns
    // "D:\X\Jogo". A container or drive reached first yields none.
    QString atual = detail::normalizar(pasta);
    for (int i = 0; i < subidasDoNome; ++i) {
        if (detail::eRaiz(atual)) return std::nullopt;
        const QString nome = detail::nomeDe(atual).toLower();
        if (detail::ePastaQueGuarda(nome)) return std::nullopt;
        if (!eTecnica(nome)) return atual;
        atual = detail::paiDe(atual);
    }
    return std::nullopt;
}

QStringList executaveisDoJogo(const QString& pasta, QStringList* notas) {
    QStringList r;
    // Gives the paths alone, best first; the listing count is not wanted.
    for (const auto& c : detail::executaveisComPontos(pasta, nullptr, notas)) r.append(c.caminho);
    return r;
}

std::optional<int> bitsDoExecutavel(const QString& arquivo) {
    // A file that cannot be opened gives no width, so it is dropped as a candidate.
    const Aberto f = abrirParaLer(arquivo);
    if (!f.ok()) return std::nullopt;
    return detail::bitsDoCabecalho(*f.dispositivo);
}

}  // namespace lumora
