// The file and system-error layer: the one table of causes, Portuguese words, whole-file and
// mapped reads, folder creation, and the seam that makes the next operation fail.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/base/arquivo.h"
#include "core/base/arquivo_io.h"
#include "core/base/sistema_win32.h"

using namespace lumora;

// Exercises the file layer through Qt Test data-driven cases. Each _data slot fills a table of
// rows, and its partner slot fetches one row at a time, builds files, folders, links or pipes
// inside a fresh QTemporaryDir, calls the lumora function under test and compares the result's
// cause, path, bytes or text. Failures that the disk would not produce are forced through the
// ensaio seam, which arms a failure for a later operation of one kind. The three metatype
// declarations let Causa, TipoDeArquivo and Posse::Etapa sit in table columns and come back
// through QFETCH.
Q_DECLARE_METATYPE(lumora::Causa)
Q_DECLARE_METATYPE(lumora::TipoDeArquivo)
Q_DECLARE_METATYPE(lumora::Posse::Etapa)

class TstArquivo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls cleanup after every test function, and after each row of a data-driven one, so
    // a seam failure armed in one case but never consumed cannot carry over into the next.
    void cleanup() { ensaio::limparFalhas(); }
    void causaPosix_data();
    void causaPosix();
    void causaWindows_data();
    void causaWindows();
    void nuncaOTextoInglesDaBiblioteca();
    void linkPeloTag_data();
    void linkPeloTag();
    void lerArquivo_data();
    void lerArquivo();
    void mapearArquivo();
    void limiteDeTamanho_data();
    void limiteDeTamanho();
    void criarPastas_data();
    void criarPastas();
    void raizDoWindows_data();
    void raizDoWindows();
    void seamFalhaAProximaDoTipo();
    void gravarPorCimaNaoDeixaMetade();
    void juntarCaminhos_data();
    void juntarCaminhos();
    void consultar();
    void consultarSemSeguir_data();
    void consultarSemSeguir();
    void removerTudoNaoSegueLinks();
    void datasEAbertura();
    void pastaTemporariaSomeNaSaida();
    void listar();
    void listarComFiltro();
    void escritasLevamOCaminho();
    void pastaSoDoUsuario_data();
    void pastaSoDoUsuario();
};

// Each row pairs a POSIX errno with the Causa it must map to and the Windows code that
// codigoDoWindows reports; causes with no Windows counterpart (Outra) report 0.
void TstArquivo::causaPosix_data() {
    QTest::addColumn<int>("erro");
    QTest::addColumn<Causa>("causa");
    QTest::addColumn<int>("windows");
    QTest::newRow("EACCES") << EACCES << Causa::AcessoNegado << 5;
    QTest::newRow("EPERM") << EPERM << Causa::AcessoNegado << 5;
    QTest::newRow("EROFS") << EROFS << Causa::AcessoNegado << 5;
    QTest::newRow("EBUSY") << EBUSY << Causa::EmUso << 32;
    QTest::newRow("ETXTBSY") << ETXTBSY << Causa::EmUso << 32;
    QTest::newRow("ENOSPC") << ENOSPC << Causa::DiscoCheio << 112;
    QTest::newRow("EDQUOT") << EDQUOT << Causa::DiscoCheio << 112;
    QTest::newRow("ENOENT") << ENOENT << Causa::NaoEncontrado << 2;
    QTest::newRow("ENOTDIR") << ENOTDIR << Causa::NaoEncontrado << 2;
    QTest::newRow("EIO") << EIO << Causa::Outra << 0;
    // As the row name says, EHOSTDOWN is 112 on Linux, the same number as the Windows disk-full
    // code; it must still fall to Outra, which shows the errno is never read as a Windows code.
    QTest::newRow("EHOSTDOWN (112 no Linux) não é disco cheio") << EHOSTDOWN << Causa::Outra << 0;
}

void TstArquivo::causaPosix() {
    QFETCH(int, erro);
    QFETCH(Causa, causa);
    QFETCH(int, windows);
    // The same number is tried under generic_category and system_category, so the mapping must
    // give one answer whichever category the error_code was built with; on POSIX both carry errno
    // values.
    for (const auto* categoria : {&std::generic_category(), &std::system_category()}) {
        const ErroDeSistema e = erroDoSistema(std::error_code(erro, *categoria));
        QCOMPARE(e.causa, causa);
        QCOMPARE(e.codigoDoWindows(), windows);
    }
}

// Windows codes are fed straight to detail::causaDoWindows. Two codes per named cause show the
// table is many-to-one, and the last four rows are codes that must not be absorbed into any named
// cause.
void TstArquivo::causaWindows_data() {
    QTest::addColumn<int>("codigo");
    QTest::addColumn<Causa>("causa");
    QTest::newRow("5 acesso negado") << 5 << Causa::AcessoNegado;
    QTest::newRow("19 protegido contra gravação") << 19 << Causa::AcessoNegado;
    QTest::newRow("32 compartilhamento") << 32 << Causa::EmUso;
    QTest::newRow("33 trava") << 33 << Causa::EmUso;
    QTest::newRow("112 disco cheio") << 112 << Causa::DiscoCheio;
    QTest::newRow("39 disco cheio") << 39 << Causa::DiscoCheio;
    QTest::newRow("2 arquivo") << 2 << Causa::NaoEncontrado;
    QTest::newRow("3 caminho") << 3 << Causa::NaoEncontrado;
    QTest::newRow("21 unidade não pronta") << 21 << Causa::Outra;
    QTest::newRow("67 compartilhamento sumiu") << 67 << Causa::Outra;
    QTest::newRow("206 nome longo") << 206 << Causa::Outra;
    QTest::newRow("267 é uma pasta") << 267 << Causa::Outra;
}

void TstArquivo::causaWindows() {
    QFETCH(int, codigo);
    QFETCH(Causa, causa);
    QCOMPARE(detail::causaDoWindows(codigo), causa);
}

