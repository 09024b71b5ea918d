// The download worker against a real HTTPS server on 127.0.0.1 (servidor.py) with a
// certificate made here and trusted through the internal options only.
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <curl/curl.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "core/baixar/baixar.h"
#include "core/baixar/baixar_io.h"
#include "core/base/arquivo.h"
#include "core/base/trabalho.h"

using namespace lumora;
using Tipo = detail::FalhaDoDownload::Tipo;

namespace {

// The sentence expected whenever the body is shorter, longer or different from the published size
// and digest.
const QString chegouDiferente = QStringLiteral(
    "O client chegou diferente do que foi publicado com este instalador. Tente de novo; se "
    "repetir, baixe o lumora outra vez.");
// The single sentence every network-side failure collapses into: refused connection, unknown
// certificate, http redirect, stalled body or stalled handshake.
const QString semInternet =
    QStringLiteral("Não consegui baixar o client. Confira a internet e tente de novo.");

// Collects everything a sequence delivers. It is held by shared_ptr so that the callbacks, which
// each capture it, can still write to it after the helper that subscribed has returned.
struct Ouvido {
    QList<Baixando> eventos;
    std::optional<Falha> falha;
    bool fim = false;
    // Kept here so a test can cancel the subscription halfway through.
    Assinatura assinatura;
};

std::shared_ptr<Ouvido> comecarAOuvir(Sequencia<Baixando> s) {
    auto o = std::make_shared<Ouvido>();
    o->assinatura = s.ouvir([o](const Baixando& b) { o->eventos.append(b); },
                            [o](const Falha& f) { o->falha = f; }, [o] { o->fim = true; });
    return o;
}

// Pumps the event loop for about `ms` milliseconds, so deliveries queued from the worker arrive.
// The short sleep keeps the loop from spinning.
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
    // Can return before the end when the limit passes; callers check `fim` themselves.
    auto o = comecarAOuvir(std::move(s));
    QElapsedTimer t;
    t.start();
    while (!o->fim && t.elapsed() < limiteMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return o;
}

// A lowercase hex SHA-256, the same form the cache file names and PacoteRemoto use.
QString sha(const QByteArray& dados) {
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex());
}

bool gravar(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    // True only when the whole buffer was written.
    return f.open(QIODevice::WriteOnly) && f.write(dados) == dados.size();
}

QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool rodar(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    // False on a 30 s timeout, on a crash or on any non-zero exit code.
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

class tst_baixar : public QObject {
    Q_OBJECT

private:
    // Holds the certificate, the key, the package and every cache folder, and is removed with the
    // test object.
    QTemporaryDir raiz_;
    QProcess servidor_;
    QString autoridade_;
    QByteArray pacote_;
    QByteArray comprimido_;
    // Read from the server's first line: the working HTTPS port, a port that refuses connections
    // and a port whose handshake never finishes.
    int porta_ = 0;
    int fechada_ = 0;
    int muda_ = 0;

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
        // Five seconds to connect, long enough for a busy machine on loopback.
        o.conexao = std::chrono::milliseconds(5000);
        return o;
    }
    QString novaPasta() {
        // The counter is static, so each call gives a folder not used before in this run (cache1,
        // cache2, …). No test then finds another test's cached file.
        static int n = 0;
        return QDir::toNativeSeparators(raiz_.filePath(QStringLiteral("cache%1").arg(++n)));
    }

    // Requests the server has seen, asked through libcurl directly.
    int contagem() const {
        // Any curl failure gives -1, which never matches a real count.
        CURL* c = curl_easy_init();
        QByteArray corpo;
        const QByteArray endereco = url(QStringLiteral("contagem")).toUtf8();
        const QByteArray ca = QFile::encodeName(autoridade_);
        curl_easy_setopt(c, CURLOPT_URL, endereco.constData());
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &corpo);
        curl_easy_setopt(
            c, CURLOPT_WRITEFUNCTION, +[](char* p, size_t, size_t n, void* u) -> size_t {
                static_cast<QByteArray*>(u)->append(p, static_cast<qsizetype>(n));
                return n;
            });
        const CURLcode r = curl_easy_perform(c);
        curl_easy_cleanup(c);
        return r == CURLE_OK ? corpo.toInt() : -1;
    }

    static void conferirFalha(const Ouvido& o, const QString& mensagem) {
        // A failure must end the sequence, be marked as coming from the installation and carry the
        // exact sentence. No progress event may name a file.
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
        // The fixed seed gives the same bytes on every run. 3 << 20 is divisible by 4, so
        // fillRange fills exactly 786432 quint32 values.
        QRandomGenerator gerador(4);
        gerador.fillRange(reinterpret_cast<quint32*>(pacote_.data()), pacote_.size() / 4);
        const QString arquivo = raiz_.filePath(QStringLiteral("pacote.bin"));
        QVERIFY(gravar(arquivo, pacote_));

        const QString script = QFINDTESTDATA("servidor.py");
        QVERIFY(!script.isEmpty());
        servidor_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The server gets the certificate, the key and the package; the code then reads a gzip
        // copy from beside the package.
        servidor_.start(QStringLiteral("python3"), {script, autoridade_, chave, arquivo});
        QVERIFY(servidor_.waitForStarted());
        while (!servidor_.canReadLine()) QVERIFY(servidor_.waitForReadyRead(30000));
        // The line holds three space-separated ports, in the order of the three fields below.
        const auto partes = QString::fromLatin1(servidor_.readLine()).trimmed().split(' ');
        QCOMPARE(partes.size(), 3);
        porta_ = partes[0].toInt();
        fechada_ = partes[1].toInt();
        muda_ = partes[2].toInt();
        comprimido_ = ler(arquivo + QStringLiteral(".gz"));
        QVERIFY(!comprimido_.isEmpty());
        // Zero before any download. This also shows that asking for the count is not itself
        // counted, which the before/after comparisons rely on.
        QCOMPARE(contagem(), 0);
    }

    void cleanupTestCase() {
        servidor_.kill();
        servidor_.waitForFinished();
    }

    // Runs after every test, so a worker still running cannot add requests or files while the next
    // test runs.
    void cleanup() { QVERIFY2(esperarTrabalhos(20000), "a download worker is still running"); }

    void baixaEVerifica_data() {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<bool>("comprimido");
        QTest::newRow("pacote") << "ok" << false;
        // The gzip body must be stored as it arrived, so the expected bytes and digest are those
        // of the compressed file.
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
        // baixarPacote does nothing until someone subscribes: no request reaches the server.
        QCOMPARE(contagem(), antes);  // nothing happens before someone listens

        QElapsedTimer relogio;
        relogio.start();
        const auto o = ouvirAteOFim(std::move(sequencia));
        const qint64 decorrido = relogio.elapsed();
        QVERIFY(o->fim);
        QVERIFY2(!o->falha, qPrintable(o->falha ? o->falha->texto : QString()));
        // At least one progress event plus the final one.
        QVERIFY2(o->eventos.size() >= 2, "the first chunk is reported before the end");
        const QString final = arquivoDoPacote(pasta, sha(esperado));
        const std::int64_t n = esperado.size();
        // The last event carries the full size twice and the path of the verified file.
        QCOMPARE(o->eventos.last(), (Baixando{n, n, final}));
        std::int64_t anterior = 0;
        // Every event but the last has no file and the full total, and its received count rises
        // strictly and stays within the size.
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
        // After success the partial file is gone.
        QVERIFY(!QFile::exists(arquivoParcial(pasta, sha(esperado))));
    }

    // A final file already in the cache with the right digest is reported at once as one event,
    // with no request to the server.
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
        // Flipping one byte keeps the size but breaks the digest. The cached file must be replaced
        // by exactly one fresh download.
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
        // Columns: URL, whether the test certificate is trusted, expected sentence, whether the
        // partial file must be gone, and whether the short time limits apply.
        QTest::newRow("404") << url("404") << true << servidor404 << true << false;
        QTest::newRow("um byte a menos")
            << url("curto") << true << chegouDiferente << true << false;
        QTest::newRow("mesmo tamanho, outro conteúdo")
            << url("outro") << true << chegouDiferente << true << false;
        QTest::newRow("mais bytes que o anunciado")
            << url("longo") << true << chegouDiferente << true << false;
        // Here the partial file is not checked; only the final file must be absent.
        QTest::newRow("parado no meio do corpo")
            << url("parado") << true << semInternet << false << true;
        QTest::newRow("conexão recusada")
            << url("ok", fechada_) << true << semInternet << true << false;
        // Clearing autoridades leaves only the system store, which does not know the test
        // certificate.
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
        // Inactivity is the limit that ends the stalled-body row, and connect is the limit that
        // ends the stalled-handshake row; one second keeps both rows fast.
        o.inatividade = std::chrono::milliseconds(limitesCurtos ? 1000 : 10000);

        const auto ouvido = ouvirAteOFim(baixarPacote(remoto(endereco, pacote_), o));
        conferirFalha(*ouvido, mensagem);
        // No failure may leave a final file behind.
        QVERIFY(!QFile::exists(arquivoDoPacote(pasta, sha(pacote_))));
        if (parcialApagado) QVERIFY(!QFile::exists(arquivoParcial(pasta, sha(pacote_))));
    }

    // The program's own settings: the user's temporary folder and the system's certificate
    // store, which does not know the test's certificate.
    void padraoDoPrograma() {
        // A null result means TMPDIR was unset, so it is unset again rather than set to empty.
        const QByteArray antes = qgetenv("TMPDIR");
        const QString temporaria = raiz_.filePath(QStringLiteral("temp"));
        QVERIFY(QDir().mkpath(temporaria));
        qputenv("TMPDIR", QFile::encodeName(temporaria));
        // The program's default cache folder comes from TMPDIR with "/lumora" appended.
        const QString pasta = pastaDoCache();
        // With no options the system store is used, so the test server's certificate is refused
        // and the network sentence is expected.
        const auto o = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_)));
        // The environment is restored before any check, so a failing check cannot leave TMPDIR
        // changed for later tests.
        if (antes.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", antes);

        QCOMPARE(pasta, QDir::toNativeSeparators(temporaria + QStringLiteral("/lumora")));
        QVERIFY(QFileInfo(pasta).isDir());
        conferirFalha(*o, semInternet);
    }

    void pastaQueNaoSeGrava_data() {
        QTest::addColumn<bool>("imutavel");
        QTest::addColumn<QString>("texto");
        QTest::newRow("pasta dentro de um arquivo") << false << "não foi possível criar a pasta.";
        QTest::newRow("pasta imutável") << true << "não foi possível criar o arquivo do download.";
    }
    void pastaQueNaoSeGrava() {
        QFETCH(bool, imutavel);
        QFETCH(QString, texto);
        QString pasta = novaPasta();
        // Its destructor clears the immutable flag on every way out, including QSKIP and failed
        // checks, so raiz_ can still be removed. It does this only once chattr +i has succeeded.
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
            // A regular file sits where the folder should be, and the cache is asked for below it,
            // so creating the folder must fail.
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
        // 64 KiB cannot hold the 3 MiB package, so a write must fail partway with no space left.
        if (!rodar(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", pasta}))
            QSKIP("cannot mount a small tmpfs here (needs root)");
        struct Desmontar {
            QString pasta;
            // Unmounts on every way out, so the folder can be removed afterwards.
            ~Desmontar() { rodar(QStringLiteral("umount"), {pasta}); }
        } desmontar{pasta};

        const auto o = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_), opcoes(pasta)));
        conferirFalha(*o, QStringLiteral("Não há espaço em disco para baixar o client em ") +
                              pasta + QStringLiteral("."));
        QVERIFY(!QFile::exists(arquivoDoPacote(pasta, sha(pacote_))));
    }

    // The file layer's seam fails a chosen write, so these need no root.
    void falhasEnsaiadas_data() {
        // `pular` is how many writes pass before the chosen one fails. The row names show that 0
        // hits folder creation and 1 hits file creation.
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
        // Cleared straight after the run, so a failure that was never triggered cannot hit a later
        // test.
        ensaio::limparFalhas();
        // Disk full has its own prefix and ends in "."; the other causes use the generic prefix
        // followed by ": " and the reason.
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
        // A long inactivity limit, so that in the stalled row only the cancel can end the download
        // quickly.
        o.inatividade = std::chrono::milliseconds(60000);
        const auto ouvido = comecarAOuvir(baixarPacote(remoto(url(modo), pacote_), o));
        // Cancels only once the body has started, which the first progress event shows.
        QTRY_VERIFY_WITH_TIMEOUT(!ouvido->eventos.isEmpty(), 20000);
        ouvido->assinatura.cancelar();
        // Remembered so the check below can show that no event arrives after the cancel.
        const auto vistos = ouvido->eventos.size();

        QElapsedTimer t;
        t.start();
        QVERIFY2(esperarTrabalhos(5000), "the worker did not stop after the cancel");
        QVERIFY(t.elapsed() < 5000);
        processarPor(300);
        QCOMPARE(ouvido->eventos.size(), vistos);
        QVERIFY(!ouvido->falha);
        // A cancel ends the work silently: no failure and no end are delivered.
        QVERIFY(!ouvido->fim);

        // What the cancelled attempt left behind does not disturb the next one.
        QVERIFY(QFile::exists(arquivoParcial(pasta, sha(pacote_))));
        const auto depois = ouvirAteOFim(baixarPacote(remoto(url("ok"), pacote_), o));
        QVERIFY(depois->fim);
        QVERIFY(!depois->falha);
        QVERIFY(ler(arquivoDoPacote(pasta, sha(pacote_))) == pacote_);
        QVERIFY(!QFile::exists(arquivoParcial(pasta, sha(pacote_))));
    }

    void cancelaNoApertoDeMao() {
        auto o = opcoes(novaPasta());
        // A long connect limit, so only the cancel can stop a handshake that never finishes.
        o.conexao = std::chrono::milliseconds(60000);
        const auto ouvido = comecarAOuvir(baixarPacote(remoto(url("ok", muda_), pacote_), o));
        processarPor(300);
        ouvido->assinatura.cancelar();
        QVERIFY2(esperarTrabalhos(5000), "the worker did not stop after the cancel");
        processarPor(100);
        // The handshake never finished, so not even a first progress event was sent.
        QVERIFY(ouvido->eventos.isEmpty());
        QVERIFY(!ouvido->falha);
        QVERIFY(!ouvido->fim);
    }

    void descrever_data() {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("esperado");
        // Rows trace descrever: a refusal passes its text through, and any network error becomes
        // semInternet. A file error with code 112 gives the disk-full sentence about the folder,
        // another code gives the generic write sentence, and anything else is prefixed with "O
        // download parou: ".
        QTest::newRow("recusa") << int(Tipo::recusa) << "Frase pronta." << 0 << "Frase pronta.";
        QTest::newRow("rede") << int(Tipo::rede) << "timeout" << 0 << semInternet;
        QTest::newRow("disco cheio")
            << int(Tipo::arquivo) << "x." << 112
            << "Não há espaço em disco para baixar o client em C:\\T\\lumora.";
        QTest::newRow("outro erro de arquivo")
            << int(Tipo::arquivo) << "não foi possível criar a pasta." << 5
            << "Não consegui gravar o download em C:\\T\\lumora: não foi possível criar a pasta.";
        QTest::newRow("outra") << int(Tipo::outra) << "algo" << 0 << "O download parou: algo";
    }
    void descrever() {
        QFETCH(int, tipo);
        QFETCH(QString, texto);
        QFETCH(int, codigo);
        QFETCH(QString, esperado);
        const detail::FalhaDoDownload f{static_cast<Tipo>(tipo), texto, codigo};
        QCOMPARE(detail::descrever(f, QStringLiteral("C:\\T\\lumora")), esperado);
    }

    void codigoDoSistema_data() {
        QTest::addColumn<int>("erro");
        QTest::addColumn<int>("codigo");
        // Both "no space" and "quota exceeded" map to 112, the code descrever turns into the
        // disk-full sentence. Access errors map to 5 and a busy executable to 32. An unmapped
        // error comes back as its errno negated, so it can never be mistaken for 112.
        QTest::newRow("ENOSPC") << ENOSPC << 112;
        QTest::newRow("EDQUOT") << EDQUOT << 112;
        QTest::newRow("EACCES") << EACCES << 5;
        QTest::newRow("EPERM") << EPERM << 5;
        QTest::newRow("ETXTBSY") << ETXTBSY << 32;
        QTest::newRow("EHOSTDOWN is not disk full") << EHOSTDOWN << -EHOSTDOWN;
    }
    void codigoDoSistema() {
        QFETCH(int, erro);
        QFETCH(int, codigo);
        QCOMPARE(detail::codigoDoSistema(std::error_code(erro, std::system_category())), codigo);
    }

    void descartaPacote_data() {
        QTest::addColumn<bool>("existe");
        QTest::newRow("arquivo presente") << true;
        QTest::newRow("arquivo já apagado") << false;
    }
    // Deleting a file that is already gone still ends without failure.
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

// No widget is created, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_baixar)
#include "tst_baixar.moc"
