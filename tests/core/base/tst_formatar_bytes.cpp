/*
 * Checks formatarBytes against a table: steps of 1024, whole numbers with the unit up to MB, and
 * one decimal with a comma from GB up. Rounding goes to the nearest value, halves up: 1536 B is
 * 1.5 KB and prints "2 KB", and 386508800 B is about 368.6 MB and prints "369 MB". 1048575 B stays
 * in KB as "1024 KB" because it is still below 1 MB.
 */
#include <QTest>

#include "core/disco/disco.h"

class TstFormatarBytes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatar_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("texto");
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1 KB";
        QTest::newRow("meio KB arredonda para cima") << qint64(1536) << "2 KB";
        QTest::newRow("quase MB") << qint64(1048575) << "1024 KB";
        QTest::newRow("1 MB") << qint64(1048576) << "1 MB";
        QTest::newRow("instalado") << qint64(386508800) << "369 MB";
        QTest::newRow("quase GB") << qint64(1073741823) << "1024 MB";
        QTest::newRow("1 GB") << qint64(1073741824) << "1,0 GB";
        QTest::newRow("1,5 GB") << qint64(1610612736) << "1,5 GB";
        QTest::newRow("1 TB") << qint64(1099511627776) << "1,0 TB";
        QTest::newRow("negativo") << qint64(-5) << "-5 B";
    }
    void formatar() {
        QFETCH(qint64, n);
        QFETCH(QString, texto);
        QCOMPARE(lumora::formatarBytes(n), texto);
    }
};

QTEST_GUILESS_MAIN(TstFormatarBytes)
#include "tst_formatar_bytes.moc"
