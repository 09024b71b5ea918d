// End to end: a real local package through the flow, the unpack worker, registration with
// the stand-ins and the launch, into a temporary Windows profile.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include "apoio/perfil.h"
#include "core/fluxo/fluxo.h"
#include "core/instalacao/instalacao.h"
#include "core/sistema/sistema.h"

using namespace lumora;

namespace {

// The uninstall entry under the current user, whose values are read back after installing.
const QString chaveLonga = QStringLiteral(
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\lumora");

// Gathers every progress event, the failure if any, and whether the installation finished at all.
struct Resultado {
    std::vector<Progresso> eventos;
    std::optional<Falha> falha;
    bool fim = false;
};

// continuar comes before instalar, so the flow has moved past its first step before the install
// starts.
Resultado instalarPeloFluxo(Fluxo& fluxo, const OpcoesInstalacao& o) {
    Resultado r;
    fluxo.continuar();
    fluxo.instalar(o);
    auto a = fluxo.instalacao().ouvir([&](const Progresso& p) { r.eventos.push_back(p); },
                                      [&](const Falha& f) { r.falha = f; }, [&] { r.fim = true; });
    // After 60 s without an end, the result is reported as a failure rather than hanging the test.
    if (!QTest::qWaitFor([&] { return r.fim; }, 60000)) r.falha = Falha::outra("não acabou");
    return r;
}

}  // namespace

class TstPonta : public QObject {
    Q_OBJECT

    QTemporaryDir fonte_;
    QString pacote_;
    bool encerrou_ = false;

    // Wires the flow to the real system functions, with two exceptions. Opening the client sets
    // encerrou_ through its callback. Discarding does nothing, so pacote_, built once in
    // initTestCase, survives for the other test.
    OperacoesDoFluxo operacoes() {
        OperacoesDoFluxo o;
        o.desempacotarPacote = [](const QString& pasta, const QString& pacote) {
            return desempacotarPacote(pasta, pacote);
        };
        o.lerNecessario = lerNecessario;
        o.registrarInstalacao = registrarNoSistema;
        o.abrirClientInstalado = [this](const QString& pasta) {
            return abrirNoSistema(pasta, [this] { encerrou_ = true; });
        };
        o.descartarPacote = [](const QString&) { return Conclusao::vazia(); };
        // The default folder is built with backslashes, in the Windows form.
        o.pastaDeInstalacaoPadrao = [] {
            return qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("\\Programs\\lumora");
        };
        return o;
    }

private slots:
    // A small client: an executable that records where it was started, and some files.
    void initTestCase() {
        const QString raiz = fonte_.filePath("client");
        QVERIFY(QDir().mkpath(raiz + "/recursos/imagens"));
        QFile exe(raiz + "/lumora_app.exe");
        QVERIFY(exe.open(QIODevice::WriteOnly));
        // pwd goes to a temporary file that is then renamed, so whoever polls for the output never
        // reads it half-written.
        exe.write(
            "#!/bin/sh\npwd > \"$LUMORA_TESTE_SAIDA.tmp\"\n"
            "mv \"$LUMORA_TESTE_SAIDA.tmp\" \"$LUMORA_TESTE_SAIDA\"\n");
        exe.close();
        // The owner's execute bit is set so the script can run once it comes out of the archive.
        exe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ExeOwner);
        QFile dados(raiz + "/recursos/imagens/fundo.bin");
        QVERIFY(dados.open(QIODevice::WriteOnly));
        dados.write(QByteArray(300000, 'x'));
        dados.close();
        pacote_ = fonte_.filePath("client.tar.gz");
        // The package is built once from this folder, and tar must exit with 0.
        QCOMPARE(
            QProcess::execute("tar", {"-czf", pacote_, "-C", raiz, "lumora_app.exe", "recursos"}),
            0);
    }

