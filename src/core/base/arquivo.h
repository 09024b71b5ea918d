#pragma once
// The one file and system-error layer. Every file-system question the program asks (does it
// exist and what is it, list, read, map, write, replace, rename, remove) is asked here, of a
// `Caminho`, and answered with a `Resultado`: the path and, on failure, the `ErroDeSistema`,
// worded through the one table below. Chunked reads and writes are in arquivo_io.h, on the
// same table.
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/base/caminhos.h"
#include "core/base/falhas.h"

class QTemporaryDir;

namespace lumora {

// The causes the program tells apart when it words a failure.
enum class Causa { AcessoNegado, EmUso, DiscoCheio, NaoEncontrado, Outra };

struct ErroDeSistema {
    Causa causa = Causa::Outra;
    std::error_code codigo;  // as the system gave it (errno or GetLastError)

    // Windows' numbering for the causes the messages tell apart: 5, 32, 112, 2; else 0.
    int codigoDoWindows() const;
    // Portuguese words for the error ("acesso negado", "o disco está cheio", …). Never the
    // C library's English text; on Windows an error without words of ours gets the
    // system's own message, in the system's language.
    QString descricao() const;
};

// The one table from an OS error to its cause. POSIX codes (generic category, and the
// system category off Windows) and Windows codes (system category on Windows) both map:
//  - access denied: EACCES, EPERM, EROFS; Windows 5, 19 (write-protected);
//  - in use: EBUSY, ETXTBSY; Windows 32, 33;
//  - disk full: ENOSPC, EDQUOT; Windows 112, 39;
//  - not found: ENOENT, ENOTDIR; Windows 2, 3;
//  - anything else: Outra.
ErroDeSistema erroDoSistema(std::error_code ec);

// `erroDoSistema(ec).descricao()`: the words for an OS error in a note or a message.
QString descreverErro(std::error_code ec);

// What every call of the layer answers: the path it was asked about and, when it failed, why.
struct Resultado {
    Caminho caminho;
    std::optional<ErroDeSistema> erro;

    bool ok() const { return !erro; }
    // The diagnostic line of a failure (`notaDeLeitura`); empty when the call worked.
    QString nota() const;
    // Throws FalhaDoSistema when the call failed, for code that lets the failure travel up.
    void exigir() const;
};

// A failed call of the layer, thrown on by a reader that cannot go on without its answer. The
// text form is the failure's note: the path, ": " and the error's words.
class FalhaDoSistema : public Erro {
public:
    explicit FalhaDoSistema(const Resultado& r);
    FalhaDoSistema(const Caminho& caminho, const ErroDeSistema& erro);
    const Caminho& caminho() const { return caminho_; }
    const ErroDeSistema& erro() const { return erro_; }

private:
    Caminho caminho_;
    ErroDeSistema erro_;
};

struct Leitura : Resultado {
    QByteArray bytes;
};

// The whole file. `caminho` may follow Windows' rules; it is converted to the native form.
// A folder, or a file too large to hold in memory, is an error (Causa::Outra).
Leitura lerArquivo(const Caminho& caminho);
// The same, but a file of more than `limite` bytes (or one that grows past it while read) is
// never held: its error is `grandeDemais`. Readers pass a limit far above any real file of
// their kind, so a damaged or hostile file cannot take the machine's memory.
Leitura lerArquivo(const Caminho& caminho, std::int64_t limite);

// What is at a path. `Nada`: nothing is there (a missing component included), which is an
// answer, not an error.
enum class TipoDeArquivo { Nada, Arquivo, Pasta, Outro };

struct Consulta : Resultado {
    TipoDeArquivo tipo = TipoDeArquivo::Nada;
    std::int64_t tamanho = 0;  // bytes, for a file

    // Set only by consultarSemSeguir: a symbolic link or a junction, whose `tipo` is then
    // what it leads to (Nada when it leads nowhere).
    bool link = false;