// Only reparse points that name another place are links; OneDrive's are files and folders.
void TstArquivo::linkPeloTag_data() {
    // Each row gives a file-attribute mask, a reparse tag and whether the pair counts as a link;
    // only the two rows whose tag names another place expect true.
    QTest::addColumn<uint>("atributos");
    QTest::addColumn<uint>("tag");
    QTest::addColumn<bool>("link");
    // Most rows combine the reparse bit with other attribute bits, so once the bit is present the
    // answer must depend on the tag alone.
    const uint reparse = 0x400;
    QTest::newRow("link simbólico") << (reparse | 0x20) << 0xA000000Cu << true;
    QTest::newRow("junção") << (reparse | 0x10) << 0xA0000003u << true;
    QTest::newRow("OneDrive, só na nuvem") << (reparse | 0x400000) << 0x9000001Au << false;
    QTest::newRow("OneDrive, pasta") << (reparse | 0x10) << 0x9000701Au << false;
    QTest::newRow("deduplicado") << reparse << 0x80000013u << false;
    QTest::newRow("alias de execução") << reparse << 0x8000001Bu << false;
    QTest::newRow("arquivo comum") << 0x20u << 0u << false;
    // A link tag without the reparse bit must give false: the tag by itself is not enough.
    QTest::newRow("tag sem o atributo") << 0x20u << 0xA000000Cu << false;
}

// ehLinkPeloTag is a pure function of its two numbers, so this check runs on every platform, not
// only Windows.
void TstArquivo::linkPeloTag() {
    QFETCH(uint, atributos);
    QFETCH(uint, tag);
    QFETCH(bool, link);
    QCOMPARE(win::ehLinkPeloTag(atributos, tag), link);
}

// Whatever the code, the words are ours: the C library's English text never shows.
void TstArquivo::nuncaOTextoInglesDaBiblioteca() {
    // Walks errno values 1 to 133 under generic_category. For each one, the description must be
    // non-empty and must differ, ignoring case, from the C library's strerror text for the same
    // number.
    for (int e = 1; e < 134; ++e) {
        // strerror returns text in the locale's encoding, hence fromLocal8Bit before comparing.
        const QString ingles = QString::fromLocal8Bit(std::strerror(e));
        const QString d = erroDoSistema(std::error_code(e, std::generic_category())).descricao();
        QVERIFY2(!d.isEmpty(), qPrintable(QString::number(e)));
        // On failure the message prints the library text, so it shows which errno leaked through.
        QVERIFY2(d.compare(ingles, Qt::CaseInsensitive) != 0, qPrintable(ingles));
    }
    // descreverErro gives the bare description, and known causes get fixed Portuguese words.
    QCOMPARE(descreverErro(std::error_code(EACCES, std::generic_category())),
             QStringLiteral("acesso negado"));
    QCOMPARE(descreverErro(std::error_code(ENOSPC, std::generic_category())),
             QStringLiteral("o disco está cheio"));
    // An errno outside the table falls back to a generic phrase that carries the number, for
    // example EPROTO gives "erro N do sistema", with N its value on this system.
    QCOMPARE(descreverErro(std::error_code(EPROTO, std::generic_category())),
             QStringLiteral("erro %1 do sistema").arg(EPROTO));
}

// Rows name a setup case, the bytes written first and the expected cause as an int; -1 means the
// read must succeed.
void TstArquivo::lerArquivo_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("causa");  // -1: read
    // The embedded NUL checks that all 7 bytes come back, not just the 3 before the zero.
    QTest::newRow("conteúdo") << "arquivo" << QByteArray("abc\0def", 7) << -1;
    QTest::newRow("vazio") << "arquivo" << QByteArray() << -1;
    // 200000 bytes is more than one block, so the read must keep going past the first block to
    // match.
    QTest::newRow("maior que um bloco") << "arquivo" << QByteArray(200000, 'z') << -1;
    QTest::newRow("caminho com barras do Windows") << "windows" << QByteArray("w") << -1;
    QTest::newRow("não existe") << "nada" << QByteArray() << int(Causa::NaoEncontrado);
    QTest::newRow("pasta") << "pasta" << QByteArray() << int(Causa::Outra);
    // The file exists and holds "x", yet the armed seam forces AcessoNegado, so the error comes
    // from the seam, not from the disk.
    QTest::newRow("falha ensaiada") << "ensaio" << QByteArray("x") << int(Causa::AcessoNegado);
}

