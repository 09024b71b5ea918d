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
#include <QString>
#include <QStringList>

#include <stop_token>

namespace lumora::detail {

QString pastaDeTrabalho(const QString& destino);
// The install record's lines (first line "criada" or "existia"), or empty.
QStringList lerRegistro(const QString& arquivo);

// Settles `destino` after a run that was killed or failed: a swap whose old folder was
// already aside is finished, any other is undone, and the work folder goes. Throws
// ErroDeArquivo.
void recuperar(const QString& destino);

// Swaps the staged tree into `destino`. Throws ErroDeArquivo, or QString with the player's
// sentence (a link in the folder, the client holding files); undone on any failure, and when
// `parada` is asked before the folders are swapped (then false).
bool trocar(const QString& destino, std::stop_token parada);

// Removes a tree without ever going through a link or a junction: only the link goes.
void removerTudo(const QString& caminho);

// Tests and the kill loop: when LUMORA_ENSAIO_MORRER is "ETAPA:N", the process kills itself
// at the N-th point of that stage ("arquivo": records written by the unpack, "troca": steps
// of the swap).
void morrerSePedido(const char* etapa);

}  // namespace lumora::detail