    bool arquivo() const { return tipo == TipoDeArquivo::Arquivo; }
    bool pasta() const { return tipo == TipoDeArquivo::Pasta; }
    bool existe() const { return link || tipo != TipoDeArquivo::Nada; }
};

// What is at `caminho`, links followed. Any failure other than "not there" (refused access, a
// link loop, a name too long) is an error.
Consulta consultar(const Caminho& caminho);
// The entry itself, for code that must never go through a link or a junction: `link` says
// whether it is one. Best effort: a path that cannot be looked at reads as Nada.
Consulta consultarSemSeguir(const Caminho& caminho);
// Whether `caminho` is a plain file reached without any detour: not a link and, on Windows,
// carrying no reparse point of any kind (a cloud file's placeholder included). What cannot be
// looked at is not.
bool arquivoSemDesvio(const Caminho& caminho);
// The same question for readers that cannot go on without its answer: throws FalhaDoSistema.
bool ePasta(const Caminho& caminho);
bool eArquivo(const Caminho& caminho);

// The times a path carries, in UTC (links followed). `nascimento`: when it was made, or where
// the file system keeps no such time, the last change of its entry. A time the system does
// not keep is invalid; a missing path is NaoEncontrado.
struct Datas : Resultado {
    QDateTime modificado;
    QDateTime nascimento;
};
Datas datasDe(const Caminho& caminho);

// A plain file opened for reading at any position. Anything else named like a file (a pipe,
// a device) is refused as Outra before it is opened, since opening it could block.
struct Aberto : Resultado {
    std::unique_ptr<QIODevice> dispositivo;
};
Aberto abrirParaLer(const Caminho& caminho);

// Free bytes (for this user) of the drive that holds `pasta`, which need not exist yet; none
// for a relative path or an unreadable drive.
std::optional<std::int64_t> bytesLivres(const Caminho& pasta);

// A private folder of its own in the system's temporary folder, removed with everything in it
// on every way out (a failure to remove it is ignored). Not `ok()` without a usable temporary
// folder: an empty or relative one would put files in the current folder.
class PastaTemporaria {
public:
    // The folder's name starts with `prefixo` ("lumora_reg").
    explicit PastaTemporaria(const QString& prefixo);
    ~PastaTemporaria();
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    bool ok() const { return !caminho_.vazio(); }
    const Caminho& caminho() const { return caminho_; }

private:
    std::unique_ptr<QTemporaryDir> pasta_;
    Caminho caminho_;
};

// The folder with links and junctions resolved; when that fails, its absolute path,
// normalised, with this system's separators.
Caminho caminhoReal(const Caminho& caminho);

// One entry of a folder. `link`: a symbolic link (or, on Windows, any reparse point the
// listing reports as a link); its `tipo` is what it leads to (Nada when it leads nowhere).
struct EntradaDePasta {
    QString nome;
    Caminho caminho;  // the folder / `nome`
    TipoDeArquivo tipo = TipoDeArquivo::Outro;
    bool link = false;

    bool arquivo() const { return !link && tipo == TipoDeArquivo::Arquivo; }  // plain file
    bool pasta() const { return !link && tipo == TipoDeArquivo::Pasta; }      // real folder
};

struct Listagem : Resultado {
    std::vector<EntradaDePasta> entradas;  // in the order the system gives them
    bool parada = false;                   // the filter stopped the listing
};

#ifdef Q_OS_WIN
using NomeNativo = std::wstring_view;
#else
using NomeNativo = std::string_view;
#endif

// An entry as the listing sees it, before its name is converted: walks that drop most entries
// (the executable search) decide here, at no cost per entry. For a link `tipo` is Outro.
struct EntradaCrua {
    NomeNativo nome;
    TipoDeArquivo tipo;
    bool link;
};
enum class Escolha { Tomar, Pular, Parar };
using FiltroDePasta = std::function<Escolha(const EntradaCrua&)>;

// The direct entries of `pasta`. On an error `erro` is set and the entries read before it
// stay; "not there" is an error here (Causa::NaoEncontrado). `filtro`, when given, sees every
// entry; Parar ends the listing with `parada` set and the entries taken so far.
Listagem listar(const Caminho& pasta, const FiltroDePasta& filtro = {});

// Writes `bytes` as the whole of `destino` through a sibling renamed over it, so a reader sees
// the old file or the new one (arquivo::gravarPorCima with ".novo").
Resultado substituirArquivo(const Caminho& destino, const QByteArray& bytes);
// Renames `origem` over `destino` (arquivo::substituirPor).
Resultado renomear(const Caminho& origem, const Caminho& destino);
// Removes a file, a link or an empty folder; nothing there is fine.
Resultado remover(const Caminho& caminho);
// Removes `caminho` and, for a real folder, everything in it, entry by entry. A link or a
// junction is removed as a link: what it leads to stays. Best effort: what cannot be removed
// stays, and the answer names the top entry's failure.
Resultado removerTudo(const Caminho& caminho);

// The error a size limit gives (EFBIG; ERROR_FILE_TOO_LARGE on Windows).
ErroDeSistema erroGrandeDemais();
bool grandeDemais(const ErroDeSistema& erro);
// The diagnostic line for a file or folder that could not be read: "arquivo grande demais: …"
// for a file over its limit, else the path, ": " and the error's words.
QString notaDeLeitura(const QString& caminho, const ErroDeSistema& erro);

// A file mapped read-only into memory, for large files read once (Steam's appinfo cache).
// The bytes stay valid while the object lives. A file cut short by another program while it
// is mapped is outside what this guards against.
class ArquivoMapeado {
public:
    ArquivoMapeado() = default;
    ~ArquivoMapeado();
    ArquivoMapeado(ArquivoMapeado&& outro) noexcept;
    ArquivoMapeado& operator=(ArquivoMapeado&& outro) noexcept;
    ArquivoMapeado(const ArquivoMapeado&) = delete;
    ArquivoMapeado& operator=(const ArquivoMapeado&) = delete;

