#pragma once
// One setup window per user: two setups at once would download into the same cache and
// install into the same folder. A later launch asks the running one to come forward and ends.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace lumora {

class UmaSoJanela : public QObject {
    Q_OBJECT
public:
    // `nome` names the user's setup (see nomeDoUsuario); `pasta` holds the lock beside it.
    UmaSoJanela(QString nome, QString pasta);
    // The setup of the current user, in the user's own temporary or runtime folder.
    UmaSoJanela();

    // True for the first setup of the user, which from then on hears later launches. False
    // when another one runs: it has been asked to come forward and this one should end.
    bool tomar();

    static QString nomeDoUsuario();

Q_SIGNALS:
    // A later launch asked for the window.
    void chamada();

private:
    bool avisarAOutra();

    QString nome_;
    QLockFile trava_;
    std::unique_ptr<QLocalServer> servidor_;
};

}  // namespace lumora