// The file sits one folder deep, so the Windows case has a separator to swap.
void TstArquivo::lerArquivo() {
    QFETCH(QString, caso);
    QFETCH(QByteArray, bytes);
    QFETCH(int, causa);
    QTemporaryDir d;
    QDir().mkpath(d.filePath(QStringLiteral("sub")));
    QString caminho = d.filePath(QStringLiteral("sub/a.bin"));
    // The nada and pasta cases must find no file at sub/a.bin; every other case writes the row's
    // bytes there first.
    if (caso != QLatin1String("nada") && caso != QLatin1String("pasta")) {
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Every '/' becomes '\', so lerArquivo must accept Windows separators on this system too.
    if (caso == QLatin1String("windows")) caminho.replace(u'/', u'\\');
    // Points the read at the sub folder itself, which exists but is not a file.
    if (caso == QLatin1String("pasta")) caminho = d.filePath(QStringLiteral("sub"));
    // Arms one read failure right before the call, so it lands on lerArquivo's own read.
    if (caso == QLatin1String("ensaio"))
        ensaio::falharAProxima(Operacao::Leitura, Causa::AcessoNegado);
    const Leitura r = lumora::lerArquivo(caminho);
    if (causa < 0) {
        QVERIFY(r.ok());
        QCOMPARE(r.bytes, bytes);
    } else {
        QVERIFY(!r.ok());
        // The cause travels as an int, so the -1 sentinel and real causes can share one column.
        QCOMPARE(int(r.erro->causa), causa);
        // A failed read leaves no partial bytes behind.
        QVERIFY(r.bytes.isEmpty());
        // The same answer on every system (Windows refuses a folder as access denied).
        if (caso == QLatin1String("pasta"))
            QCOMPARE(r.erro->descricao(), QStringLiteral("é uma pasta, não um arquivo"));
    }
}

void TstArquivo::mapearArquivo() {
    QTemporaryDir d;
    const QString cheio = d.filePath(QStringLiteral("cheio"));
    const QString vazio = d.filePath(QStringLiteral("vazio"));
    // 3 << 20 gives 3 MiB (3145728 bytes) of 'm', enough to be worth mapping.
    const QByteArray bytes(3 << 20, 'm');
    {
        // The inner scope closes both files before any mapping, so all 3 MiB are on disk and vazio
        // exists with zero length.
        QFile f(cheio);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        QFile g(vazio);
        QVERIFY(g.open(QIODevice::WriteOnly));
    }
    ArquivoMapeado m = lumora::mapearArquivo(cheio);
    QVERIFY(m.ok());
    QCOMPARE(m.bytes().size(), bytes.size());
    QVERIFY(m.bytes() == QByteArrayView(bytes));
    // After the move, the new object holds the mapping and the source reports zero bytes instead
    // of a view it no longer owns.
    ArquivoMapeado movido = std::move(m);
    QCOMPARE(movido.bytes().size(), bytes.size());
    QCOMPARE(m.bytes().size(), 0);

    // An empty file maps successfully to an empty view; it does not fail.
    const ArquivoMapeado v = lumora::mapearArquivo(vazio);
    QVERIFY(v.ok());
    QCOMPARE(v.bytes().size(), 0);

    // A missing file fails with NaoEncontrado, and resultado() keeps the exact path that was asked
    // for, non-ASCII letters included.
    const ArquivoMapeado n = lumora::mapearArquivo(d.filePath(QStringLiteral("não há")));
    QVERIFY(!n.ok());
    QCOMPARE(n.resultado().erro->causa, Causa::NaoEncontrado);
    QCOMPARE(n.resultado().caminho.texto(), d.filePath(QStringLiteral("não há")));

    // The Leitura kind of the seam also covers mapping: the armed EmUso lands on mapearArquivo.
    ensaio::falharAProxima(Operacao::Leitura, Causa::EmUso);
    const ArquivoMapeado e = lumora::mapearArquivo(cheio);
    QVERIFY(!e.ok());
    QCOMPARE(e.resultado().erro->causa, Causa::EmUso);
}

// Rows give a file ("-" for a generated one), its size, the limit passed to the reader and whether
// the read may succeed.
void TstArquivo::limiteDeTamanho_data() {
    QTest::addColumn<QString>("arquivo");  // "-": a sparse file of `tamanho` bytes
    QTest::addColumn<qint64>("tamanho");
    QTest::addColumn<qint64>("limite");
    QTest::addColumn<bool>("lido");
    // A size equal to the limit is read and one byte more is refused, so the bound is inclusive.
    QTest::newRow("exactly the limit") << "-" << qint64(4096) << qint64(4096) << true;
    QTest::newRow("one byte over") << "-" << qint64(4097) << qint64(4096) << false;
    // 4 << 30 is 4 GiB against a limit of 64 << 20, which is 64 MiB; the refusal must come without
    // the reader taking in the contents.
    QTest::newRow("4 GB sparse, never held")
        << "-" << (qint64(4) << 30) << qint64(64 << 20) << false;
    // Reports no size and is read to its end: the limit holds while reading.
    QTest::newRow("size unknown until read")
        << "/proc/self/maps" << qint64(0) << qint64(16) << false;
}

void TstArquivo::limiteDeTamanho() {
    QFETCH(QString, arquivo);
    QFETCH(qint64, tamanho);
    QFETCH(qint64, limite);
    QFETCH(bool, lido);
    QTemporaryDir d;
    // Only "-" rows create a file; the /proc row reads an existing one that reports size 0.
    if (arquivo == QLatin1String("-")) {
        arquivo = d.filePath(QStringLiteral("grande"));
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // resize extends the empty file to the full size without writing its bytes.
        QVERIFY(f.resize(tamanho));
    }
    const Leitura r = lumora::lerArquivo(arquivo, limite);
    QCOMPARE(r.ok(), lido);
    if (lido) {
        QCOMPARE(r.bytes.size(), tamanho);
    } else {
        // grandeDemais tells a size refusal apart from other errors, and the bytes stay empty.
        QVERIFY(grandeDemais(*r.erro));
        QVERIFY(r.bytes.isEmpty());
        // notaDeLeitura turns that refusal into "arquivo grande demais: " followed by the path.
        QCOMPARE(notaDeLeitura(arquivo, *r.erro),
                 QStringLiteral("arquivo grande demais: ") + arquivo);
    }
    // Mapping takes the same limit but is checked only where tamanho > 0; the /proc row reports
    // size 0, so its mapping result is not checked.
    const ArquivoMapeado m = lumora::mapearArquivo(arquivo, limite);
    if (tamanho > 0) QCOMPARE(m.ok(), lido);
    if (!lido && tamanho > 0) QVERIFY(grandeDemais(*m.resultado().erro));
}

// Paths are relative to the temporary folder, and -1 means creation must succeed.
void TstArquivo::criarPastas_data() {
    QTest::addColumn<QString>("relativo");
    QTest::addColumn<int>("causa");  // -1: created
    QTest::newRow("aninhada") << "a/b/c/d" << -1;
    QTest::newRow("já existe") << "existe" << -1;
    // A trailing slash and an already existing folder both count as success.
    QTest::newRow("barra no fim") << "e/f/" << -1;
    // Backslashes must act as separators, giving g, h and i as three nested folders.
    QTest::newRow("separadores do Windows") << "g\\h\\i" << -1;
    // A plain file already at the target path gives Outra, not success.
    QTest::newRow("arquivo no lugar") << "arquivo" << int(Causa::Outra);
    // A file in the middle of the path gives NaoEncontrado, in line with the ENOTDIR row of
    // causaPosix.
    QTest::newRow("arquivo no caminho") << "arquivo/x" << int(Causa::NaoEncontrado);
}

void TstArquivo::criarPastas() {
    QFETCH(QString, relativo);
    QFETCH(int, causa);
    QTemporaryDir d;
    // Every row starts with the folder existe and the empty file arquivo in place.
    QVERIFY(QDir().mkpath(d.filePath(QStringLiteral("existe"))));
    {
        QFile f(d.filePath(QStringLiteral("arquivo")));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The path is joined by hand with '/', so the row's own separators reach criarPastas
    // unchanged.
    const QString pasta = d.path() + u'/' + relativo;
    const Resultado r = lumora::criarPastas(pasta);
    // The result carries back exactly the text it was given, backslashes included.
    QCOMPARE(r.caminho.texto(), pasta);
    if (causa < 0) {
        QVERIFY2(r.ok(), qPrintable(r.nota()));
        // Backslashes become '/' only for QFileInfo; criarPastas itself received the original
        // text.
        QVERIFY(QFileInfo(QString(pasta).replace(u'\\', u'/')).isDir());
    } else {
        QVERIFY(!r.ok());
        QCOMPARE(int(r.erro->causa), causa);
    }
}

// Each row pairs a Windows path with the prefix that detail::raizDoWindows must count as its root.
// The function returns a length, and the test takes that many characters.
void TstArquivo::raizDoWindows_data() {
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<QString>("raiz");
    QTest::newRow("unidade") << "C:\\Users\\a"
                             << "C:\\";
    QTest::newRow("unidade com barras") << "C:/Users/a"
                                        << "C:/";
    // For a UNC path the root covers the server, the share and the separator after them; with no
    // separator after the share, the root ends with the share.
    QTest::newRow("UNC: servidor e compartilhamento") << "\\\\srv\\dados\\lumora\\x"
                                                      << "\\\\srv\\dados\\";
    QTest::newRow("UNC só com compartilhamento") << "\\\\srv\\dados"
                                                 << "\\\\srv\\dados";
    // The long-path prefix is part of the root, followed by the drive, or in the next row by the
    // UNC server and share.
    QTest::newRow("longo") << "\\\\?\\C:\\a\\b"
                           << "\\\\?\\C:\\";
    QTest::newRow("longo UNC") << "\\\\?\\UNC\\srv\\dados\\a"
                               << "\\\\?\\UNC\\srv\\dados\\";
    // A path starting with a single backslash is rooted at the current drive, so the root is that
    // one character.
    QTest::newRow("raiz da unidade atual") << "\\a\\b"
                                           << "\\";
    // A relative path has a root of length 0, so the expected prefix is empty.
    QTest::newRow("relativo") << "a\\b"
                              << "";
}

void TstArquivo::raizDoWindows() {
    QFETCH(QString, caminho);
    QFETCH(QString, raiz);
    // left turns the returned length into the prefix that is compared.
    QCOMPARE(caminho.left(detail::raizDoWindows(caminho)), raiz);
}

// The seam counts operations of one kind only, and fails once.
void TstArquivo::seamFalhaAProximaDoTipo() {
    QTemporaryDir d;
    const QString arquivo = d.filePath(QStringLiteral("x"));
    // Arms DiscoCheio for writes with a count of 1. As traced below, one write passes and the next
    // fails, so the count is how many writes of that kind go through first.
    ensaio::falharAProxima(Operacao::Escrita, Causa::DiscoCheio, 1);
    // x was never created, so this read fails on its own; what matters is that it does not use up
    // the armed write failure.
    QVERIFY(lumora::lerArquivo(arquivo).erro);  // a read: not counted (and not there)
    QVERIFY(lumora::criarPastas(d.filePath(QStringLiteral("p"))).ok());  // first write: passes
    const Resultado falha = lumora::criarPastas(d.filePath(QStringLiteral("q")));
    QVERIFY(!falha.ok());
    QCOMPARE(falha.erro->causa, Causa::DiscoCheio);
    // The armed failure is spent: retrying q succeeds.
    QVERIFY(lumora::criarPastas(d.filePath(QStringLiteral("q"))).ok());  // once only

    // arquivo::Saida writes through an open handle; the failure armed after abrir lands on gravar,
    // not on the open.
    arquivo::Saida s;
    QVERIFY(s.abrir(arquivo).ok());
    ensaio::falharAProxima(Operacao::Escrita, Causa::AcessoNegado);
    const Resultado negado = s.gravar("abc", 3);
    QVERIFY(!negado.ok());
    QCOMPARE(negado.erro->causa, Causa::AcessoNegado);
    QCOMPARE(negado.caminho.texto(), arquivo);  // the write's failure names its file
    // This write goes through, and the file is read back below as exactly 3 bytes, so the failed
    // write left nothing in it.
    QVERIFY(s.gravar("abc", 3).ok());
    QVERIFY(s.fechar().ok());

    // arquivo::Entrada reads the 3-byte file back through one handle.
    arquivo::Entrada e;
    QVERIFY(e.abrir(arquivo).ok());
    QCOMPARE(e.tamanho().bytes, std::int64_t{3});
    // The 4-byte buffer asks for one byte more than the file holds.
    char lido[4] = {};
    ensaio::falharAProxima(Operacao::Leitura, Causa::EmUso);
    // A failed read reports 0 bytes along with its error and does not move the position: the next
    // read still returns all 3 bytes.
    const arquivo::Contagem falhou = e.ler(lido, sizeof lido);
    QCOMPARE(falhou.erro->causa, Causa::EmUso);
    QCOMPARE(falhou.bytes, std::int64_t{0});
    QCOMPARE(e.ler(lido, sizeof lido).bytes, std::int64_t{3});
    // After seeking to offset 1, 2 bytes remain; the next read at the end returns 0 with no error.
    QVERIFY(e.posicionar(1).ok());
    QCOMPARE(e.ler(lido, sizeof lido).bytes, std::int64_t{2});
    QCOMPARE(e.ler(lido, sizeof lido).bytes, std::int64_t{0});  // the end, not a failure
}

void TstArquivo::gravarPorCimaNaoDeixaMetade() {
    QTemporaryDir d;
    const QString destino = d.filePath(QStringLiteral("c.json"));
    // The first call creates destino holding "velho". The suffix names a sibling file, and the
    // test checks at the end that no destino + ".tmp" remains.
    QVERIFY(arquivo::gravarPorCima(destino, "velho", QStringLiteral(".tmp")).ok());
    ensaio::falharAProxima(Operacao::Escrita, Causa::DiscoCheio);
    // With a write failure armed, the overwrite fails with DiscoCheio and reports the
    // destination's path, not the sibling's.
    const Resultado r = arquivo::gravarPorCima(destino, "novo", QStringLiteral(".tmp"));
    QCOMPARE(r.erro->causa, Causa::DiscoCheio);
    QCOMPARE(r.caminho.texto(), destino);
    // falhaAoGravar builds the whole sentence: the path, the Portuguese description and the
    // numeric code, here the value of ENOSPC.
    QCOMPARE(arquivo::falhaAoGravar(destino, *r.erro),
             QStringLiteral("não consegui gravar %1: o disco está cheio (código %2)")
                 .arg(destino)
                 .arg(ENOSPC));
    // The old content survives whole and the sibling is gone, so a failed overwrite leaves neither
    // half a file nor a leftover.
    QCOMPARE(lumora::lerArquivo(destino).bytes, QByteArray("velho"));
    QVERIFY(!QFile::exists(destino + QStringLiteral(".tmp")));
}

void TstArquivo::juntarCaminhos_data() {
    QTest::addColumn<QString>("pasta");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("junto");
    // QDir::separator is '\' on Windows and '/' elsewhere, so the expected text in the middle row
    // follows the system.
    const QString sep = QDir::separator();
    // An empty folder gives the name alone, with no leading separator.
    QTest::newRow("vazio dá só o nome") << ""
                                        << "a.txt"
                                        << "a.txt";
    QTest::newRow("separador do sistema no meio") << "C:\\Jogos"
                                                  << "a"
                                                  << "C:\\Jogos" + sep + "a";
    // A folder that already ends in either kind of slash gets no second separator.
    QTest::newRow("termina em barra invertida") << "C:\\Jogos\\"
                                                << "a"
                                                << "C:\\Jogos\\a";
    QTest::newRow("termina em barra") << "/home/x/"
                                      << "a"
                                      << "/home/x/a";
}

void TstArquivo::juntarCaminhos() {
    QFETCH(QString, pasta);
    QFETCH(QString, nome);
    QFETCH(QString, junto);
    // operator/ joins a Caminho and a name, and texto returns the joined text.
    QCOMPARE((Caminho(pasta) / nome).texto(), junto);
}

// "Not there" is an answer; a loop is an error that names its path.
void TstArquivo::consultar() {
    QTemporaryDir d;
    const Caminho raiz(d.path());
    QVERIFY(QDir(d.path()).mkdir(QStringLiteral("p")));
    QFile f(d.filePath(QStringLiteral("a")));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("12345") == 5);
    f.close();
    // l is a link to the 5-byte file a; consultar follows it and reports the target's type and
    // size.
    QVERIFY(QFile::link(d.filePath(QStringLiteral("a")), d.filePath(QStringLiteral("l"))));
    // laco points to itself, so following it never ends; the system reports a loop, and that must
    // come back as an error, not as Nada.
    QVERIFY(QFile::link(d.filePath(QStringLiteral("laco")), d.filePath(QStringLiteral("laco"))));

    QCOMPARE(lumora::consultar(raiz / QStringLiteral("p")).tipo, TipoDeArquivo::Pasta);
    const Consulta a = lumora::consultar(raiz / QStringLiteral("l"));
    QVERIFY(a.ok());
    QCOMPARE(a.tipo, TipoDeArquivo::Arquivo);
    QCOMPARE(a.tamanho, 5);
    // A missing name and a name under a missing folder both succeed with tipo Nada, and both
    // ePasta and eArquivo answer false.
    for (const QString& nada : {QStringLiteral("nada"), QStringLiteral("nada/sob")}) {
        const Consulta c = lumora::consultar(raiz / nada);
        QVERIFY(c.ok());
        QCOMPARE(c.tipo, TipoDeArquivo::Nada);
        QVERIFY(!lumora::ePasta(raiz / nada) && !lumora::eArquivo(raiz / nada));
    }
    // A file's name used as a folder: not there either (ENOTDIR).
    QCOMPARE(lumora::consultar(raiz / QStringLiteral("a/x")).tipo, TipoDeArquivo::Nada);

    // For the loop, the result is not ok, names the path asked about, and its nota is the path, ":
    // " and the description.
    const Caminho laco = raiz / QStringLiteral("laco");
    const Consulta c = lumora::consultar(laco);
    QVERIFY(!c.ok());
    QCOMPARE(c.caminho, laco);
    QCOMPARE(c.nota(), laco.texto() + QStringLiteral(": ") + c.erro->descricao());
    // ePasta answers with a plain bool, so on the loop it throws FalhaDoSistema, which carries the
    // same path and the same text as the nota.
    try {
        (void)lumora::ePasta(laco);
        QFAIL("um laço não é uma resposta");
    } catch (const FalhaDoSistema& e) {
        QCOMPARE(e.caminho(), laco);
        QCOMPARE(e.texto(), c.nota());
    }
}

// The entry itself: a link is told as a link, whatever it leads to, and a dangling one still
// exists (it must be removed, not stepped over).
void TstArquivo::consultarSemSeguir_data() {
    // Rows give the entry's name, whether it is a link, the type it leads to, whether the entry
    // itself exists and its size.
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("link");
    QTest::addColumn<TipoDeArquivo>("tipo");
    QTest::addColumn<bool>("existe");
    QTest::addColumn<qint64>("tamanho");
    // The size is the target's for a link to a file (5), and 0 for folders, dangling links and
    // missing names.
    QTest::newRow("arquivo") << "a" << false << TipoDeArquivo::Arquivo << true << qint64(5);
    QTest::newRow("pasta") << "p" << false << TipoDeArquivo::Pasta << true << qint64(0);
    QTest::newRow("link para arquivo")
        << "la" << true << TipoDeArquivo::Arquivo << true << qint64(5);
    QTest::newRow("link para pasta") << "lp" << true << TipoDeArquivo::Pasta << true << qint64(0);
    // A dangling link exists even though its type is Nada, which sets it apart from the nada row.
    QTest::newRow("link quebrado") << "lq" << true << TipoDeArquivo::Nada << true << qint64(0);
    QTest::newRow("nada") << "nada" << false << TipoDeArquivo::Nada << false << qint64(0);
    QTest::newRow("sob um arquivo") << "a/x" << false << TipoDeArquivo::Nada << false << qint64(0);
}

void TstArquivo::consultarSemSeguir() {
    QFETCH(QString, nome);
    QTemporaryDir d;
    QVERIFY(QDir(d.path()).mkdir(QStringLiteral("p")));
    QFile f(d.filePath(QStringLiteral("a")));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("12345") == 5);
    f.close();
    QVERIFY(QFile::link(d.filePath(QStringLiteral("a")), d.filePath(QStringLiteral("la"))));
    QVERIFY(QFile::link(d.filePath(QStringLiteral("p")), d.filePath(QStringLiteral("lp"))));
    // lq points to a name that is never created, so it dangles.
    QVERIFY(QFile::link(d.filePath(QStringLiteral("sumiu")), d.filePath(QStringLiteral("lq"))));

    // QTEST compares each value with the column of that name in the current row.
    const Consulta c = lumora::consultarSemSeguir(Caminho(d.path()) / nome);
    QTEST(c.link, "link");
    QTEST(c.tipo, "tipo");
    QTEST(c.existe(), "existe");
    QTEST(qint64(c.tamanho), "tamanho");
    // arquivoSemDesvio must be true only for a plain file that is not a link: true for a, false
    // for la even though la leads to a file.
    QCOMPARE(lumora::arquivoSemDesvio(Caminho(d.path()) / nome),
             !c.link && c.tipo == TipoDeArquivo::Arquivo);
}