    bool ok() const { return resultado_.ok(); }
    const Resultado& resultado() const { return resultado_; }
    QByteArrayView bytes() const { return {dados_, static_cast<qsizetype>(tamanho_)}; }

private:
    friend ArquivoMapeado mapearArquivo(const Caminho& caminho, std::int64_t limite);
    void soltar();

    const char* dados_ = nullptr;
    std::int64_t tamanho_ = 0;
    void* base_ = nullptr;  // what to unmap; null for an empty file
    Resultado resultado_;
};

// Maps `caminho` (Windows-rule or native) whole; an empty file maps to no bytes. A file of
// more than `limite` bytes is not mapped (`grandeDemais`). Pages are read from the disk only
// as they are touched.
ArquivoMapeado mapearArquivo(const Caminho& caminho, std::int64_t limite = INT64_MAX);

// Creates `pasta` and its missing parents; an existing folder is fine, a file in its place
// is not. On Windows the drive, or the server and share of a UNC path, are never created.
Resultado criarPastas(const Caminho& pasta);

// The answer of pastaSoDoUsuario; on failure `etapa` says which step failed.
struct Posse : Resultado {
    enum class Etapa {
        Consulta,   // the folder could not be looked at (the system's error)
        Dono,       // a link, not a folder, or another user's (AcessoNegado)
        Permissoes  // others may write into it and that could not be taken away
    };
    Etapa etapa = Etapa::Consulta;
};

// For a folder whose files are trusted once checked: it must be a real folder (a link is
// refused, not followed) of this user, and others' access to it is taken away (0700). That
// others may still read it when that fails is tolerated; that they may write into it is not.
// On Windows the folder is taken as it is.
Posse pastaSoDoUsuario(const Caminho& pasta);

namespace detail {
// Length of the part of a Windows path that no folder creation may touch: "C:\" (3),
// "\\server\share\" , "\\?\C:\", "\\?\UNC\server\share\"; 0 for a relative path.
qsizetype raizDoWindows(const QString& caminho);
// The cause for a code in Windows' numbering (GetLastError), on any system.
Causa causaDoWindows(int codigo);
// The code the layer fails with for `causa` in the test seam below.
std::error_code codigoDaCausa(Causa causa);
}  // namespace detail

#ifdef Q_OS_WIN
// The form for Win32 file calls: made absolute and normalised by GetFullPathNameW ("..",
// doubled separators, trailing dots and spaces), then given the \\?\ prefix so MAX_PATH does
// not apply. The prefix turns off Windows' own parsing, so it is never put on raw text.
std::wstring caminhoLongo(const QString& caminho);
#endif

// What the layer's calls do: reading (open to read, read, map) or writing (create, write,
// close a written file, create a folder, rename).
enum class Operacao { Leitura, Escrita };

// A seam for tests: the next operations of the layer fail with a chosen cause, so that a full
// disk or a refused folder is tested without root. Process-wide, for any thread.
namespace ensaio {
// The operation of kind `op` that comes after `pular` successful ones fails with `causa`.
// One pending failure per kind; a later call replaces it.
void falharAProxima(Operacao op, Causa causa, int pular = 0);
// Drops pending failures.
void limparFalhas();
}  // namespace ensaio

namespace detail {
// Called by the layer at each operation: the failure the seam asks for, if it is this one.
std::optional<std::error_code> falhaEnsaiada(Operacao op);
// The same for a layer call: true, with `erro` set, when this operation is to fail.
inline bool falhaEnsaiada(Operacao op, std::optional<ErroDeSistema>& erro) {
    if (auto f = falhaEnsaiada(op)) {
        erro = erroDoSistema(*f);
        return true;
    }
    return false;
}
}  // namespace detail

}  // namespace lumora
