#pragma once
// Installing over an install: the package is unpacked into a work folder beside the install
// folder; the player's own entries in the old folder are carried into the new tree; then two
// renames swap the folders. The install folder thus holds the whole old install or the whole
// new one, never a mix. A plan written before the first move lets the next run settle a swap
// that was cut short.
//
// Work folder (the install folder's path + ".instalando", same volume):
//   arvore/   the new tree            lista   the new install record, grown as files are written
//   antigo/   the old folder, aside   troca   the plan (present from the first move on)
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

namespace lumora::detail {

QString pastaDeTrabalho(const QString& destino);
// The install record's lines (first line "criada" or "existia"), or empty.
QStringList lerRegistro(const QString& arquivo);

// The record's other lines hold a ':', which no entry may, so the uninstall script and older
// readers pass over them: each file's size and SHA-256 as written, and the package's SHA-256
// once the archive was whole.
QString linhaDoArquivo(const QString& relativo, std::int64_t tamanho, const QString& sha256);
QString linhaDoPacote(const QString& sha256);

struct RegistroLido {
    bool pastaCriada = false;
    QStringList entradas;  // the safe ones, in order; folders end in a backslash
    struct Arquivo {
        std::int64_t tamanho = 0;
        QString sha256;
    };
    QHash<QString, Arquivo> arquivos;  // by entry, where the record has the digest
    QString pacote;                    // empty when the record has none
};
RegistroLido interpretarRegistro(const QStringList& linhas);

// A repair: the same package over an install of it, writing only what no longer matches.
struct Reparo {
    QStringList arquivos;  // entries to write again (missing or changed)
    QStringList pastas;    // folders of the record that are missing
    std::int64_t bytes = 0;
    std::int64_t arquivosNoTotal = 0;
};
// A repair of `destino` with `pacote`, or none (not the same package, a record without the
// digests, a link or a folder where the record has a file: the whole install then). Reads
// the package, then every installed file; `andamento` hears (done, all) in bytes of the files.
std::optional<Reparo> planejarReparo(
    const QString& destino, const QString& pacote, std::stop_token parada,
    const std::function<void(std::int64_t, std::int64_t)>& andamento = {});
// Moves the files written into the work tree into `destino`, one rename each, after asking
// who holds the ones they replace; the work folder goes. Every file moved is the same as the
// one it replaces should have been, so a run cut short leaves what the next run finishes.
// Throws like `trocar`; false when stopped.
bool reparar(const QString& destino, const Reparo& reparo, std::stop_token parada);

// Settles `destino` after a run that was killed or failed: a swap whose old folder was
// already aside is finished, any other is undone, and the work folder goes. Throws
// ErroDeArquivo.
void recuperar(const QString& destino);

// Swaps the staged tree into `destino`. Throws ErroDeArquivo, or FraseDeFalha with the player's
// sentence (a link in the folder, the client holding files); undone on any failure, and when
// `parada` is asked before the folders are swapped (then false).
bool trocar(const QString& destino, std::stop_token parada);

// Tests and the kill loop: when LUMORA_ENSAIO_MORRER is "ETAPA:N", the process kills itself
// at the N-th point of that stage ("arquivo": records written by the unpack, "troca": steps
// of the swap, "reparo": files a repair moved in).
void morrerSePedido(const char* etapa);

}  // namespace lumora::detail