// A folder goes entry by entry; a link inside it, or the link given, goes as a link and what
// it leads to stays whole.
void TstArquivo::removerTudoNaoSegueLinks() {
    QTemporaryDir d;
    const QString fora = d.filePath(QStringLiteral("fora"));
    // fora holds a file two levels deep that must survive both removals.
    QVERIFY(QDir().mkpath(fora + QStringLiteral("/dentro")));
    QFile guardado(fora + QStringLiteral("/dentro/guardado"));
    QVERIFY(guardado.open(QIODevice::WriteOnly) && guardado.write("x") == 1);
    guardado.close();
    const QString arvore = d.filePath(QStringLiteral("arvore"));
    QVERIFY(QDir().mkpath(arvore + QStringLiteral("/a/b")));
    // A hidden entry inside the tree must be removed like any other, or the tree could not
    // disappear.
    QFile oculto(arvore + QStringLiteral("/a/b/.oculto"));
    QVERIFY(oculto.open(QIODevice::WriteOnly));
    oculto.close();
    // This link inside the tree leads to fora; removing the tree must remove the link without
    // walking into fora.
    QVERIFY(QFile::link(fora, arvore + QStringLiteral("/a/link")));
    // A link handed directly to removerTudo is removed as a link as well.
    const QString soLink = d.filePath(QStringLiteral("so-link"));
    QVERIFY(QFile::link(fora, soLink));

    QVERIFY(removerTudo(arvore).ok());
    QVERIFY(!QFileInfo::exists(arvore));
    QVERIFY(removerTudo(soLink).ok());
    // isSymLink looks at the link entry itself, which is gone, while the file inside fora is still
    // there.
    QVERIFY(!QFileInfo(soLink).isSymLink());
    QVERIFY(QFileInfo::exists(fora + QStringLiteral("/dentro/guardado")));
    QVERIFY(removerTudo(d.filePath(QStringLiteral("nada"))).ok());  // nothing there is fine
}

