/*
 * Builds appinfo.vdf byte images for tests. Kv records each field as a type byte, an optional raw
 * key and value bytes, and leaves the key's encoding until the whole file is built. appComNome
 * fills one such tree, and appinfoVdf serializes a list of entries for a chosen version. For any
 * version other than v29 keys are written inline with a terminating zero; for v29 they become
 * little-endian indexes into a string table appended at the end of the file. Each entry header
 * carries SHA-1 hashes of its serialized KeyValues, so the hashes follow whichever key form was
 * chosen.
 */
#include "apoio/appinfo_bytes.h"

#include <QCryptographicHash>
#include <QHash>
#include <QtEndian>

#include <cstring>

namespace teste {

namespace {

// Gives the value's bytes in little-endian order, sizeof(T) long; le<std::uint32_t>(1) is 01 00 00
// 00.
template <class T>
QByteArray le(T v) {
    QByteArray b(sizeof(T), '\0');
    qToLittleEndian(v, b.data());
    return b;
}

}  // namespace

Kv& Kv::abrir(const QByteArray& chave) {
    return campo(0, chave);
}
Kv& Kv::fechar() {
    // The end-of-block marker is a lone 0x08 with no key, so it goes through cru rather than
    // campo.
    return cru(QByteArray(1, '\x08'));
}
Kv& Kv::texto(const QByteArray& chave, const QByteArray& valor) {
    // The value is zero-terminated here, so a string of n bytes takes n+1.
    return campo(1, chave, valor + '\0');
}
Kv& Kv::i32(const QByteArray& chave, std::int32_t v) {
    return campo(2, chave, le(v));
}
Kv& Kv::f32(const QByteArray& chave, float v) {
    // Copies the float's bits into an integer so they are written as four little-endian bytes:
    // 1.5f is 0x3FC00000, written 00 00 C0 3F.
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return campo(3, chave, le(u));
}
Kv& Kv::u64(const QByteArray& chave, std::uint64_t v) {
    return campo(7, chave, le(v));
}
Kv& Kv::campo(std::uint8_t tipo, const QByteArray& chave, const QByteArray& valor) {
    // The key stays raw here; appinfoVdf decides per version how it is written.
    pecas.append({QByteArray(1, static_cast<char>(tipo)), chave, valor});
    return *this;
}
Kv& Kv::cru(const QByteArray& bytes) {
    // A nullopt key makes appinfoVdf write these bytes followed only by the empty value.
    pecas.append({bytes, std::nullopt, {}});
    return *this;
}

// After the two u64 fields, six fechar calls follow for five open blocks (public, manifests, 701,
// depots, appinfo), so one more 0x08 comes after appinfo closes.
Kv appComNome(std::uint32_t appId, const QByteArray& nome) {
    Kv kv;
    kv.abrir("appinfo")
        .i32("appid", static_cast<std::int32_t>(appId))
        .abrir("common")
        .texto("name", nome)
        .texto("type", "Game")
        .texto("oslist", "windows")
        .i32("metacritic_score", 81)
        .abrir("languages")
        .i32("english", 1)
        .i32("brazilian", 1)
        .fechar()
        .fechar()
        .abrir("extended")
        .texto("developer", "Estúdio")
        .f32("ratio", 1.5f)
        .fechar()
        .abrir("depots")
        .abrir("701")
        .abrir("manifests")
        .abrir("public")
        .u64("gid", 0x1122334455667788ull)
        .u64("size", 1234567890ull)
        .fechar()
        .fechar()
        .fechar()
        .fechar()
        .fechar()
        .fechar();
    return kv;
}

QByteArray appinfoVdf(std::uint32_t versao, const QList<Entrada>& entradas) {
    // Only v29 moves key names into a table; the chave lambda returns either the key plus its zero
    // or the key's four-byte index.
    const bool comTabela = versao == v29;
    QList<QByteArray> tabela;
    QHash<QByteArray, std::uint32_t> indice;
    const auto chave = [&](const QByteArray& k) -> QByteArray {
        if (!comTabela) return k + '\0';
        // Each distinct key gets the next index at first use and repeats reuse it: with
        // appComNome, "appinfo" is 0, "appid" 1, "common" 2, and so on.
        auto it = indice.constFind(k);
        if (it == indice.constEnd()) {
            it = indice.insert(k, static_cast<std::uint32_t>(tabela.size()));
            tabela.append(k);
        }
        return le(*it);
    };

    // The header is the version, then the universe value 1.
    QByteArray f = le(versao) + le<std::uint32_t>(1);  // universe: public
    // v29 reserves eight bytes for the string table's file offset, filled once the entries' total
    // length is known.
    if (comTabela) f += le<std::int64_t>(0);           // patched below
    for (const Entrada& e : entradas) {
        QByteArray kv;
        // Rebuilds the fields in order, putting the encoded key between the type byte and the
        // value.
        for (const Kv::Peca& p : e.kv.pecas) {
            kv += p.bytes;
            if (p.chave) kv += chave(*p.chave);
            kv += p.valor;
        }
        // Both hashes are taken over the same kv bytes; this part is 4+4+8+20+4 = 40 bytes.
        QByteArray cabeca = le<std::uint32_t>(2)             // info state
                            + le<std::uint32_t>(1700000000)  // last updated
                            + le<std::uint64_t>(0)           // access token
                            + QCryptographicHash::hash(kv, QCryptographicHash::Sha1)  // text sha1
                            + le<std::uint32_t>(24681357);                            // change no.
        // Only v27 leaves out the second SHA-1, so its header is 40 bytes against 60 for v28 and
        // v29.
        if (versao != v27)
            cabeca += QCryptographicHash::hash(kv, QCryptographicHash::Sha1);  // binary sha1
        // The size counts the header and the KeyValues but not the app id or the size field
        // itself; e.tamanho replaces it when a mismatched size is wanted.
        const auto tamanho = static_cast<std::uint32_t>(cabeca.size() + kv.size());
        f += le(e.appId) + le(e.tamanho.value_or(tamanho)) + cabeca + kv;
    }
    // An app id of 0 ends the entry list.
    f += le<std::uint32_t>(0);
    if (comTabela) {
        // The offset stored at byte 8 is the file size so far, that is, where the table's count
        // starts, just after the closing zero.
        qToLittleEndian<std::int64_t>(f.size(), f.data() + 8);
        // The table is a count, then each key zero-terminated in index order.
        f += le(static_cast<std::uint32_t>(tabela.size()));
        for (const QByteArray& s : tabela) f += s + '\0';
    }
    return f;
}

}  // namespace teste
