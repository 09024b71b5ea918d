#pragma once
// Writes binary KeyValues as Steam lays them out, for the tests' fixtures.
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace kvb {

class Escritor {
public:
    Escritor& bloco(const QByteArray& chave);                         // type 0; close with fim()
    Escritor& fim();                                                  // type 8
    Escritor& str(const QByteArray& chave, const QByteArray& valor);  // type 1
    Escritor& wstr(const QByteArray& chave, const QString& valor);    // type 5
    Escritor& i32(const QByteArray& chave, std::int32_t v, char tipo = 2);
    Escritor& f32(const QByteArray& chave, float v);
    Escritor& i64(const QByteArray& chave, std::int64_t v, char tipo = 7);
    Escritor& cru(const QByteArray& bytes);

    const QByteArray& bytes() const { return b_; }
    operator QByteArray() const { return b_; }

private:
    void campo(char tipo, const QByteArray& chave);
    QByteArray b_;
};

// Four and eight little-endian bytes.
QByteArray le32(std::uint32_t v);
QByteArray le64(std::uint64_t v);

}  // namespace kvb