// Times come in UTC; a plain file opens for reading at any position, and anything else
// named like a file (a pipe here) is refused before it is opened.
void TstArquivo::datasEAbertura() {
    QTemporaryDir d;
    const QString a = d.filePath(QStringLiteral("a"));
    QFile f(a);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("0123456789") == 10);
    f.close();
    // A fixed instant in UTC is set as the modification time; datasDe must return the same
    // instant, also marked UTC.
    const QDateTime quando(QDate(2024, 2, 29), QTime(23, 30), Qt::UTC);
    // setFileTime needs an open file, hence the reopen in ReadWrite.
    QVERIFY(f.open(QIODevice::ReadWrite) &&
            f.setFileTime(quando, QFileDevice::FileModificationTime));
    f.close();

    const Datas datas = datasDe(a);
    QVERIFY(datas.ok());
    QCOMPARE(datas.modificado, quando);
    QCOMPARE(datas.modificado.timeSpec(), Qt::UTC);
    // Only the validity of the birth time is checked; its value depends on when the file was made.
    QVERIFY(datas.nascimento.isValid());
    // A missing file fails with NaoEncontrado and leaves modificado invalid.
    const Datas nada = datasDe(d.filePath(QStringLiteral("nada")));
    QVERIFY(!nada.ok() && !nada.modificado.isValid());
    QCOMPARE(nada.erro->causa, Causa::NaoEncontrado);

    // The returned device reads from any position: offset 6 of "0123456789" gives "67".
    const Aberto aberto = abrirParaLer(a);
    QVERIFY(aberto.ok());
    QVERIFY(aberto.dispositivo->seek(6));
    QCOMPARE(aberto.dispositivo->read(2), QByteArray("67"));
    QCOMPARE(abrirParaLer(d.filePath(QStringLiteral("nada"))).erro->causa, Causa::NaoEncontrado);
    // A folder is refused.
    QVERIFY(!abrirParaLer(d.path()).ok());
