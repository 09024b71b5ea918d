// The download worker against a real HTTPS server on 127.0.0.1 (servidor.py) with a
// certificate made here and trusted through the internal options only.
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

#include <unistd.h>
#include <memory>
#include <new>
#include <optional>
#include <system_error>

#include "apoio/pergunta.h"
#include "core/baixar/baixar.h"
#include "core/baixar/baixar_io.h"
#include "core/baixar/proxy.h"
#include "core/base/arquivo.h"
#include "core/base/trabalho.h"

using namespace lumora;
using Tipo = detail::FalhaDoDownload::Tipo;

namespace {

const QString chegouDiferente = QStringLiteral(
    "O client chegou diferente do que foi publicado com este instalador. Tente de novo; se "
    "repetir, baixe o lumora outra vez.");
const QString semInternet =
    QStringLiteral("Não consegui baixar o client. Confira a internet e tente de novo.");

struct Ouvido {
    QList<Baixando> eventos;
    std::optional<Falha> falha;
    bool fim = false;
    Assinatura assinatura;
};

std::shared_ptr<Ouvido> comecarAOuvir(Sequencia<Baixando> s) {
    auto o = std::make_shared<Ouvido>();
    o->assinatura = s.ouvir([o](const Baixando& b) { o->eventos.append(b); },
                            [o](const Falha& f) { o->falha = f; }, [o] { o->fim = true; });
    return o;
}

void processarPor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Listens until the sequence ends (or `limiteMs` passes).
std::shared_ptr<Ouvido> ouvirAteOFim(Sequencia<Baixando> s, int limiteMs = 30000) {
    auto o = comecarAOuvir(std::move(s));
    QElapsedTimer t;
    t.start();
    while (!o->fim && t.elapsed() < limiteMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return o;
}

QString sha(const QByteArray& dados) {
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex());
}

bool gravar(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(dados) == dados.size();
}

QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool rodar(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Sets an environment variable for one scope ("" unsets it).
struct Variavel {
    QByteArray nome;
    std::optional<QByteArray> antes;
    Variavel(QByteArray n, const QByteArray& valor) : nome(std::move(n)) {
        if (qEnvironmentVariableIsSet(nome.constData())) antes = qgetenv(nome.constData());
        if (valor.isEmpty())
            qunsetenv(nome.constData());
        else
            qputenv(nome.constData(), valor);
    }
    ~Variavel() {
        if (antes)
            qputenv(nome.constData(), *antes);
        else
            qunsetenv(nome.constData());
    }
};

}  // namespace

Q_DECLARE_METATYPE(std::optional<QByteArray>)

class TstBaixar : public QObject {
    Q_OBJECT

private:
    QTemporaryDir raiz_;
    QProcess servidor_;
    QString autoridade_;
    QByteArray pacote_;
    QByteArray comprimido_;
    int porta_ = 0;
    int fechada_ = 0;
    int muda_ = 0;
    int proxy_ = 0;

    QString url(const QString& modo, int porta = 0) const {
        return QStringLiteral("https://127.0.0.1:%1/%2").arg(porta ? porta : porta_).arg(modo);
    }
    static PacoteRemoto remoto(const QString& endereco, const QByteArray& conteudo) {
        return PacoteRemoto{QUrl(endereco), sha(conteudo), conteudo.size(), 0};
    }
    OpcoesDoDownload opcoes(const QString& pasta) const {
        OpcoesDoDownload o;
        o.pastaDoCache = pasta;
        o.autoridades = autoridade_;
        o.conexao = std::chrono::milliseconds(5000);
        return o;
    }
    QString novaPasta() {
        static int n = 0;
        return QDir::toNativeSeparators(raiz_.filePath(QStringLiteral("cache%1").arg(++n)));
    }

    // Requests the server has seen (or "tuneis": tunnels its proxy opened).
    int contagem(const QString& o = QStringLiteral("contagem")) const {
        return perguntarAoServidor(url(o), autoridade_);
    }

    static void conferirFalha(const Ouvido& o, const QString& mensagem) {
        QVERIFY2(o.fim, "the sequence did not end");
        QVERIFY(o.falha.has_value());
        QVERIFY(o.falha->daInstalacao);
        QCOMPARE(o.falha->texto, mensagem);
        for (const auto& b : o.eventos) QVERIFY(!b.arquivo.has_value());
    }

private slots:
    void initTestCase() {
        QVERIFY(raiz_.isValid());
        autoridade_ = raiz_.filePath(QStringLiteral("cert.pem"));
        const QString chave = raiz_.filePath(QStringLiteral("chave.pem"));
        QVERIFY(rodar(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                       "-nodes", "-keyout", chave, "-out", autoridade_, "-days", "2", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}));

        // 3 MiB: several chunks and progress reports, and far more than the small tmpfs.
        pacote_.resize(3 << 20);
        QRandomGenerator gerador(4);
        gerador.fillRange(reinterpret_cast<quint32*>(pacote_.data()), pacote_.size() / 4);
        const QString arquivo = raiz_.filePath(QStringLiteral("pacote.bin"));
        QVERIFY(gravar(arquivo, pacote_));

