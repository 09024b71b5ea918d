// Stand-in for Windows' reg on other systems: "query", "add" and "export" against the
// file-backed registry of comum/registro_falso.h, with the real tool's output layout (CRLF
// line ends), error texts and exit codes.
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <optional>

#include "comum/registro_falso.h"

using standins::RegistroFalso;
using standins::ValorRegistro;

namespace {

// Shared by query and export for a missing key or value; both write it to stderr and exit with 1.
const char* const naoAchou =
    "ERROR: The system was unable to find the specified registry key or value.\r\n";

// Sends the UTF-8 bytes through fwrite as they are, so a "%" in a key or value name is never read
// as a printf format.
void escrever(FILE* f, const QString& texto) {
    const QByteArray b = texto.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), f);
}

// The operation is upper-cased for the usage hint, so "query" gives "REG QUERY /?"; it returns 1
// so a caller can return it directly.
int sintaxe(const QString& operacao) {
    escrever(stderr, QStringLiteral("ERROR: Invalid syntax.\r\nType \"REG %1 /?\" for usage.\r\n")
                         .arg(operacao.toUpper()));
    return 1;
}

int chaveInvalida(const QString& operacao) {
    escrever(stderr, QStringLiteral("ERROR: Invalid key name.\r\nType \"REG %1 /?\" for usage.\r\n")
                         .arg(operacao.toUpper()));
    return 1;
}

// Accepts either "/" or "-" and compares the rest whole, ignoring case: "-VE" matches "ve", while
// "/v" does not match "ve".
bool opcao(const QString& a, const char* nome) {
    return (a.startsWith(u'/') || a.startsWith(u'-')) &&
           a.mid(1).compare(QLatin1String(nome), Qt::CaseInsensitive) == 0;
}

// Options after the key: /v NAME, /ve, /t TYPE, /d DATA, /f, /y.
struct Opcoes {
    // Absent means neither /v nor /ve was given; present but empty means the default value.
    std::optional<QString> valor;  // /v NAME or /ve (empty name)
    std::optional<QString> tipo;
    std::optional<QString> dado;
    bool forcar = false;
    QStringList soltos;  // positional arguments
};

// Fails on a repeated /v, /t or /d, on /v together with /ve, and on an option with no argument
// after it. proximo moves i past the argument it takes. Example: ["HKCU\A", "/v", "X", "/f"] gives
// soltos ["HKCU\A"], valor "X" and forcar true.
std::optional<Opcoes> lerOpcoes(const QStringList& args) {
    Opcoes o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        auto proximo = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args.at(++i);
        };
        if (opcao(a, "v")) {
            if (o.valor || !(o.valor = proximo())) return std::nullopt;
        } else if (opcao(a, "ve")) {
            if (o.valor) return std::nullopt;
            o.valor = QString();
        } else if (opcao(a, "t")) {
            if (o.tipo || !(o.tipo = proximo())) return std::nullopt;
        } else if (opcao(a, "d")) {
            if (o.dado || !(o.dado = proximo())) return std::nullopt;
        } else if (opcao(a, "f") || opcao(a, "y")) {
            o.forcar = true;
        } else if (a.startsWith(u'/') && !a.mid(1).contains(u'/')) {
            return std::nullopt;  // an unknown option; "/tmp/x" is a path on this system
        } else {
            o.soltos.append(a);
        }
    }
    return o;
}

// A REG_DWORD is shown in lowercase hex, so stored "31" prints "0x1f". Data that lerDword cannot
// read prints "0x0".
QString dadoParaExibir(const ValorRegistro& v) {
    if (v.tipo == QLatin1String("REG_DWORD")) {
        const auto n = standins::lerDword(v.dado);
        return QStringLiteral("0x") + QString::number(n.value_or(0), 16);
    }
    return v.dado;
}

// Four spaces separate name, type and data, and an empty name prints as "(Default)".
QString linhaDeValor(const ValorRegistro& v) {
    const QString nome = v.nome.isEmpty() ? QStringLiteral("(Default)") : v.nome;
    return QStringLiteral("    ") + nome + QStringLiteral("    ") + v.tipo +
           QStringLiteral("    ") + dadoParaExibir(v) + QStringLiteral("\r\n");
}

// Reports the loader's error text in reg's "ERROR:" form. A missing file counts as success,
// because it loads as an empty registry.
bool carregar(RegistroFalso& r) {
    QString erro;
    if (r.carregar(RegistroFalso::caminhoPadrao(), &erro)) return true;
    escrever(stderr, QStringLiteral("ERROR: %1\r\n").arg(erro));
    return false;
}

