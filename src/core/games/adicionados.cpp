/*
 * Decides whether a path the player picked is a single game, and keeps accepted paths in a text
 * list with one per line. avaliarCaminho refuses drive roots, container folders, folders without a
 * game executable and folders holding several games, then builds the game with jogoDoCaminho.
 * adicionarJogo runs that evaluation and appends the path under an in-process mutex and a lock
 * file shared across processes, because each addition rewrites the whole list. jogoDoCaminho names
 * a game from its folder, the engine layout it may sit in, or the name the executable gives
 * itself. Paths are compared through chaveDoCaminho keys, which use a backslash as separator.
 */
#include "core/games/adicionados.h"

#include <QSet>

#include <algorithm>
#include <mutex>
#include <utility>

#include "core/base/arquivo.h"
#include "core/base/arquivo_io.h"
#include "core/base/caminhos.h"
#include "core/base/trava.h"
#include "core/games/deteccao.h"
#include "core/games/versao_pe.h"
#include "core/stores/comum.h"

namespace lumora {

namespace {

// These sentences reach the player as they stand, through Recusado::motivo.
const QString naoEExe =
    QStringLiteral("Escolha o executável do jogo, o arquivo .exe, ou a pasta dele.");
const QString sumiu = QStringLiteral("Esse caminho não existe mais no disco.");
const QString discoInteiro = QStringLiteral("Isso é um disco inteiro. Escolha a pasta de um jogo.");
const QString guardaVarios =
    QStringLiteral("Essa pasta guarda vários programas. Escolha a pasta de um jogo só.");
const QString semExecutavel = QStringLiteral(
    "Não achei o executável de um jogo nessa pasta. Escolha a pasta onde ele está instalado.");

// How long an addition waits for another one (here or in another process) to finish.
constexpr int esperaPelaLista = 30'000;

// Wraps a failed file operation with the path in native form. lerAdicionados and detail::gravar
// throw through it, and adicionarJogo turns the exception into a refusal.
[[noreturn]] void falhar(const QString& caminho, const ErroDeSistema& e) {
    throw FalhaDoSistema(caminhoNativo(caminho), e);
}

// The refusal used for any failure to create, lock, read or write the list, naming the list file
// and the system's description.
QString falhaAoGuardar(const QString& arquivo, const ErroDeSistema& e) {
    return QStringLiteral("Não consegui guardar a lista de jogos em ") + arquivo +
           QStringLiteral(": ") + e.descricao();
}

// One addition at a time in this process; the lock beside the list does the same between
// processes.
std::mutex& adicoesDoProcesso() {
    // A function-local static is built on first use, so the mutex exists before any addition
    // whatever the order of static initialisation.
    static std::mutex m;
    return m;
}

// Whether the list already holds the accepted game, by path or by what the entry stands for.
bool jaListado(const QStringList& linhas, const QString& caminho, const JogoInstalado& jogo) {
    // Each listed line is evaluated again from disk. A folder listed earlier therefore matches a
    // newly chosen executable when both resolve to the same executable, even though the two paths
    // differ.
    const QString chave = chaveDoCaminho(caminho);
    const QString identidade = detail::chaveDoAdicionado(jogo);
    for (const QString& linha : linhas) {
        if (chaveDoCaminho(linha) == chave) return true;
        const std::optional<JogoInstalado> j = jogoDoCaminho(linha);
        if (j && detail::chaveDoAdicionado(*j) == identidade) return true;
    }
    return false;
}

// Why a path that is neither a file nor a folder to us was refused, in true words: gone, not
// reachable (refused, looping, too long), or something else than a file or a folder.
QString porQueNaoServe(const QString& caminho) {
    // A query error, such as access refused, is reported with the system's description. "Gone" is
    // said only when the query finds nothing there.
    const Consulta c = consultar(caminho);
    if (c.erro)
        return QStringLiteral("Não consegui abrir esse caminho: ") + c.erro->descricao() +
               QStringLiteral(".");
    if (c.tipo == TipoDeArquivo::Nada) return sumiu;
    return QStringLiteral("Esse caminho não é um arquivo nem uma pasta.");
}

}  // namespace

std::optional<QString> arquivoDeAdicionados() {
    // LOCALAPPDATA wins when both are set. A variable set to empty counts as unset.
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (!local.isEmpty())
        return detail::juntar(local, QStringLiteral("lumora/jogos-adicionados.txt"));
    const QString casa = qEnvironmentVariable("HOME");
    if (!casa.isEmpty())
        return detail::juntar(casa, QStringLiteral(".local/share/lumora/jogos-adicionados.txt"));
    return std::nullopt;
}

QStringList lerAdicionados(const QString& arquivo) {
    // Tens of thousands of paths; more is not a list this program wrote.
    constexpr std::int64_t maior = 16 << 20;
    const Leitura l = lerArquivo(arquivo, maior);
    if (l.erro) {
        // A missing file is an empty list, so the first addition needs no file beforehand. Every
        // other read error throws.
        if (l.erro->causa == Causa::NaoEncontrado) return {};
        falhar(arquivo, *l.erro);
    }
    QStringList caminhos;
    // Splitting on '\n' and trimming also removes the '\r' that gravar writes after each line.
    for (const QString& linha : decodificarTexto(l.bytes).split(u'\n')) {
        const QString t = linha.trimmed();
        if (!t.isEmpty()) caminhos.append(t);
    }
    return caminhos;
}

Adicao avaliarCaminho(const QString& caminho) {
    // Made absolute against the current directory and normalised, so relative paths and mixed
    // separators undergo the same checks.
    const QString p = detail::absoluto(caminho);
    const Consulta info = consultar(p);
    // A file is accepted only with a ".exe" name in any case. Folders go through the checks below,
    // and anything else is refused with porQueNaoServe's reason.
    if (info.arquivo()) {
        if (!detail::nomeDe(p).endsWith(u".exe", Qt::CaseInsensitive)) return Recusado{naoEExe};
    } else if (!info.pasta()) {
        return Recusado{porQueNaoServe(p)};
    } else {
        // Refusals come in this order: drive root, container folder name (compared lowercased), no
        // executable found, more than one game folder beneath.
        if (detail::eRaiz(p)) return Recusado{discoInteiro};
        if (detail::ePastaQueGuarda(detail::nomeDe(p).toLower())) return Recusado{guardaVarios};
        const QStringList executaveis = executaveisDoJogo(p);
        if (executaveis.isEmpty()) return Recusado{semExecutavel};
        const QStringList jogos = jogosDentroDe(p, executaveis);
        // A single game folder passes. So does an empty result, which jogosDentroDe returns when
        // an executable's game folder is the chosen folder itself.
        if (jogos.size() > 1) return Recusado{detail::variosJogos(jogos)};
    }
    // The disk is queried again, so a path removed since the first look yields no game and the
    // "gone" refusal.
    std::optional<JogoInstalado> jogo = jogoDoCaminho(p);
    // Gone between the two looks.
    if (!jogo) return Recusado{sumiu};
    return Adicionado{std::move(*jogo)};
}

Adicao adicionarJogo(const QString& arquivo, const QString& caminho) {
    // The evaluation runs before any lock is taken, so the slow executable search never holds up
    // other additions.
    Adicao avaliacao = avaliarCaminho(caminho);
    if (std::holds_alternative<Recusado>(avaliacao)) return avaliacao;
    const JogoInstalado& jogo = std::get<Adicionado>(avaliacao).jogo;
    // The same absolute, normalised form that avaliarCaminho used; this is the text written to the
    // list.
    const QString novo = detail::absoluto(caminho);

    // Each addition is a read-modify-write of the whole list: two at once would lose one.
    const std::lock_guard<std::mutex> nesteProcesso(adicoesDoProcesso());
    // The ".trava" lock file sits beside the list, so the list's folder is created before the lock
    // is attempted.
    if (const Resultado r = criarPastas(detail::paiDe(arquivo)); !r.ok())
        return Recusado{falhaAoGuardar(arquivo, *r.erro)};
    Trava trava(arquivo + QStringLiteral(".trava"));
    // Waits up to 30,000 ms for another holder. A timeout or failure becomes a refusal naming the
    // list file, not an exception.
    if (const Resultado r = trava.travar(esperaPelaLista); !r.ok())
        return Recusado{falhaAoGuardar(arquivo, *r.erro)};
    try {
        // The list is read under the lock, so it includes any addition that has just finished in
        // another thread or process.
        QStringList linhas = lerAdicionados(arquivo);
        // A game already listed is not an error: the file is left untouched and the accepted
        // evaluation is still returned.
        if (!jaListado(linhas, novo, jogo)) {
            linhas.append(novo);
            detail::gravar(arquivo, linhas);
        }
    } catch (const FalhaDoSistema& e) {
        return Recusado{falhaAoGuardar(arquivo, e.erro())};
    }
    return avaliacao;
}

namespace {

// Unreal's layout <Game>\<Short>\Binaries\Win64\<Short>-Win64-Shipping.exe: the game is named
// by <Game>, the outermost folder holding the layout ("Palworld", not "Pal"), unless that is a
// container of games or a drive.
std::optional<QString> pastaDoLayoutDoMotor(const QString& executavel) {
    // Example: "D:\X\Jogo\Ab\Binaries\Win64\Ab-Win64-Shipping.exe" gives win "Win64", binaries
    // "Binaries", curta "Ab" and jogo "D:\X\Jogo", which becomes the game folder.
    if (!detail::semExtensao(detail::nomeDe(executavel))
             .toLower()
             .endsWith(QLatin1String("-shipping")))
        return std::nullopt;
    const QString win = detail::paiDe(executavel);
    const QString binaries = detail::paiDe(win);
    const QString curta = detail::paiDe(binaries);
    const QString jogo = detail::paiDe(curta);
    const QString nomeWin = detail::nomeDe(win).toLower();
    // Both Win64 and Win32 are accepted. The short folder and the game folder must not be drive
    // roots, and the game folder must not be a container such as "common".
    if ((nomeWin != QLatin1String("win64") && nomeWin != QLatin1String("win32")) ||
        detail::nomeDe(binaries).toLower() != QLatin1String("binaries") || detail::eRaiz(curta) ||
        detail::eRaiz(jogo) || detail::ePastaQueGuarda(detail::nomeDe(jogo).toLower()))
        return std::nullopt;
    return jogo;
}

}  // namespace

std::optional<JogoInstalado> jogoDoCaminho(const QString& caminho, QStringList* notas) {
    // The path is only normalised, not made absolute.
    const QString p = detail::normalizar(caminho);
    const Consulta info = consultar(p);
    QString pasta, titulo;
    std::optional<QString> executavel;
    // For a file, the naming folder is searched upward from the file's folder, past technical
    // names such as "Binaries". Without one, the file's own folder and the file's name without
    // extension are used.
    if (info.arquivo()) {
        const QString dela = detail::paiDe(p);
        if (const std::optional<QString> nome = pastaQueDaNome(dela)) {
            pasta = *nome;
            titulo = detail::nomeDe(*nome);
        } else {
            pasta = dela;
            titulo = detail::semExtensao(detail::nomeDe(p));
        }
        // A launcher whose folder has a naming folder, and that sits beside a "-shipping"
        // executable of the same game, is replaced by that executable. Otherwise the chosen file
        // stands.
        executavel = detail::shippingAoLado(p).value_or(p);
    } else if (info.pasta()) {
        pasta = pastaQueDaNome(p).value_or(p);
        titulo = detail::nomeDe(pasta);
        // For a folder, the best-scoring executable from the search is kept. notas collects
        // unreadable folders and early stops.
        const QStringList executaveis = executaveisDoJogo(p, notas);
        if (!executaveis.isEmpty()) executavel = executaveis.first();
    } else {
        return std::nullopt;
    }
    if (executavel) {
        if (const std::optional<QString> jogo = pastaDoLayoutDoMotor(*executavel)) {
            // Only when it widens what was chosen: the layout's folder holds the one chosen.
            const QString chave = chaveDoCaminho(pasta);
            const QString chaveJogo = chaveDoCaminho(*jogo);
            // Example: chosen folder "D:\G\Jogo\Ab" with layout folder "D:\G\Jogo" is widened to
            // the layout folder. The appended backslash keeps "D:\G\Jogo2" from counting as inside
            // "D:\G\Jogo".
            if (chave.startsWith(chaveJogo + u'\\') || chave == chaveJogo) {
                pasta = *jogo;
                titulo = detail::nomeDe(*jogo);
            }
        }
    }
    // The name the executable gives itself beats any folder ("Hogwarts Legacy", not "Phoenix").
    if (executavel)
        if (std::optional<QString> nome = nomeNaVersao(*executavel)) titulo = std::move(*nome);
    // nascimento is taken from the final folder, after any widening.
    JogoInstalado j;
    j.titulo = titulo;
    j.loja = Loja::adicionado;
    j.pasta = pasta;
    j.executavel = executavel;
    j.nascimento = nascimento(pasta);
    return j;
}

std::optional<JogoInstalado> lojaQueJaConhece(const JogoInstalado& jogo,
                                              const QList<JogoInstalado>& jogos) {
    // Entries of store adicionado are skipped, so an added game is never matched to itself or to
    // another added game.
    const QString chavePasta = chaveDoCaminho(jogo.pasta);
    const std::optional<QString> chaveExe =
        jogo.executavel ? std::optional<QString>(chaveDoCaminho(*jogo.executavel)) : std::nullopt;
    for (const JogoInstalado& candidato : jogos) {
        if (candidato.loja == Loja::adicionado) continue;
        const QString chave = chaveDoCaminho(candidato.pasta);
        // A key already ending in a backslash, such as a drive root "C:\", gets no second one. A
        // store folder at a root therefore covers everything on that drive.
        const QString prefixo = chave.endsWith(u'\\') ? chave : chave + u'\\';
        const auto cobre = [&](const QString& k) { return k == chave || k.startsWith(prefixo); };
        // The first covering candidate in list order wins, whether it covers the game's folder or
        // only its executable.
        if (cobre(chavePasta) || (chaveExe && cobre(*chaveExe))) return candidato;
    }
    return std::nullopt;
}

QStringList jogosDentroDe(const QString& pasta, const QStringList& executaveis) {
    // The trailing backslash requires each game folder to lie strictly below pasta. A game folder
    // equal to pasta or outside it makes the whole result empty.
    const QString dentro = chaveDoCaminho(pasta) + u'\\';
    std::vector<std::pair<QString, QString>> mapa;  // key, folder; in the order first found
    QSet<QString> chaves;
    for (const QString& exe : executaveis) {
        const QString dela = detail::paiDe(exe);
        const QString jogo = pastaQueDaNome(dela).value_or(dela);
        const QString chave = chaveDoCaminho(jogo);
        if (!chave.startsWith(dentro)) return {};
        // Duplicates are dropped by key, keeping the spelling found first.
        if (chaves.contains(chave)) continue;
        chaves.insert(chave);
        mapa.emplace_back(chave, jogo);
    }
    std::vector<QString> mantidas;
    for (const auto& par : mapa) {
        // A folder nested in another found game folder is dropped. Example: "…\A" and "…\A\B" keep
        // only "…\A".
        const bool aninhada = std::any_of(mapa.begin(), mapa.end(), [&](const auto& outra) {
            return par.first.startsWith(outra.first + u'\\');
        });
        if (!aninhada) mantidas.push_back(par.second);
    }
    // A stable sort by lowercased name, so equal names keep the order found.
    std::stable_sort(mantidas.begin(), mantidas.end(), [](const QString& a, const QString& b) {
        return detail::nomeDe(a).toLower() < detail::nomeDe(b).toLower();
    });
    return QStringList(mantidas.begin(), mantidas.end());
}

namespace detail {

void gravar(const QString& arquivo, const QStringList& linhas) {
    if (const Resultado r = criarPastas(paiDe(arquivo)); !r.ok()) falhar(arquivo, *r.erro);
    QByteArray texto;
    // Each line is written in UTF-8 followed by "\r\n", the last line included. lerAdicionados
    // trims the '\r' back off.
    for (const QString& linha : linhas) texto += linha.toUtf8() + "\r\n";
    const Resultado r = substituirArquivo(arquivo, texto);
    if (r.erro) falhar(arquivo, *r.erro);
}

QString chaveDoAdicionado(const JogoInstalado& jogo) {
    // The executable's path key when there is one, otherwise the folder's.
    return chaveDoCaminho(jogo.executavel.value_or(jogo.pasta));
}

QString variosJogos(const QStringList& pastas) {
    QStringList nomes;
    for (const QString& p : pastas) nomes.append(nomeDe(p));
    QString lista;
    // Up to three names are all joined: ["A","B","C"] gives "A, B e C". Above three come the first
    // three and a count: five names give "A, B, C e mais 2".
    if (nomes.size() <= 3) {
        lista = nomes.mid(0, nomes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") +
                nomes.last();
    } else {
        lista = nomes.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(" e mais ") +
                QString::number(nomes.size() - 3);
    }
    return QStringLiteral("Essa pasta tem mais de um jogo dentro: ") + lista +
           QStringLiteral(". Aponte a pasta de um deles, ou o .exe.");
}

}  // namespace detail

}  // namespace lumora
