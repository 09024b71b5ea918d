#pragma once
// One setup window per user: two setups at once would download into the same cache and
// install into the same folder. A later launch asks the running one to come forward and ends.
#include <QObject>
#include <QString>

#include <memory>

#include "core/base/trava.h"

namespace lumora {

namespace rede {
struct Rede;
}

class UmaSoJanela : public QObject {
    Q_OBJECT
public:
    // `nome` names the user's setup (see nomeDoUsuario); `pasta` holds the lock beside it.
    UmaSoJanela(QString nome, QString pasta);
    // The setup of the current user, in the user's own temporary or runtime folder.
    UmaSoJanela();

    // True for the first setup of the user. False when another one runs: it has been asked
    // to come forward and this one should end.
    bool tomar();
    // The first setup hears later launches from then on (`chamada`). The channel is in the
    // network part (rede/rede.h): `ouvir` loads it here, `ouvirAoFundo` on a worker, for a
    // program whose first frame should not wait for it. A later launch keeps asking for a
    // few seconds meanwhile.
    void ouvir();
    void ouvirAoFundo();

    static QString nomeDoUsuario();

Q_SIGNALS:
    // A later launch asked for the window.
    void chamada();

private:
    bool avisarAOutra();
    void ouvirCom(const rede::Rede* r);

    QString nome_;
    Trava trava_;  // dropped by the system when its holder ends, even by a crash
    std::unique_ptr<QObject> servidor_;
    bool ouvindo_ = false;
};

}  // namespace lumora