// Takes exactly one key and refuses /t, /d, /f and /y. Output starts with a blank line and the key
// as first written. With /v, that one value and a blank line follow. Without /v, all values, a
// blank line and the direct subkeys' full paths follow.
int consultar(const QStringList& args) {
    const auto o = lerOpcoes(args);
    if (!o || o->soltos.size() != 1 || o->tipo || o->dado || o->forcar)
        return sintaxe(QStringLiteral("query"));
    const auto chave = RegistroFalso::normalizarChave(o->soltos.at(0));
    if (!chave) return chaveInvalida(QStringLiteral("query"));
    RegistroFalso r;
    if (!carregar(r)) return 1;
    if (!r.existe(*chave)) {
        escrever(stderr, QLatin1String(naoAchou));
        return 1;
    }
    // This is null when the key exists only through a subkey. Then /v always reports not found,
    // and the listing holds no values.
    const auto* registro = r.chave(*chave);
    QString saida = QStringLiteral("\r\n") + r.grafia(*chave) + QStringLiteral("\r\n");
    if (o->valor) {
        const ValorRegistro* achado = nullptr;
        if (registro)
            for (const auto& v : registro->valores)
                if (v.nome.compare(*o->valor, Qt::CaseInsensitive) == 0) achado = &v;
        if (!achado) {
            escrever(stderr, QLatin1String(naoAchou));
            return 1;
        }
        saida += linhaDeValor(*achado) + QStringLiteral("\r\n");
        escrever(stdout, saida);
        return 0;
    }
    if (registro)
        for (const auto& v : registro->valores) saida += linhaDeValor(v);
    saida += QStringLiteral("\r\n");
    for (const auto& s : r.subchaves(*chave)) saida += s + QStringLiteral("\r\n");
    escrever(stdout, saida);
    return 0;
}

// The type defaults to REG_SZ and is upper-cased, so "reg_dword" is accepted. The key must pass
// normalisation before any other check.
int adicionar(const QStringList& args) {
    const auto o = lerOpcoes(args);
    if (!o || o->soltos.size() != 1) return sintaxe(QStringLiteral("add"));
    const auto chave = RegistroFalso::normalizarChave(o->soltos.at(0));
    if (!chave) return chaveInvalida(QStringLiteral("add"));
    const QString tipo = o->tipo.value_or(QStringLiteral("REG_SZ")).toUpper();
    if (tipo != QLatin1String("REG_SZ") && tipo != QLatin1String("REG_EXPAND_SZ") &&
        tipo != QLatin1String("REG_DWORD")) {
        escrever(stderr,
                 QStringLiteral("ERROR: reg (stand-in) does not support %1.\r\n").arg(tipo));
        return 1;
    }
    QString dado = o->dado.value_or(QString());
    if (tipo == QLatin1String("REG_DWORD")) {
        // An empty REG_DWORD becomes "0". Text such as "abc" fails lerDword and is reported as a
        // syntax error.
        if (dado.isEmpty()) dado = QStringLiteral("0");
        if (!standins::lerDword(dado)) return sintaxe(QStringLiteral("add"));
    }
    const auto quebra = [](const QString& t) { return t.contains(u'\n') || t.contains(u'\r'); };
    // The file keeps one record per line, fields split by tabs: names and keys hold neither.
    if (o->valor && (quebra(*o->valor) || o->valor->contains(u'\t')))
        return sintaxe(QStringLiteral("add"));
    // Checked on the normalised key, since that form is what gets written to the file.
    if (quebra(*chave) || chave->contains(u'\t')) return chaveInvalida(QStringLiteral("add"));
    if (quebra(dado)) {
        escrever(stderr, QStringLiteral("ERROR: reg (stand-in) stores no line breaks.\r\n"));
        return 1;
    }
    RegistroFalso r;
    if (!carregar(r)) return 1;
    // Without /v or /ve, any /t or /d is validated but never stored.
    if (!o->valor) {
        r.criarChave(*chave);
    } else {
        // Existence is checked here because definir replaces a value of the same name without
        // asking. Names compare ignoring case, so "path" also finds "Path".
        const auto* registro = r.chave(*chave);
        bool existe = false;
        if (registro)
            for (const auto& v : registro->valores)
                existe = existe || v.nome.compare(*o->valor, Qt::CaseInsensitive) == 0;
        if (existe && !o->forcar) {
            // The real tool asks; with no one to answer, the answer is no.
            escrever(stdout, QStringLiteral("Value %1 exists, overwrite(Yes/No)? "
                                            "The operation was cancelled by the user.\r\n")
                                 .arg(*o->valor));
            return 1;
        }
        r.definir(*chave, {*o->valor, tipo, dado});
    }
    QString erro;
    // The registry is saved only after every check has passed, so a refusal leaves the file as it
    // was.
    if (!r.salvar(RegistroFalso::caminhoPadrao(), &erro)) {
        escrever(stderr, QStringLiteral("ERROR: %1\r\n").arg(erro));
        return 1;
    }
    escrever(stdout, QStringLiteral("The operation completed successfully.\r\n"));
    return 0;
}