        const QString script = QFINDTESTDATA("../../apoio/servidor.py");
        QVERIFY(!script.isEmpty());
        servidor_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        servidor_.start(QStringLiteral("python3"), {script, autoridade_, chave, arquivo});
        QVERIFY(servidor_.waitForStarted());
        while (!servidor_.canReadLine()) QVERIFY(servidor_.waitForReadyRead(30000));
        const auto partes = QString::fromLatin1(servidor_.readLine()).trimmed().split(' ');
        QCOMPARE(partes.size(), 4);
        porta_ = partes[0].toInt();
        fechada_ = partes[1].toInt();
        muda_ = partes[2].toInt();
        proxy_ = partes[3].toInt();
        comprimido_ = ler(arquivo + QStringLiteral(".gz"));
        QVERIFY(!comprimido_.isEmpty());
        QCOMPARE(contagem(), 0);
    }

    void cleanupTestCase() {
        servidor_.kill();
        servidor_.waitForFinished();
    }

    void cleanup() { QVERIFY2(esperarTrabalhos(20000), "a download worker is still running"); }

    void baixaEVerifica_data() {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<bool>("comprimido");
        QTest::newRow("pacote") << "ok" << false;
        QTest::newRow("Content-Encoding gzip guardado como veio") << "gzip" << true;
        QTest::newRow("redirecionado") << "redirecao" << false;
        QTest::newRow("devagar, em pedaços de 16 KB") << "lento" << false;
    }
    void baixaEVerifica() {
        QFETCH(QString, modo);
        QFETCH(bool, comprimido);
        const QByteArray esperado = comprimido ? comprimido_ : pacote_;
        const QString pasta = novaPasta();
        const int antes = contagem();

        auto sequencia = baixarPacote(remoto(url(modo), esperado), opcoes(pasta));
        processarPor(100);
        QCOMPARE(contagem(), antes);  // nothing happens before someone listens

        QElapsedTimer relogio;
        relogio.start();
        const auto o = ouvirAteOFim(std::move(sequencia));
        const qint64 decorrido = relogio.elapsed();
        QVERIFY(o->fim);
        QVERIFY2(!o->falha, qPrintable(o->falha ? o->falha->texto : QString()));
        QVERIFY2(o->eventos.size() >= 2, "the first chunk is reported before the end");
        const QString final = arquivoDoPacote(pasta, sha(esperado));
        const std::int64_t n = esperado.size();
        QCOMPARE(o->eventos.last(), (Baixando{n, n, final}));
        std::int64_t anterior = 0;
        for (qsizetype i = 0; i + 1 < o->eventos.size(); ++i) {
            const auto& b = o->eventos[i];
            QVERIFY(!b.arquivo);
            QCOMPARE(b.total, n);
            QVERIFY(b.recebidos > anterior && b.recebidos <= n);
            anterior = b.recebidos;
        }
        // At most one progress report per 100 ms, the first one right away.
        QVERIFY2(
            o->eventos.size() - 1 <= decorrido / 100 + 1,
            qPrintable(
                QStringLiteral("%1 reports in %2 ms").arg(o->eventos.size() - 1).arg(decorrido)));
        QVERIFY(ler(final) == esperado);
        QVERIFY(!QFile::exists(arquivoParcial(pasta, sha(esperado))));
    }

