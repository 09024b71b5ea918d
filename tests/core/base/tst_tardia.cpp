// Binding a library on first use: what a missing library or function leaves behind is the
// reason the SHA-256, SQLite and ISA-L errors quote, and a missing piece is never a crash.
#include <QTest>

#include <cstring>

#include "core/base/tardia.h"

using namespace lumora;

class TstTardia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ligaOQueExiste() {
#ifdef Q_OS_WIN
        QSKIP("the Windows executable links these libraries in");
#else
        QString erro;
        void* c = LUMORA_ABRIR("libc.so.6", &erro);
        QVERIFY2(c, qPrintable(erro));
        struct {
            decltype(&::strlen) strlen;
        } t{};
        LUMORA_LIGAR(t, c, &erro, strlen);
        QVERIFY(t.strlen);
        QCOMPARE(t.strlen("lumora"), std::size_t(6));
        QVERIFY(erro.isEmpty());
#endif
    }

    void faltasDizemOQueFaltou() {
#ifdef Q_OS_WIN
        QSKIP("the Windows executable links these libraries in");
#else
        QString erro;
        QVERIFY(!LUMORA_ABRIR("liblumora-nao-existe.so.9", &erro));
        QVERIFY2(erro.contains(QLatin1String("liblumora-nao-existe.so.9")), qPrintable(erro));

        // The first missing function is the one named; a library that failed to open binds
        // nothing and keeps its own reason.
        void* c = LUMORA_ABRIR("libc.so.6", nullptr);
        QVERIFY(c);
        QString falta;
        QVERIFY(!tardia::simbolo(c, "lumora_nao_existe", &falta));
        QVERIFY(!tardia::simbolo(c, "lumora_tambem_nao", &falta));
        QCOMPARE(falta, QStringLiteral("lumora_nao_existe"));
        struct {
            decltype(&::strlen) strlen;
        } t{};
        const QString antes = erro;
        LUMORA_LIGAR(t, static_cast<void*>(nullptr), &erro, strlen);
        QVERIFY(!t.strlen);
        QCOMPARE(erro, antes);
#endif
    }
};

QTEST_GUILESS_MAIN(TstTardia)
#include "tst_tardia.moc"
