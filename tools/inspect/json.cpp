/*
 * Serializes a Json value tree to compact UTF-8 text. escrever visits the variant and recurses
 * into the shared object and list nodes, writing object keys in the order com appended them, while
 * escreverTexto handles string escaping. com and mais change the node that the shared pointer
 * points to, so every copy of a Json holding that pointer sees the appended members. texto
 * collects escrever's output in one buffer, and imprimir writes it to standard output followed by
 * a line feed.
 */
#include "json.h"

#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <cstdio>

namespace inspect {

// An invalid time gives the default null value instead of an empty string. A valid time uses Qt's
// ISO form with milliseconds.
Json Json::data(const QDateTime& t) {
    if (!t.isValid()) return {};
    return Json(t.toString(Qt::ISODateWithMs));
}

// std::get throws std::bad_variant_access when this value is not an object. Keys are not checked,
// so appending the same key twice writes it twice. Returning *this lets calls chain.
Json& Json::com(const QString& chave, Json valor) {
    std::get<std::shared_ptr<Objeto>>(v_)->emplace_back(chave, std::move(valor));
    return *this;
}

// Same contract as com, for lists: it throws bad_variant_access when this value is not a list.
Json& Json::mais(Json valor) {
    std::get<std::shared_ptr<Lista>>(v_)->push_back(std::move(valor));
    return *this;
}

static void escreverTexto(QByteArray& saida, const QString& s) {
    saida += '"';
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        switch (u) {
            case u'"':
                saida += "\\\"";
                break;
            case u'\\':
                saida += "\\\\";
                break;
            case u'\n':
                saida += "\\n";
                break;
            case u'\r':
                saida += "\\r";
                break;
            case u'\t':
                saida += "\\t";
                break;
            case u'\b':
                saida += "\\b";
                break;
            case u'\f':
                saida += "\\f";
                break;
            default:
                if (u < 0x20 || c.isSurrogate()) {
                    // Lone surrogates cannot be UTF-8; escape every surrogate so pairs survive too.
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(u));
                    saida += buf;
                } else {
                    saida += QString(c).toUtf8();
                }
        }
    }
    saida += '"';
}

void Json::escrever(QByteArray& saida) const {
    std::visit(
        [&saida](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                saida += "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                saida += x ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int64_t> ||
                                 std::is_same_v<T, std::uint64_t>) {
                // Both integer kinds print their exact decimal digits, so a uint64 above 2^63 is
                // never rounded through a double.
                saida += QByteArray::number(x);
            } else if constexpr (std::is_same_v<T, double>) {
                // JSON has no NaN or infinity, so those become null. FloatingPointShortest prints
                // the fewest digits that read back as the same double, so 0.1 prints as "0.1".
                if (!std::isfinite(x))
                    saida += "null";
                else
                    saida += QByteArray::number(x, 'g', QLocale::FloatingPointShortest);
            } else if constexpr (std::is_same_v<T, QString>) {
                escreverTexto(saida, x);
            } else if constexpr (std::is_same_v<T, std::shared_ptr<Objeto>>) {
                saida += '{';
                bool primeiro = true;
                for (const auto& [k, v] : *x) {
                    // The separators ", " and ": " include a space, so the text is compact but not
                    // minimal.
                    if (!primeiro) saida += ", ";
                    primeiro = false;
                    escreverTexto(saida, k);
                    saida += ": ";
                    v.escrever(saida);
                }
                saida += '}';
            } else {
                saida += '[';
                bool primeiro = true;
                for (const auto& v : *x) {
                    if (!primeiro) saida += ", ";
                    primeiro = false;
                    v.escrever(saida);
                }
                saida += ']';
            }
        },
        v_);
}

QByteArray Json::texto() const {
    QByteArray s;
    escrever(s);
    return s;
}

// Returning 0 lets a command finish with return imprimir(...).
int imprimir(const Json& j) {
    const QByteArray t = j.texto() + '\n';
    std::fwrite(t.constData(), 1, static_cast<size_t>(t.size()), stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace inspect
