// The three families resolve to the files shipped inside the program even where no font is
// installed at all: this test runs with an empty fontconfig.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>

#include "ui/tema.h"

using namespace lumora;

// Registers Estilo as a metatype so familias_data can put tema::Estilo values into a QTest data
// column.
Q_DECLARE_METATYPE(lumora::tema::Estilo)

class TstFontes : public QObject {
    Q_OBJECT
private slots:
    void nenhumaFonteInstalada() {
        // registrarFontes must succeed even under the empty fontconfig set up in main. The loop
        // then checks that every family QFontDatabase reports is either one of the three generic
        // aliases or begins with Inter or JetBrains, and prints the offending family name on
        // failure.
        QVERIFY(tema::registrarFontes());
        // Generic aliases aside, only the shipped families exist.
        const QStringList genericas{QStringLiteral("Monospace"), QStringLiteral("Sans Serif"),
                                    QStringLiteral("Serif")};
        for (const QString& f : QFontDatabase::families())
            QVERIFY2(genericas.contains(f) || f.startsWith(QLatin1String("Inter")) ||
                         f.startsWith(QLatin1String("JetBrains")),
                     qPrintable(f));
    }

    // Expected style names are written as the face reports them. familias removes spaces on both
    // sides, so "Semi Bold" and "SemiBold" compare equal.
    void familias_data() {
        QTest::addColumn<tema::Estilo>("estilo");
        QTest::addColumn<QString>("familia");
        QTest::addColumn<QString>("forma");
        QTest::newRow("body") << tema::Estilo::corpo << "Inter"
                              << "Regular";
        QTest::newRow("lead") << tema::Estilo::destaque << "Inter"
                              << "Medium";
        QTest::newRow("body strong") << tema::Estilo::corpoForte << "Inter"
                                     << "Semi Bold";
        QTest::newRow("title") << tema::Estilo::titulo << "Inter Display"
                               << "SemiBold";
        QTest::newRow("hero") << tema::Estilo::heroi << "Inter Display"
                              << "Bold";
        QTest::newRow("mono small") << tema::Estilo::monoPequeno << "JetBrains Mono"
                                    << "Medium";
        QTest::newRow("mono figure") << tema::Estilo::monoNumero << "JetBrains Mono"
                                     << "Bold";
    }
    void familias() {
        QFETCH(tema::Estilo, estilo);
        QFETCH(QString, familia);
        QFETCH(QString, forma);
        // Registers again in each row so the row does not depend on nenhumaFonteInstalada having
        // run first.
        tema::registrarFontes();
        const QFont f = tema::fonte(estilo);
        // QFontInfo describes the face actually matched rather than the one requested, so a silent
        // fallback to another family fails the compare.
        const QFontInfo i(f);
        QCOMPARE(i.family(), familia);
        QCOMPARE(i.styleName().remove(u' '), forma.remove(u' '));
        // QFont::pixelSize returns -1 for a font sized in points, so this also requires
        // tema::fonte to set its size in pixels.
        QCOMPARE(i.pixelSize(), f.pixelSize());
    }

    // Percentages and sizes do not shift as their digits change.
    void algarismosTabulares() {
        tema::registrarFontes();
        const QFontMetricsF m(tema::fonte(tema::Estilo::monoNumero));
        // The all-ones string is the reference width. With tabular figures every digit has the
        // same advance, so "8888%" and "0000%" must measure exactly the same.
        const qreal um = m.horizontalAdvance(QStringLiteral("1111%"));
        QCOMPARE(m.horizontalAdvance(QStringLiteral("8888%")), um);
        QCOMPARE(m.horizontalAdvance(QStringLiteral("0000%")), um);
    }
};

// fontconfig reads its configuration once, so the environment must be set before QApplication is
// constructed. The written fonts.conf names only a cache directory inside the temporary dir and
// lists no font directories, which leaves only the fonts that registrarFontes adds.
int main(int argc, char** argv) {
    // Before the application exists: fontconfig reads its configuration once.
    QTemporaryDir dir;
    QFile conf(dir.filePath(QStringLiteral("fonts.conf")));
    // Exits with 1 to fail the run when the configuration cannot be written.
    if (!conf.open(QIODevice::WriteOnly)) return 1;
    conf.write("<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" + dir.path().toUtf8() +
               "</cachedir></fontconfig>\n");
    conf.close();
    qputenv("FONTCONFIG_FILE", conf.fileName().toLocal8Bit());
    qputenv("FONTCONFIG_PATH", dir.path().toLocal8Bit());
    // dir lives until main returns, so fonts.conf and the cache stay on disk for the whole run.
    QApplication app(argc, argv);
    TstFontes t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_fontes.moc"
