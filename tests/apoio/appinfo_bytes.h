#pragma once
// appinfo.vdf files laid out byte for byte as Steam writes each of its three versions.
#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

namespace teste {

// One app's binary KeyValues: fields in order, key names kept apart from the bytes so the
// same tree is written inline (0x07564427, 0x07564428) or through the string table
// (0x07564429).
class Kv {
public:
    Kv& abrir(const QByteArray& chave);                           // type 0
    Kv& fechar();                                                 // type 8
    Kv& texto(const QByteArray& chave, const QByteArray& valor);  // type 1
    Kv& i32(const QByteArray& chave, std::int32_t v);             // type 2
    Kv& f32(const QByteArray& chave, float v);                    // type 3
    Kv& u64(const QByteArray& chave, std::uint64_t v);            // type 7
    // Any type byte, key and raw value bytes.
    Kv& campo(std::uint8_t tipo, const QByteArray& chave, const QByteArray& valor = {});
    // Raw bytes as they are, without a key (a cut field, a name index out of the table).
    Kv& cru(const QByteArray& bytes);

    struct Peca {
        QByteArray bytes;  // the type byte, or raw bytes
        std::optional<QByteArray> chave;
        QByteArray valor;
    };
    QList<Peca> pecas;
};

// "appinfo" { "appid" id  "common" { "name" … "type" "Game" } … } as Steam nests it.
Kv appComNome(std::uint32_t appId, const QByteArray& nome);

struct Entrada {
    std::uint32_t appId = 0;
    Kv kv;
    std::optional<std::uint32_t> tamanho;  // the size field, when it must lie
};

constexpr std::uint32_t v27 = 0x07564427, v28 = 0x07564428, v29 = 0x07564429;

// The whole file: header, entries, the ending app id 0 and, for 0x07564429, the string table.
QByteArray appinfoVdf(std::uint32_t versao, const QList<Entrada>& entradas);

}  // namespace teste