    void instalaRegistraEAbre() {
        teste::PerfilTemporario perfil;
        // The same folder in two spellings: the backslash one as the flow and registry see it, and
        // the slash one for opening files here.
        const QString pasta = perfil.local() + "\\Programs\\lumora";
        const QString nativa = perfil.local() + "/Programs/lumora";
        qputenv("LUMORA_TESTE_SAIDA", fonte_.filePath("cwd.txt").toUtf8());
        Fluxo fluxo(pacote_, std::nullopt, operacoes());

        const auto r = instalarPeloFluxo(fluxo, {pasta, true, false});
        QVERIFY2(!r.falha, r.falha ? qPrintable(r.falha->texto) : "");
        QVERIFY(!r.eventos.empty());
        // The final event marks completion and carries the total bytes written.
        QVERIFY(r.eventos.back().concluido);
        const qint64 bytes = r.eventos.back().bytesGravados;
        // More than the 300000-byte data file, because the executable and the uninstall script are
        // also counted.
        QVERIFY(bytes > 300000);

        QCOMPARE(QFileInfo(nativa + "/recursos/imagens/fundo.bin").size(), 300000);
        QVERIFY(QFile::exists(nativa + "/lumora_app.exe"));
        const QByteArray script = teste::lerArquivo(nativa + "/desinstalar.ps1");
        // The script is stored as UTF-8 with a byte-order mark in front.
        QCOMPARE(script, "\xEF\xBB\xBF" + scriptDeDesinstalacao(pasta).toUtf8());
        for (const QString& lnk : {perfil.atalhoDoMenu(), perfil.atalhoDaAreaDeTrabalho()}) {
            const auto a = teste::lerAtalho(lnk);
            QCOMPARE(a.value("TargetPath"), pasta + "\\lumora_app.exe");
            QCOMPARE(a.value("WorkingDirectory"), pasta);
        }
        const auto consentimento =
            QJsonDocument::fromJson(
                teste::lerArquivo(perfil.local() + "/lumora/consentimento.json"))
                .object();
        // Six keys, the same set as the compact consent JSON.
        QCOMPARE(consentimento.keys().size(), 6);
        QCOMPARE(consentimento.value("abrirComOWindows").toBool(), false);
        const auto valores = teste::valoresDoRegistro(perfil.registro(), chaveLonga);
        QCOMPARE(valores.size(), 9);
        QCOMPARE(valores.at(4), (teste::ValorLido{"InstallLocation", "REG_SZ", pasta}));
        // The ninth value holds the total bytes divided by 1024 and truncated, so 301000 bytes
        // would give 293.
        QCOMPARE(valores.at(8).dado, QString::number(bytes / 1024));

        // The unpack kept the archive's execute bit, so the stand-in client starts as it is.
        fluxo.abrirClient();
        // The end callback fires first, then the script's output appears.
        QTRY_VERIFY_WITH_TIMEOUT(encerrou_, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(fonte_.filePath("cwd.txt")), 10000);
        // The client started in the install folder, compared after resolving the path.
        QCOMPARE(QString::fromUtf8(teste::lerArquivo(fonte_.filePath("cwd.txt"))).trimmed(),
                 QDir(nativa).canonicalPath());
    }

    // reg refuses: the flow's own sentence, and the client's files stay where they are.
    void registroFalhaDeixaOsArquivos() {
        teste::PerfilTemporario perfil;
        const QString pasta = perfil.local() + "\\Programs\\lumora";
        const QString travada = perfil.raiz() + "/travada";
        QVERIFY(QDir().mkpath(travada));
        qputenv("LUMORA_REGISTRO", (travada + "/registro.txt").toUtf8());
        QVERIFY(teste::chattr("+i", travada));
        Fluxo fluxo(pacote_, std::nullopt, operacoes());
        const auto r = instalarPeloFluxo(fluxo, {pasta, false, true});
        // The folder is unlocked before any check can return early.
        QVERIFY(teste::chattr("-i", travada));
        QVERIFY(r.falha);
        // The failure is attributed to the installation step.
        QVERIFY(r.falha->daInstalacao);
        QVERIFY2(r.falha->texto.startsWith("Os arquivos foram gravados, mas não consegui registrar "
                                           "o lumora no Windows: reg saiu com 1: ERROR: "),
                 qPrintable(r.falha->texto));
        // The unpacked files and the uninstall script stay in place after the failed registration.
        QCOMPARE(QFileInfo(perfil.local() + "/Programs/lumora/recursos/imagens/fundo.bin").size(),
                 300000);
        QVERIFY(QFile::exists(perfil.local() + "/Programs/lumora/desinstalar.ps1"));
    }
};

QTEST_GUILESS_MAIN(TstPonta)
#include "tst_ponta.moc"
