#pragma once
// Games installed by the Battle.net app, from its agent's product database (protocol buffers).
#include <QByteArrayView>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "core/base/falhas.h"

#include "core/stores/jogo_instalado.h"

namespace lumora {

// One product the agent knows.
struct ProdutoBattleNet {
    QString uid;
    QString codigo;
    QString pasta;
    bool instalado = false;
    bool operator==(const ProdutoBattleNet&) const = default;
};

// The products of product.db in file order. A product whose own bytes are damaged is
// skipped; damage in the list itself ends the reading there, keeps the products before it and
// puts the ParseError text ("ProtobufException: …") in `*erro`. Every length is checked against the
// bytes left, and nothing nests deeper than the four messages read.
QList<ProdutoBattleNet> lerProductDb(QByteArrayView bytes, QString* erro = nullptr);

// The game's name from the product's uid or code; the folder's name when neither is known.
// Empty for the Battle.net app itself.
QString tituloDaBattleNet(const ProdutoBattleNet& produto);

// "ProgramData" (else "C:\\ProgramData") joined with Battle.net\Agent\product.db.
QString arquivoDaBattleNet(const QProcessEnvironment& ambiente);

// Installed products whose folder exists. An unreadable or damaged database adds one line to
// `erros`; a failing existence check throws FalhaDoSistema.
QList<JogoInstalado> jogosDaBattleNet(const QProcessEnvironment& ambiente, QStringList& erros);

}  // namespace lumora