    void reusaPacoteVerificadoSemConexao() {
        const QString pasta = novaPasta();
        QVERIFY(QDir().mkpath(pasta));
        const QString final = arquivoDoPacote(pasta, sha(pacote_));
        QVERIFY(gravar(final, pacote_));
        const int antes = contagem();

        const auto o = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_), opcoes(pasta)));
        QVERIFY(o->fim);
        QVERIFY(!o->falha);
        const std::int64_t n = pacote_.size();
        QCOMPARE(o->eventos, (QList<Baixando>{Baixando{n, n, final}}));
        QCOMPARE(contagem(), antes);
    }

    void substituiFinalDeConteudoErrado() {
        const QString pasta = novaPasta();
        QVERIFY(QDir().mkpath(pasta));
        const QString final = arquivoDoPacote(pasta, sha(pacote_));
        QByteArray errado = pacote_;
        errado[1000] = static_cast<char>(errado[1000] ^ 0x55);
        QVERIFY(gravar(final, errado));
        const int antes = contagem();

        const auto o = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_), opcoes(pasta)));
        QVERIFY(o->fim);
        QVERIFY(!o->falha);
        QCOMPARE(o->eventos.last().arquivo, std::optional<QString>(final));
        QCOMPARE(contagem(), antes + 1);
        QVERIFY(ler(final) == pacote_);
    }

    void recusa_data() {
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<bool>("confiaNoTeste");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<bool>("parcialApagado");
        QTest::addColumn<bool>("limitesCurtos");
        const QString servidor404 =
            QStringLiteral("O servidor do lumora respondeu 404. Tente de novo em alguns minutos.");
        QTest::newRow("404") << url("404") << true << servidor404 << true << false;
        QTest::newRow("um byte a menos")
            << url("curto") << true << chegouDiferente << true << false;
        QTest::newRow("mesmo tamanho, outro conteúdo")
            << url("outro") << true << chegouDiferente << true << false;
        QTest::newRow("mais bytes que o anunciado")
            << url("longo") << true << chegouDiferente << true << false;
        QTest::newRow("parado no meio do corpo")
            << url("parado") << true << semInternet << false << true;
        QTest::newRow("conexão recusada")
            << url("ok", fechada_) << true << semInternet << true << false;
        QTest::newRow("certificado fora do repositório do sistema")
            << url("ok") << false << semInternet << true << false;
        QTest::newRow("redirecionado para http")
            << url("redirecao-http") << true << semInternet << true << false;
        QTest::newRow("aperto de mão que não termina")
            << url("ok", muda_) << true << semInternet << true << true;
    }
    void recusa() {
        QFETCH(QString, endereco);
        QFETCH(bool, confiaNoTeste);
        QFETCH(QString, mensagem);
        QFETCH(bool, parcialApagado);
        QFETCH(bool, limitesCurtos);
        const QString pasta = novaPasta();
        auto o = opcoes(pasta);
        if (!confiaNoTeste) o.autoridades.clear();
        // Short only where the silence is the case; elsewhere a busy machine must not trip them.
        o.conexao = std::chrono::milliseconds(limitesCurtos ? 1000 : 5000);
        o.inatividade = std::chrono::milliseconds(limitesCurtos ? 1000 : 10000);

        const auto ouvido = ouvirAteOFim(baixarPacote(remoto(endereco, pacote_), o));
        conferirFalha(*ouvido, mensagem);
        QVERIFY(!QFile::exists(arquivoDoPacote(pasta, sha(pacote_))));
        if (parcialApagado) QVERIFY(!QFile::exists(arquivoParcial(pasta, sha(pacote_))));
    }

    // The program's own settings: the user's temporary folder and the system's certificate
    // store, which does not know the test's certificate.
    // The program's own cache is the user's cache folder, never the shared temporary folder
    // (where anyone could plant a link or swap the package); it is made private.
    void padraoDoPrograma() {
        const QString temporaria = raiz_.filePath(QStringLiteral("temp"));
        const QString cacheDoUsuario = raiz_.filePath(QStringLiteral("cache-do-usuario"));
        QVERIFY(QDir().mkpath(temporaria));
        QString pasta;
        std::shared_ptr<Ouvido> o;
        {
            Variavel tmp("TMPDIR", QFile::encodeName(temporaria));
            Variavel xdg("XDG_CACHE_HOME", QFile::encodeName(cacheDoUsuario));
            pasta = pastaDoCache();
            o = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_)));
        }
        QCOMPARE(pasta, QDir::toNativeSeparators(cacheDoUsuario + QStringLiteral("/lumora")));
        QVERIFY(QFileInfo(pasta).isDir());
        QCOMPARE(QFile::permissions(pasta) & 0x0077, QFileDevice::Permissions());
        conferirFalha(*o, semInternet);  // the test's certificate is not the system's
        {
            Variavel xdg("XDG_CACHE_HOME", "");
            Variavel casa("HOME", "/home/ana");
            QCOMPARE(pastaDoCache(), QStringLiteral("/home/ana/.cache/lumora"));
        }
    }

    // A cache folder someone else planted (a link, or a folder of another user) is not used.
    void pastaPlantadaRecusada_data() {
        QTest::addColumn<bool>("link");
        QTest::newRow("link para outra pasta") << true;
        QTest::newRow("pasta de outro usuário") << false;
    }
    void pastaPlantadaRecusada() {
        QFETCH(bool, link);
        const QString pasta = novaPasta();
        const QString alvo = pasta + QStringLiteral("-alvo");
        QVERIFY(QDir().mkpath(alvo));
        if (link)
            QVERIFY(QFile::link(alvo, pasta));
        else
            QVERIFY(QDir().mkpath(pasta) &&
                    ::chown(QFile::encodeName(pasta).constData(), 65534, 65534) == 0);
        const int antes = contagem();
        const auto o = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_), opcoes(pasta)));
        conferirFalha(*o, QStringLiteral("Não consegui gravar o download em ") + pasta +
                              QStringLiteral(": a pasta não é só deste usuário."));
        QCOMPARE(contagem(), antes);
        QVERIFY(QDir(link ? alvo : pasta).isEmpty());
    }

    void pastaQueNaoSeGrava_data() {
        QTest::addColumn<bool>("imutavel");
        QTest::addColumn<QString>("texto");
        QTest::newRow("pasta dentro de um arquivo") << false << "não foi possível criar a pasta.";
        QTest::newRow("pasta imutável") << true << "não foi possível travar o arquivo do download.";
    }
    void pastaQueNaoSeGrava() {
        QFETCH(bool, imutavel);
        QFETCH(QString, texto);
        QString pasta = novaPasta();
        struct Desfazer {
            QString pasta;
            ~Desfazer() {
                if (!pasta.isEmpty()) rodar(QStringLiteral("chattr"), {"-i", pasta});
            }
        } desfazer;
        if (imutavel) {
            QVERIFY(QDir().mkpath(pasta));
            if (!rodar(QStringLiteral("chattr"), {"+i", pasta}))
                QSKIP("chattr +i is not available here (needs root and a file system with it)");
            desfazer.pasta = pasta;
        } else {
            const QString arquivo = pasta;
            QVERIFY(gravar(arquivo, "x"));
            pasta = QDir::toNativeSeparators(arquivo + QStringLiteral("/lumora"));
        }
        const auto o = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_), opcoes(pasta)));
        conferirFalha(*o, QStringLiteral("Não consegui gravar o download em ") + pasta +
                              QStringLiteral(": ") + texto);
    }

    void discoCheio() {
        const QString pasta = novaPasta();
        QVERIFY(QDir().mkpath(pasta));
        if (!rodar(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", pasta}))
            QSKIP("cannot mount a small tmpfs here (needs root)");
        struct Desmontar {
            QString pasta;
            ~Desmontar() { rodar(QStringLiteral("umount"), {pasta}); }
        } desmontar{pasta};

        const auto o = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_), opcoes(pasta)));
        conferirFalha(*o, QStringLiteral("Não há espaço em disco para baixar o client em ") +
                              pasta + QStringLiteral("."));
        QVERIFY(!QFile::exists(arquivoDoPacote(pasta, sha(pacote_))));
        QVERIFY(!QFile::exists(arquivoParcial(pasta, sha(pacote_))));  // the disk is not left full
    }

    // A cached package reached through a link is not trusted: it is downloaded again into a
    // file of its own, and what the link pointed at is left alone.
    void pacoteEmCacheAtravesDeLink() {
        const QString pasta = novaPasta();
        QVERIFY(QDir().mkpath(pasta));
        const QString outro = raiz_.filePath(QStringLiteral("plantado.tar.gz"));
        QVERIFY(gravar(outro, pacote_));
        const QString final = arquivoDoPacote(pasta, sha(pacote_));
        QVERIFY(QFile::link(outro, final));
        const int antes = contagem();
        const auto o = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_), opcoes(pasta)));
        QVERIFY(o->fim);
        QVERIFY(!o->falha);
        QCOMPARE(contagem(), antes + 1);
        QVERIFY(!QFileInfo(final).isSymLink());
        QVERIFY(ler(final) == pacote_);
        QVERIFY(ler(outro) == pacote_);
    }

    // Paths no server case reaches: the verified file cannot be put in place, the cached
    // file cannot be read.
    void falhasDeArquivo() {
        const QString pasta = novaPasta();
        QVERIFY(QDir().mkpath(arquivoDoPacote(pasta, sha(pacote_)) + "/ocupado"));
        auto o = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_), opcoes(pasta)));
        conferirFalha(*o, QStringLiteral("Não consegui gravar o download em ") + pasta +
                              QStringLiteral(": não foi possível pôr o pacote baixado no lugar."));

        const QString outra = novaPasta();
        QVERIFY(QDir().mkpath(outra));
        QVERIFY(gravar(arquivoDoPacote(outra, sha(pacote_)), pacote_));
        ensaio::falharAProxima(Operacao::Leitura, Causa::AcessoNegado);
        o = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_), opcoes(outra)));
        ensaio::limparFalhas();
        conferirFalha(*o, QStringLiteral("Não consegui gravar o download em ") + outra +
                              QStringLiteral(": não foi possível ler o pacote já baixado."));
    }

    // The file layer's seam fails a chosen write, so these need no root.
    void falhasEnsaiadas_data() {
        QTest::addColumn<int>("causa");
        QTest::addColumn<int>("pular");
        QTest::addColumn<QString>("fim");  // after "… em PASTA"
        const QString cheio = QStringLiteral(".");
        QTest::newRow("disco cheio ao criar a pasta") << int(Causa::DiscoCheio) << 0 << cheio;
        QTest::newRow("disco cheio no meio") << int(Causa::DiscoCheio) << 6 << cheio;
        QTest::newRow("acesso negado ao criar o arquivo")
            << int(Causa::AcessoNegado) << 1 << ": não foi possível criar o arquivo do download.";
        QTest::newRow("arquivo em uso no meio")
            << int(Causa::EmUso) << 4 << ": não foi possível escrever no arquivo do download.";
    }
    void falhasEnsaiadas() {
        QFETCH(int, causa);
        QFETCH(int, pular);
        QFETCH(QString, fim);
        const QString pasta = novaPasta();
        ensaio::falharAProxima(Operacao::Escrita, static_cast<Causa>(causa), pular);
        const auto o = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_), opcoes(pasta)));
        ensaio::limparFalhas();
        const bool cheio = static_cast<Causa>(causa) == Causa::DiscoCheio;
        conferirFalha(*o, (cheio ? QStringLiteral("Não há espaço em disco para baixar o client em ")
                                 : QStringLiteral("Não consegui gravar o download em ")) +
                              pasta + fim);
        QVERIFY(!QFile::exists(arquivoDoPacote(pasta, sha(pacote_))));
    }

    void cancelaDuranteOCorpo_data() {
        QTest::addColumn<QString>("modo");
        QTest::newRow("corpo chegando devagar") << "lento";
        QTest::newRow("servidor parado no meio") << "parado";
    }
    void cancelaDuranteOCorpo() {
        QFETCH(QString, modo);
        // The inactivity limit stays long: only the cancel may end the stalled case quickly.
        const QString pasta = novaPasta();
        auto o = opcoes(pasta);
        o.inatividade = std::chrono::milliseconds(60000);
        const auto ouvido = comecarAOuvir(baixarPacote(remoto(url(modo), pacote_), o));
        QTRY_VERIFY_WITH_TIMEOUT(!ouvido->eventos.isEmpty(), 20000);
        ouvido->assinatura.cancelar();
        const auto vistos = ouvido->eventos.size();

        QElapsedTimer t;
        t.start();
        QVERIFY2(esperarTrabalhos(5000), "the worker did not stop after the cancel");
        QVERIFY(t.elapsed() < 5000);
        processarPor(300);
        QCOMPARE(ouvido->eventos.size(), vistos);
        QVERIFY(!ouvido->falha);
        QVERIFY(!ouvido->fim);

        // A cancelled download leaves no partial file, and the next one starts clean.
        QVERIFY(!QFile::exists(arquivoParcial(pasta, sha(pacote_))));
        const auto depois = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_), o));
        QVERIFY(depois->fim);
        QVERIFY(!depois->falha);
        QVERIFY(ler(arquivoDoPacote(pasta, sha(pacote_))) == pacote_);
        QVERIFY(!QFile::exists(arquivoParcial(pasta, sha(pacote_))));
    }

    void cancelaNoApertoDeMao() {
        auto o = opcoes(novaPasta());
        o.conexao = std::chrono::milliseconds(60000);
        const auto ouvido = comecarAOuvir(baixarPacote(remoto(url("ok", muda_), pacote_), o));
        processarPor(300);
        ouvido->assinatura.cancelar();
        QVERIFY2(esperarTrabalhos(5000), "the worker did not stop after the cancel");
        processarPor(100);
        QVERIFY(ouvido->eventos.isEmpty());
        QVERIFY(!ouvido->falha);
        QVERIFY(!ouvido->fim);
    }

    // With a proxy variable set, the tunnel's reply came first and its status (0 to the
    // GET) failed every download. NO_PROXY keeps the direct road.
    void atravesDeUmProxy_data() {
        QTest::addColumn<QByteArray>("variavel");
        QTest::addColumn<bool>("semProxyPara127");
        for (const char* v : {"HTTPS_PROXY", "https_proxy", "ALL_PROXY"}) {
            QTest::addRow("%s", v) << QByteArray(v) << false;
            QTest::addRow("%s com NO_PROXY", v) << QByteArray(v) << true;
        }
    }
    void atravesDeUmProxy() {
        QFETCH(QByteArray, variavel);
        QFETCH(bool, semProxyPara127);
        const int antes = contagem(QStringLiteral("tuneis"));
        {
            Variavel proxy(variavel, "http://127.0.0.1:" + QByteArray::number(proxy_));
            Variavel direto("NO_PROXY", semProxyPara127 ? "127.0.0.1" : "");
            const QString pasta = novaPasta();
            const auto o = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_), opcoes(pasta)));
            QVERIFY(o->fim);
            QVERIFY2(!o->falha, o->falha ? qPrintable(o->falha->texto) : "");
            QVERIFY(ler(arquivoDoPacote(pasta, sha(pacote_))) == pacote_);
        }
        QCOMPARE(contagem(QStringLiteral("tuneis")) - antes, semProxyPara127 ? 0 : 1);
    }

    // A proxy that is gone, one that never answers and one that refuses the tunnel each name
    // the proxy, not the internet.
    void proxyComProblema_data() {
        QTest::addColumn<QString>("qual");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("morto") << "morto"
                               << "Não consegui me conectar ao proxy 127.0.0.1:%1. Confira o "
                                  "proxy nas configurações de rede e tente de novo.";
        QTest::newRow("mudo") << "mudo"
                              << "O proxy 127.0.0.1:%1 não respondeu. Confira o proxy nas "
                                 "configurações de rede e tente de novo.";
        // The test proxy tunnels only to 127.0.0.1: asked for "localhost" it answers 403.
        QTest::newRow("403") << "403"
                             << "O proxy 127.0.0.1:%1 recusou a conexão com o servidor do "
                                "lumora (resposta 403). Confira o proxy nas configurações de "
                                "rede e tente de novo.";
    }
    void proxyComProblema() {
        QFETCH(QString, qual);
        QFETCH(QString, mensagem);
        const int porta = qual == "morto" ? fechada_ : qual == "mudo" ? muda_ : proxy_;
        Variavel proxy("HTTPS_PROXY", "http://ana:segredo@127.0.0.1:" + QByteArray::number(porta));
        Variavel semProxy("NO_PROXY", ""), semProxyMinusculo("no_proxy", "");
        OpcoesDoDownload o = opcoes(novaPasta());
        o.conexao = std::chrono::milliseconds(1000);
        QString endereco = url("ok");
        if (qual == "403") endereco.replace("127.0.0.1", "localhost");
        const auto ouvido = ouvirAteOFim(baixarPacote(remoto(endereco, pacote_), o));
        conferirFalha(*ouvido, mensagem.arg(porta));
        QVERIFY(!ouvido->falha->texto.contains("segredo"));
    }

    // Which proxy a download goes through, for its messages: NO_PROXY as libcurl reads it.
    void proxyUsadoParaMensagem_data() {
        QTest::addColumn<QByteArray>("explicito");  // "-": none given
        QTest::addColumn<QByteArray>("ambiente");   // HTTPS_PROXY
        QTest::addColumn<QByteArray>("semProxy");   // NO_PROXY
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("esperado");  // empty: no proxy
        QTest::newRow("do ambiente")
            << QByteArray("-") << QByteArray("http://u:p@px:3128") << QByteArray() << "lumora.gg"
            << "px:3128";
        QTest::newRow("sem esquema nem porta")
            << QByteArray("-") << QByteArray("px") << QByteArray() << "lumora.gg"
            << "px";
        QTest::newRow("do sistema, acima do ambiente")
            << QByteArray("socks5h://10.0.0.1:1080") << QByteArray("px:1") << QByteArray()
            << "lumora.gg"
            << "10.0.0.1:1080";
        QTest::newRow("sistema diz direto")
            << QByteArray("") << QByteArray("px:1") << QByteArray() << "lumora.gg" << QString();
        QTest::newRow("nenhum") << QByteArray("-") << QByteArray() << QByteArray() << "lumora.gg"
                                << QString();
        QTest::newRow("NO_PROXY *")
            << QByteArray("-") << QByteArray("px:1") << QByteArray("*") << "lumora.gg" << QString();
        QTest::newRow("NO_PROXY domínio com ponto")
            << QByteArray("-") << QByteArray("px:1") << QByteArray("a.b, .lumora.gg")
            << "cdn.lumora.gg" << QString();
        QTest::newRow("NO_PROXY não casa sufixo solto")
            << QByteArray("-") << QByteArray("px:1") << QByteArray("umora.gg") << "lumora.gg"
            << "px:1";
        QTest::newRow("NO_PROXY faixa") << QByteArray("-") << QByteArray("px:1")
                                        << QByteArray("10.0.0.0/8") << "10.1.2.3" << QString();
        QTest::newRow("NO_PROXY fora da faixa") << QByteArray("-") << QByteArray("px:1")
                                                << QByteArray("10.0.0.0/8 127.0.0.1") << "11.1.2.3"
                                                << "px:1";
    }
    void proxyUsadoParaMensagem() {
        QFETCH(QByteArray, explicito);
        QFETCH(QByteArray, ambiente);
        QFETCH(QByteArray, semProxy);
        QFETCH(QString, host);
        QFETCH(QString, esperado);
        Variavel a("HTTPS_PROXY", ambiente), b("https_proxy", ""), c("ALL_PROXY", ""),
            d("all_proxy", ""), e("NO_PROXY", semProxy), f("no_proxy", "");
        QUrl url;
        url.setScheme("https");
        url.setHost(host);
        const auto usado = detail::proxyUsado(
            url, explicito == "-" ? std::nullopt : std::optional<QByteArray>(explicito));
        QCOMPARE(usado ? usado->nome : QString(), esperado);
    }

    // Two setups into one cache: the second leaves the first's partial file alone and says
    // why; once the first is done, the verified file is taken as it is.
    void umDownloadPorArquivo() {
        const QString pasta = novaPasta();
        QVERIFY(QDir().mkpath(pasta));
        QLockFile outro(arquivoDoPacote(pasta, sha(pacote_)) + ".trava");
        QVERIFY(outro.tryLock(0));
        QVERIFY(gravar(arquivoParcial(pasta, sha(pacote_)), "do outro"));
        const int antes = contagem();
        const auto o = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_), opcoes(pasta)));
        conferirFalha(*o,
                      "Outro instalador do lumora já está baixando o client. Espere ele terminar "
                      "ou feche-o e tente de novo.");
        QCOMPARE(contagem(), antes);
        QCOMPARE(ler(arquivoParcial(pasta, sha(pacote_))), QByteArray("do outro"));

        QVERIFY(gravar(arquivoDoPacote(pasta, sha(pacote_)), pacote_));
        outro.unlock();
        const auto depois = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_), opcoes(pasta)));
        QVERIFY(depois->fim);
        QVERIFY(!depois->falha);
        QCOMPARE(depois->eventos.size(), 1);
        QCOMPARE(contagem(), antes);
    }

    // A worker that ends without a word, or by an exception nobody words, still ends the
    // sequence with a sentence.
    void trabalhadorSemPalavra_data() {
        QTest::addColumn<bool>("lanca");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("sem dizer o motivo") << false << "O download parou sem dizer o motivo.";
        QTest::newRow("exceção") << true << "O download parou por um erro inesperado";
    }
    void trabalhadorSemPalavra() {
        QFETCH(bool, lanca);
        QFETCH(QString, mensagem);
        detail::InicioDoTrabalho inicio;
        inicio.tamanho = 10;
        const auto o = ouvirAteOFim(detail::sequenciaDoDownload(
            inicio, [lanca](const detail::InicioDoTrabalho&, const detail::RespostaDoTrabalho& r,
                            std::stop_token) {
                r.progresso(5);
                if (lanca) throw 42;
            }));
        QVERIFY(o->fim);
        QVERIFY(o->falha);
        QVERIFY(o->falha->daInstalacao);
        QVERIFY2(o->falha->texto.startsWith(mensagem), qPrintable(o->falha->texto));
        QCOMPARE(o->eventos.size(), 1);
    }

    // A server that drips never falls silent, so only the average speed over a window
    // ends it, as a network failure.
    void gotejandoFalha() {
        auto o = opcoes(novaPasta());
        o.janelaDeVelocidade = std::chrono::milliseconds(1000);
        o.velocidadeMinima = 1024;
        const auto ouvido = ouvirAteOFim(baixarPacote(remoto(url("gotejando"), pacote_), o), 15000);
        conferirFalha(*ouvido, semInternet);
        QVERIFY(!QFile::exists(arquivoDoPacote(o.pastaDoCache, sha(pacote_))));
    }

    // What the system says for the package's URL, as libcurl's proxy option.
    void proxyDoSistemaParaOCurl_data() {
        QTest::addColumn<QList<QNetworkProxy>>("respostas");
        QTest::addColumn<std::optional<QByteArray>>("esperado");
        using P = QNetworkProxy;
        QTest::newRow("nada") << QList<P>{} << std::optional<QByteArray>();
        QTest::newRow("padrão não diz nada")
            << QList<P>{P(P::DefaultProxy)} << std::optional<QByteArray>();
        QTest::newRow("direto") << QList<P>{P(P::NoProxy)} << std::optional<QByteArray>("");
        QTest::newRow("HTTP") << QList<P>{P(P::HttpProxy, "proxy.empresa", 8080)}
                              << std::optional<QByteArray>("http://proxy.empresa:8080");
        QTest::newRow("SOCKS5 resolve o nome")
            << QList<P>{P(P::Socks5Proxy, "10.0.0.1", 1080)}
            << std::optional<QByteArray>("socks5h://10.0.0.1:1080");
        QTest::newRow("usuário e senha codificados")
            << QList<P>{P(P::HttpProxy, "p", 3128, "ana", "s@n:h/a")}
            << std::optional<QByteArray>("http://ana:s%40n:h%2Fa@p:3128");
        QTest::newRow("IPv6") << QList<P>{P(P::HttpProxy, "::1", 8080)}
                              << std::optional<QByteArray>("http://[::1]:8080");
        QTest::newRow("cache HTTP não faz túnel, o próximo serve")
            << QList<P>{P(P::HttpCachingProxy, "cache", 80), P(P::HttpProxy, "p", 81)}
            << std::optional<QByteArray>("http://p:81");
        QTest::newRow("sem nome de máquina, direto depois")
            << QList<P>{P(P::HttpProxy, "", 80), P(P::NoProxy)} << std::optional<QByteArray>("");
    }
    void proxyDoSistemaParaOCurl() {
        QFETCH(QList<QNetworkProxy>, respostas);
        QFETCH(std::optional<QByteArray>, esperado);
        QCOMPARE(detail::proxyParaCurl(respostas), esperado);
    }

    // The server must not outlive a test that died (ctest then hangs until its time-out):
    // it ends when its parent is gone, and after its deadline in any case.
    void servidorParaSozinho_data() {
        QTest::addColumn<bool>("paiMorre");
        QTest::newRow("o pai morreu") << true;
        QTest::newRow("passou o prazo") << false;
    }
    void servidorParaSozinho() {
        QFETCH(bool, paiMorre);
        const QString script = QFINDTESTDATA("../../apoio/servidor.py");
        const QStringList args = {script, autoridade_, raiz_.filePath(QStringLiteral("chave.pem")),
                                  raiz_.filePath(QStringLiteral("pacote.bin"))};
        QProcess p;
        auto ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("LUMORA_SERVIDOR_PRAZO"), paiMorre ? "600" : "1");
        p.setProcessEnvironment(ambiente);
        qint64 pid = 0;
        if (paiMorre) {
            // A shell starts the server in the background, naming itself as the parent (the
            // server may take longer to start than the shell lives), and ends.
            p.start(QStringLiteral("sh"),
                    QStringList{"-c", "LUMORA_SERVIDOR_PAI=$$ python3 \"$@\" >/dev/null & echo $!",
                                "sh"} +
                        args);
            QVERIFY(p.waitForFinished(10000));
            pid = p.readAllStandardOutput().trimmed().toLongLong();
        } else {
            p.start(QStringLiteral("python3"), args);
            QVERIFY(p.waitForStarted());
            pid = p.processId();
        }
        QVERIFY(pid > 0);
        const auto vivo = [pid] {
            QFile estado(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!estado.open(QIODevice::ReadOnly)) return false;
            const QByteArray linha = estado.readAll();
            return linha.mid(linha.lastIndexOf(')') + 2, 1) != "Z";
        };
        QTRY_VERIFY_WITH_TIMEOUT(!vivo(), 30000);
        if (!paiMorre) {
            QTRY_COMPARE(p.state(), QProcess::NotRunning);
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 0);
        }
    }

    void descrever_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("erro");  // errno; 0: none
        QTest::addColumn<QString>("esperado");
        const QString naPasta = QStringLiteral("Não consegui gravar o download em C:\\T\\lumora: ");
        const QString semEspaco =
            QStringLiteral("Não há espaço em disco para baixar o client em C:\\T\\lumora.");
        QTest::newRow("recusa") << int(Tipo::recusa) << "Frase pronta." << 0 << "Frase pronta.";
        QTest::newRow("rede") << int(Tipo::rede) << "timeout" << 0 << semInternet;
        QTest::newRow("disco cheio") << int(Tipo::arquivo) << "x." << ENOSPC << semEspaco;
        QTest::newRow("cota cheia") << int(Tipo::arquivo) << "x." << EDQUOT << semEspaco;
        QTest::newRow("outro erro de arquivo")
            << int(Tipo::arquivo) << "não foi possível criar a pasta." << EACCES
            << naPasta + "não foi possível criar a pasta.";
        QTest::newRow("em uso") << int(Tipo::arquivo) << "x." << ETXTBSY << naPasta + "x.";
        // 112 on Linux, Windows' number for a full disk: still not one.
        QTest::newRow("EHOSTDOWN is not disk full")
            << int(Tipo::arquivo) << "x." << EHOSTDOWN << naPasta + "x.";
        QTest::newRow("sem erro do sistema") << int(Tipo::arquivo) << "x." << 0 << naPasta + "x.";
        QTest::newRow("outra") << int(Tipo::outra) << "algo" << 0 << "O download parou: algo";
    }
    void descrever() {
        QFETCH(int, tipo);
        QFETCH(QString, texto);
        QFETCH(int, erro);
        QFETCH(QString, esperado);
        std::optional<ErroDeSistema> sistema;
        if (erro) sistema = erroDoSistema(std::error_code(erro, std::system_category()));
        const detail::FalhaDoDownload f{static_cast<Tipo>(tipo), texto, sistema};
        QCOMPARE(detail::descrever(f, QStringLiteral("C:\\T\\lumora")), esperado);
    }

    // What the worker's catch gets: its own failure as above, anything else in Portuguese.
    void descreverOQueOTrabalhadorPegou() {
        const QString pasta = QStringLiteral("C:\\T\\lumora");
        QCOMPARE(
            detail::descreverFalhaDoDownload(std::make_exception_ptr(detail::FalhaDoDownload{
                                                 Tipo::recusa, QStringLiteral("Frase pronta.")}),
                                             pasta),
            QStringLiteral("Frase pronta."));
        QCOMPARE(detail::descreverFalhaDoDownload(
                     std::make_exception_ptr(
                         std::system_error(std::make_error_code(std::errc::permission_denied))),
                     pasta),
                 QStringLiteral("O download parou: acesso negado"));
        QCOMPARE(detail::descreverFalhaDoDownload(std::make_exception_ptr(std::bad_alloc()), pasta),
                 QStringLiteral("O download parou: faltou memória"));
    }

    void descartaPacote_data() {
        QTest::addColumn<bool>("existe");
        QTest::newRow("arquivo presente") << true;
        QTest::newRow("arquivo já apagado") << false;
    }
    void descartaPacote() {
        QFETCH(bool, existe);
        const QString arquivo = raiz_.filePath(QStringLiteral("descartar.tar.gz"));
        if (existe) QVERIFY(gravar(arquivo, "pacote"));
        bool fim = false;
        std::optional<Falha> falha;
        auto a = descartarPacote(arquivo).ouvir(
            [](const Nada&) {}, [&](const Falha& f) { falha = f; }, [&] { fim = true; });
        QTRY_VERIFY(fim);
        QVERIFY(!falha);
        QVERIFY(!QFile::exists(arquivo));
    }
};

QTEST_GUILESS_MAIN(TstBaixar)
#include "tst_baixar.moc"
