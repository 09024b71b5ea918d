#pragma once
// A JSON writer that keeps object keys in insertion order and 64-bit integers exact.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace inspect {

class Json {
public:
    using Objeto = std::vector<std::pair<QString, Json>>;
    using Lista = std::vector<Json>;

    Json() = default;  // null
    Json(std::nullptr_t) {}
    Json(bool b) : v_(b) {}
    Json(int n) : v_(static_cast<std::int64_t>(n)) {}
    Json(std::int64_t n) : v_(n) {}
    Json(std::uint64_t n) : v_(n) {}
    Json(double d) : v_(d) {}
    Json(const QString& s) : v_(s) {}
    Json(const char* s) : v_(QString::fromUtf8(s)) {}
    Json(Objeto o) : v_(std::make_shared<Objeto>(std::move(o))) {}
    Json(Lista l) : v_(std::make_shared<Lista>(std::move(l))) {}

    static Json objeto() { return Json(Objeto{}); }
    static Json lista() { return Json(Lista{}); }
    // ISO-8601 with the offset; null when invalid.
    static Json data(const QDateTime& t);
    template <class T>
    static Json opcional(const std::optional<T>& v) {
        return v ? Json(*v) : Json();
    }

    // Appends to an object / list value.
    Json& com(const QString& chave, Json valor);
    Json& mais(Json valor);

    QByteArray texto() const;  // compact UTF-8

private:
    void escrever(QByteArray& saida) const;
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, QString,
                 std::shared_ptr<Objeto>, std::shared_ptr<Lista>>
        v_;
};

// Writes the value and a line feed on standard output; gives 0.
int imprimir(const Json& j);

}  // namespace inspect