#ifndef Q_OS_WIN
    // mkfifo makes a named pipe readable and writable only by its owner. Opening a fifo for
    // reading blocks until a writer appears, so the test would hang if abrirParaLer opened it
    // before checking its type.
    const QByteArray cano = QFile::encodeName(d.filePath(QStringLiteral("cano")));
    QCOMPARE(::mkfifo(cano.constData(), 0600), 0);
    const Aberto c = abrirParaLer(QFile::decodeName(cano));  // would block if it were opened
    // The pipe is refused with no device at all.
    QVERIFY(!c.ok() && !c.dispositivo);
#endif
}

void TstArquivo::pastaTemporariaSomeNaSaida() {
    QString onde;
    {
        // The folder goes away when p leaves the scope, including the sub folder and the file made
        // inside it.
        const PastaTemporaria p(QStringLiteral("lumora_teste"));
        QVERIFY(p.ok());
        onde = p.caminho().nativo();
        // The name is the given prefix, then '-', then a varying part.
        QVERIFY(QFileInfo(onde).fileName().startsWith(QStringLiteral("lumora_teste-")));
        QVERIFY(QDir().mkpath(onde + QStringLiteral("/sub")));
        QFile f(onde + QStringLiteral("/sub/x"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(!QFileInfo::exists(onde));
    // A relative temporary folder would put the files in the current folder.
    const bool tinha = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray antes = qgetenv("TMPDIR");
    // A relative TMPDIR must make PastaTemporaria fail with an empty path, not create files under
    // the current folder.
    qputenv("TMPDIR", "relativa");
    const PastaTemporaria relativa(QStringLiteral("lumora_teste"));
    if (tinha)
        qputenv("TMPDIR", antes);
    else
        qunsetenv("TMPDIR");
    QVERIFY(!relativa.ok());
    QVERIFY(relativa.caminho().vazio());
}

// Links are told apart and followed for their type; a missing folder is an error here.
void TstArquivo::listar() {
    QTemporaryDir d;
    const Caminho raiz(d.path());
    QVERIFY(QDir(d.path()).mkdir(QStringLiteral("pasta")));
    // A name with a non-ASCII letter checks that names come back intact.
    QFile f(d.filePath(QStringLiteral("arquivo é")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(QFile::link(d.filePath(QStringLiteral("pasta")), d.filePath(QStringLiteral("lp"))));
    QVERIFY(QFile::link(d.filePath(QStringLiteral("sumiu")), d.filePath(QStringLiteral("lq"))));

    const Listagem l = lumora::listar(raiz);
    QVERIFY(l.ok());
    QMap<QString, EntradaDePasta> porNome;
    // Entries are keyed by name, so the listing order does not matter; QMap returns its keys
    // sorted.
    for (const EntradaDePasta& e : l.entradas) porNome.insert(e.nome, e);
    // Exactly four entries: the listing holds no "." or "..".
    QCOMPARE(porNome.keys(), (QStringList{QStringLiteral("arquivo é"), QStringLiteral("lp"),
                                          QStringLiteral("lq"), QStringLiteral("pasta")}));
    QVERIFY(porNome[QStringLiteral("arquivo é")].arquivo());
    QCOMPARE(porNome[QStringLiteral("arquivo é")].caminho, raiz / QStringLiteral("arquivo é"));
    QVERIFY(porNome[QStringLiteral("pasta")].pasta());
    const EntradaDePasta lp = porNome[QStringLiteral("lp")];
    // lp is a link to a folder: its tipo is Pasta, yet pasta() answers false for a link.
    QVERIFY(lp.link && !lp.pasta());
    QCOMPARE(lp.tipo, TipoDeArquivo::Pasta);
    // The dangling lq is still listed, with tipo Nada.
    QCOMPARE(porNome[QStringLiteral("lq")].tipo, TipoDeArquivo::Nada);

    // Unlike consultar, listing a missing folder is an error that names the path and carries no
    // entries.
    const Listagem nada = lumora::listar(raiz / QStringLiteral("nada"));
    QVERIFY(!nada.ok());
    QCOMPARE(nada.erro->causa, Causa::NaoEncontrado);
    QCOMPARE(nada.caminho, raiz / QStringLiteral("nada"));
    QVERIFY(nada.entradas.empty());
}

void TstArquivo::listarComFiltro() {
    QTemporaryDir d;
    for (const char* n : {"a.exe", "b.txt", "c.exe"}) {
        QFile f(d.filePath(QString::fromLatin1(n)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    int vistas = 0;
    int arquivos = 0;
    // The filter sees each raw entry before it is kept. Returning Tomar for all of them sees 3
    // entries, all plain files, and keeps 3.
    const Listagem l = lumora::listar(d.path(), [&](const EntradaCrua& e) {
        ++vistas;
        if (!e.link && e.tipo == TipoDeArquivo::Arquivo) ++arquivos;
        return Escolha::Tomar;
    });
    QCOMPARE(vistas, 3);
    QCOMPARE(arquivos, 3);
    QCOMPARE(l.entradas.size(), std::size_t(3));

    QStringList tomadas;
    // Pular drops an entry and listing goes on; keeping names that end in 'e' leaves the two .exe
    // files.
    const Listagem so = lumora::listar(d.path(), [](const EntradaCrua& e) {
        return e.nome.back() == 'e' ? Escolha::Tomar : Escolha::Pular;
    });
    for (const EntradaDePasta& e : so.entradas) tomadas.append(e.nome);
    // Sorted because the listing order is not fixed.
    tomadas.sort();
    QCOMPARE(tomadas, (QStringList{QStringLiteral("a.exe"), QStringLiteral("c.exe")}));

    // Parar ends the listing at the first entry. The result is still ok, marked parada and empty,
    // so the entry that stopped it is not kept.
    const Listagem parada =
        lumora::listar(d.path(), [](const EntradaCrua&) { return Escolha::Parar; });
    QVERIFY(parada.parada && parada.ok());
    QVERIFY(parada.entradas.empty());
}

// Each write names its path in its result; the seam's failures arrive there too.
void TstArquivo::escritasLevamOCaminho() {
    QTemporaryDir d;
    const Caminho a = Caminho(d.path()) / QStringLiteral("a.txt");
    const Caminho b = Caminho(d.path()) / QStringLiteral("b.txt");
    // substituirArquivo writes the whole content. With a write failure armed, the second call
    // fails with DiscoCheio, names a and leaves "um" in place.
    QVERIFY(lumora::substituirArquivo(a, "um").ok());
    QCOMPARE(lumora::lerArquivo(a).bytes, QByteArray("um"));
    ensaio::falharAProxima(Operacao::Escrita, Causa::DiscoCheio);
    const Resultado cheio = lumora::substituirArquivo(a, "dois");
    QCOMPARE(cheio.erro->causa, Causa::DiscoCheio);
    QCOMPARE(cheio.caminho, a);
    // The nota is the path, ": " and the description.
    QCOMPARE(cheio.nota(), a.texto() + QStringLiteral(": o disco está cheio"));
    QCOMPARE(lumora::lerArquivo(a).bytes, QByteArray("um"));

    // renomear moves a to b; renaming the now missing a again fails with NaoEncontrado.
    QVERIFY(lumora::renomear(a, b).ok());
    QCOMPARE(lumora::consultar(a).tipo, TipoDeArquivo::Nada);
    QCOMPARE(lumora::lerArquivo(b).bytes, QByteArray("um"));
    const Resultado semOrigem = lumora::renomear(a, b);
    QCOMPARE(semOrigem.erro->causa, Causa::NaoEncontrado);

    // Removing an entry that is already gone also succeeds.
    QVERIFY(lumora::remover(b).ok());
    QVERIFY(lumora::remover(b).ok());  // nothing there is fine
    QCOMPARE(lumora::consultar(b).tipo, TipoDeArquivo::Nada);
    // Unlike removerTudo, remover does not empty folders: a folder with content fails and stays.
    QVERIFY(QDir(d.path()).mkpath(QStringLiteral("cheia/dentro")));
    const Resultado cheia = lumora::remover(Caminho(d.path()) / QStringLiteral("cheia"));
    QVERIFY(!cheia.ok());
    QVERIFY(QFileInfo::exists(d.filePath(QStringLiteral("cheia/dentro"))));
}

// A folder whose files are trusted once checked: only a real folder of this user passes, and
// others lose their access to it; a link is judged as itself, never followed.
void TstArquivo::pastaSoDoUsuario_data() {
    using E = Posse::Etapa;
    // Rows give how the target is made, its mode, whether it is made immutable, whether the check
    // passes, the stage and cause of a failure, and the mode expected afterwards (0: not checked).
    QTest::addColumn<QString>("como");  // pasta, link, arquivo, alheia, nada
    QTest::addColumn<int>("modo");
    QTest::addColumn<bool>("imutavel");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<E>("etapa");
    QTest::addColumn<Causa>("causa");
    QTest::addColumn<int>("modoDepois");  // of the folder, or of the link's target
    // A folder of this user that others can reach passes and is tightened to 0700.
    QTest::newRow("pasta 0755 fica 0700")
        << "pasta" << 0755 << false << true << E::Consulta << Causa::Outra << 0700;
    QTest::newRow("pasta 0777 fica 0700")
        << "pasta" << 0777 << false << true << E::Consulta << Causa::Outra << 0700;
    // When the mode cannot change, 0755 still passes because others can only read, but 0777 fails
    // at Permissoes because others could write.
    QTest::newRow("imutável 0755: outros só leem")
        << "pasta" << 0755 << true << true << E::Consulta << Causa::Outra << 0755;
    QTest::newRow("imutável 0777: outros escrevem")
        << "pasta" << 0777 << true << false << E::Permissoes << Causa::AcessoNegado << 0777;
    // A link to this user's own folder is refused at Dono, and the target keeps mode 0777.
    QTest::newRow("link para pasta própria")
        << "link" << 0777 << false << false << E::Dono << Causa::AcessoNegado << 0777;
    QTest::newRow("arquivo") << "arquivo" << 0600 << false << false << E::Dono
                             << Causa::AcessoNegado << 0600;
    // A folder owned by another user is refused at Dono and left untouched.
    QTest::newRow("pasta de outro usuário")
        << "alheia" << 0755 << false << false << E::Dono << Causa::AcessoNegado << 0755;
    // A missing path fails at Consulta with NaoEncontrado.
    QTest::newRow("nada") << "nada" << 0 << false << false << E::Consulta << Causa::NaoEncontrado
                          << 0;
}

void TstArquivo::pastaSoDoUsuario() {
    QFETCH(QString, como);
    QFETCH(int, modo);
    QFETCH(bool, imutavel);
    QFETCH(bool, ok);
    QFETCH(Posse::Etapa, etapa);
    QFETCH(Causa, causa);
    QFETCH(int, modoDepois);
    QTemporaryDir d;
    const QString pasta = d.filePath(QStringLiteral("cache"));
    // In the link row the real folder is alvo and cache is a link to it; in every other row both
    // names are the same path.
    const QString alvo =
        como == QStringLiteral("link") ? d.filePath(QStringLiteral("alvo")) : pasta;
    const QByteArray nomeDoAlvo = QFile::encodeName(alvo);
    if (como == QStringLiteral("arquivo")) {
        QFile f(alvo);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (como != QStringLiteral("nada")) {
        QVERIFY(QDir().mkpath(alvo));
    }
    // chmod runs before the link exists, so the mode is set on the target itself.
    if (modo != 0) QCOMPARE(::chmod(nomeDoAlvo.constData(), static_cast<mode_t>(modo)), 0);
    if (como == QStringLiteral("link")) QVERIFY(QFile::link(alvo, pasta));
    // Giving the folder to another user needs privileges; without them the row is skipped rather
    // than failed.
    if (como == QStringLiteral("alheia") && ::chown(nomeDoAlvo.constData(), 65534, 65534) != 0)
        QSKIP("cannot give the folder to another user here (needs root)");
    // Desfazer clears the immutable flag on scope exit, also when a check returns early. It is
    // declared after d, so it is destroyed first and the flag is gone before the temporary folder
    // is deleted.
    struct Desfazer {
        QString pasta;
        ~Desfazer() {
            if (!pasta.isEmpty()) QProcess::execute(QStringLiteral("chattr"), {"-i", pasta});
        }
    } desfazer;
    if (imutavel) {
        // chattr +i needs root and a file system that supports it; if it fails, the row is
        // skipped.
        if (QProcess::execute(QStringLiteral("chattr"), {"+i", alvo}) != 0)
            QSKIP("chattr +i is not available here (needs root and a file system with it)");
        // Set only after chattr succeeded, so the destructor undoes only what was done.
        desfazer.pasta = alvo;
    }

    // Called with the name cache, which in the link row is the link itself.
    const Posse p = lumora::pastaSoDoUsuario(pasta);
    QCOMPARE(p.caminho, Caminho(pasta));
    QCOMPARE(p.ok(), ok);
    if (!ok) {
        QCOMPARE(p.etapa, etapa);
        QCOMPARE(p.erro->causa, causa);
    }
    // stat follows links, so in the link row the mode read is the target's, still 0777.
    struct stat st {};
    if (modoDepois != 0) {
        QCOMPARE(::stat(nomeDoAlvo.constData(), &st), 0);
        // 07777 keeps the permission and special bits and drops the file-type bits.
        QCOMPARE(static_cast<int>(st.st_mode & 07777), modoDepois);
    }
}

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for a class
// defined in this .cpp.
QTEST_GUILESS_MAIN(TstArquivo)
#include "tst_arquivo.moc"