// Backslashes are doubled before quotes are escaped. In the other order, the backslash added
// before a quote would be doubled too. Example: C:\x becomes "C:\\x".
QString aspas(const QString& s) {
    QString r = s;
    r.replace(u'\\', QStringLiteral("\\\\"));
    r.replace(u'"', QStringLiteral("\\\""));
    return u'"' + r + u'"';
}

// hex(2): the UTF-16 LE bytes with the terminating null, wrapped like regedit at 80 columns.
QString hexExpandivel(const QString& prefixo, const QString& dado) {
    QByteArray bytes(reinterpret_cast<const char*>(dado.utf16()), dado.size() * 2);
    // These two zero bytes are the UTF-16 null terminator that regedit includes in hex(2) data.
    bytes.append('\0').append('\0');
    QString saida = prefixo;
    qsizetype coluna = prefixo.size();
    // No comma follows the last byte. Once the column passes 76 after a comma, a backslash, CRLF
    // and a two-space indent are added, and counting restarts at 2. Example: "a" gives
    // 61,00,00,00.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const QString par =
            QStringLiteral("%1").arg(static_cast<uchar>(bytes.at(i)), 2, 16, QLatin1Char('0'));
        saida += par;
        coluna += 2;
        if (i + 1 < bytes.size()) {
            saida += u',';
            ++coluna;
            if (coluna > 76) {
                saida += QStringLiteral("\\\r\n  ");
                coluna = 2;
            }
        }
    }
    return saida;
}

// Writes the key's header, its values and a blank line, then recurses into the sorted subkeys.
// Each parent therefore comes before all of its descendants.
void exportarChave(const RegistroFalso& r, const QString& chave, QString& saida) {
    saida += u'[' + r.grafia(chave) + QStringLiteral("]\r\n");
    if (const auto* registro = r.chave(chave)) {
        for (const auto& v : registro->valores) {
            const QString nome = v.nome.isEmpty() ? QStringLiteral("@") : aspas(v.nome);
            if (v.tipo == QLatin1String("REG_DWORD")) {
                // Eight zero-padded hex digits, so stored "31" gives dword:0000001f.
                saida += nome + QStringLiteral("=dword:") +
                         QStringLiteral("%1").arg(standins::lerDword(v.dado).value_or(0), 8, 16,
                                                  QLatin1Char('0'));
            } else if (v.tipo == QLatin1String("REG_EXPAND_SZ")) {
                saida += hexExpandivel(nome + QStringLiteral("=hex(2):"), v.dado);
            } else {
                saida += nome + u'=' + aspas(v.dado);
            }
            saida += QStringLiteral("\r\n");
        }
    }
    saida += QStringLiteral("\r\n");
    for (const auto& s : r.subchaves(chave)) exportarChave(r, s, saida);
}

// Needs exactly a key and a file name, and refuses /v, /ve, /t and /d. /f or /y allows replacing
// an existing file.
int exportar(const QStringList& args) {
    const auto o = lerOpcoes(args);
    if (!o || o->soltos.size() != 2 || o->valor || o->tipo || o->dado)
        return sintaxe(QStringLiteral("export"));
    const auto chave = RegistroFalso::normalizarChave(o->soltos.at(0));
    if (!chave) return chaveInvalida(QStringLiteral("export"));
    RegistroFalso r;
    if (!carregar(r)) return 1;
    if (!r.existe(*chave)) {
        escrever(stderr, QLatin1String(naoAchou));
        return 1;
    }
    const QString arquivo = o->soltos.at(1);
    if (QFile::exists(arquivo) && !o->forcar) {
        escrever(stdout, QStringLiteral("File %1 already exists. Overwrite (Yes/No)? "
                                        "The operation was cancelled by the user.\r\n")
                             .arg(arquivo));
        return 1;
    }
    QString texto = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n");
    exportarChave(r, *chave, texto);
    // The FF FE byte-order mark opens the file. The text's UTF-16 code units follow as raw bytes.
    QByteArray bytes("\xff\xfe", 2);
    bytes.append(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
    // The target file changes only when commit succeeds. Any failure before that leaves an
    // existing file untouched.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        escrever(stderr, QStringLiteral("ERROR: %1\r\n").arg(f.errorString()));
        return 1;
    }
    escrever(stdout, QStringLiteral("The operation completed successfully.\r\n"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        escrever(stderr,
                 QStringLiteral("ERROR: Invalid syntax.\r\nType \"REG /?\" for usage.\r\n"));
        return 1;
    }
    // The name is lower-cased before matching, so "QUERY" works. The lower-cased form is also the
    // one echoed in the unsupported-operation error.
    const QString operacao = args.takeFirst().toLower();
    if (operacao == QLatin1String("query")) return consultar(args);
    if (operacao == QLatin1String("add")) return adicionar(args);
    if (operacao == QLatin1String("export")) return exportar(args);
    escrever(stderr,
             QStringLiteral("ERROR: reg (stand-in) does not support \"%1\".\r\n").arg(operacao));
    return 1;
}
