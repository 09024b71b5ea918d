/*
 * Decodes gzip with ISA-L loaded at run time. isal() binds three functions once and keeps any load
 * error, throwing it on every call. Inflador holds one inflate_state: entrada points it at the
 * caller's memory, and inflar runs inflate until the output is full, the input stalls, or the
 * member ends. After a member ends, a following byte of 0x1f starts a new member on a reset state,
 * and any other byte makes the rest of the input ignored. ISA-L error codes become ErroDeFormato
 * with a Portuguese message.
 */
#include "core/instalacao/gzip.h"

#include <isa-l/igzip_lib.h>

#include <QString>

#include <stdexcept>

#include "core/base/tardia.h"
#include "core/instalacao/leitor_tar.h"

namespace lumora {

namespace detail {
// ISA-L, bound when the first package is unpacked (core/base/tardia.h).
struct Isal {
    decltype(&::isal_inflate_init) isal_inflate_init;
    decltype(&::isal_inflate_reset) isal_inflate_reset;
    decltype(&::isal_inflate) isal_inflate;
    QString erro;
};
}  // namespace detail

namespace {
using detail::Isal;

const Isal& isal() {
    // The lambda runs once, and C++ guards the static's initialization across threads. A failure
    // stays in erro, so later calls throw again without retrying the load.
    static const Isal s = [] {
        Isal t{};
        void* h = LUMORA_ABRIR(LUMORA_LIBISAL, &t.erro);
        LUMORA_LIGAR(t, h, &t.erro, isal_inflate_init);
        LUMORA_LIGAR(t, h, &t.erro, isal_inflate_reset);
        LUMORA_LIGAR(t, h, &t.erro, isal_inflate);
        return t;
    }();
    if (!s.erro.isEmpty())
        throw std::runtime_error(
            QStringLiteral("não consegui carregar o ISA-L (%1)").arg(s.erro).toStdString());
    return s;
}
}  // namespace

struct Inflador::Estado {
    const detail::Isal& isal = lumora::isal();  // bound (or thrown for) once, not per block
    inflate_state st;
    bool membroTerminou = false;  // the last member ended with a valid trailer
    // completo needs this, so trailing bytes with no finished member never count as a complete
    // stream.
    bool algumMembro = false;
    bool ignorarResto = false;  // bytes after the last member that are not gzip
};

namespace {
QString textoDoErro(int codigo) {
    switch (codigo) {
        case ISAL_INVALID_WRAPPER:
            return QStringLiteral("não é um arquivo gzip");
        case ISAL_UNSUPPORTED_METHOD:
            return QStringLiteral("método de compressão desconhecido no gzip");
        case ISAL_INCORRECT_CHECKSUM:
            return QStringLiteral("soma de verificação do gzip não confere");
        case ISAL_NEED_DICT:
            return QStringLiteral("gzip pede um dicionário");
        default:
            return QStringLiteral("dados comprimidos inválidos");
    }
}
}  // namespace

Inflador::Inflador() : e_(std::make_unique<Estado>()) {
    e_->isal.isal_inflate_init(&e_->st);
    // ISAL_GZIP makes inflate parse the gzip header and check the trailer, instead of reading raw
    // deflate.
    e_->st.crc_flag = ISAL_GZIP;
}

Inflador::~Inflador() = default;

void Inflador::entrada(const std::uint8_t* dados, std::size_t n) {
    e_->st.next_in = const_cast<std::uint8_t*>(dados);
    // avail_in is 32 bits wide, so each chunk is expected to fit in uint32_t.
    e_->st.avail_in = static_cast<std::uint32_t>(n);
}

bool Inflador::precisaDeEntrada() const {
    // While the rest is being ignored, input is still requested, so the caller reads on to the end
    // of the file.
    return e_->ignorarResto || e_->st.avail_in == 0;
}

bool Inflador::completo() const {
    return e_->membroTerminou || (e_->algumMembro && e_->ignorarResto);
}

std::size_t Inflador::inflar(std::uint8_t* saida, std::size_t capacidade) {
    auto& st = e_->st;
    std::size_t produzidos = 0;
    while (produzidos < capacidade && !e_->ignorarResto) {
        if (e_->membroTerminou) {
            if (st.avail_in == 0) break;
            // Another member follows, or trailing bytes that gzip would ignore.
            if (st.next_in[0] != 0x1f) {
                // From here on, inflar returns 0 for every remaining chunk.
                e_->ignorarResto = true;
                break;
            }
            // The input position and crc_flag are saved and restored around the reset, so the next
            // member starts at this byte in gzip mode.
            std::uint8_t* in = st.next_in;
            const std::uint32_t n = st.avail_in;
            e_->isal.isal_inflate_reset(&st);
            st.crc_flag = ISAL_GZIP;
            st.next_in = in;
            st.avail_in = n;
            e_->membroTerminou = false;
        }
        const std::uint32_t antes = st.avail_in;
        st.next_out = saida + produzidos;
        st.avail_out = static_cast<std::uint32_t>(capacidade - produzidos);
        const int r = e_->isal.isal_inflate(&st);
        // Measured from saida, so agora counts every byte produced during this call.
        const std::size_t agora = static_cast<std::size_t>(st.next_out - saida);
        if (r != ISAL_DECOMP_OK) throw ErroDeFormato(textoDoErro(r));
        if (st.block_state == ISAL_BLOCK_FINISH) {
            e_->membroTerminou = true;
            e_->algumMembro = true;
        } else if (agora == produzidos && st.avail_in == antes) {
            break;  // needs more input
        }
        produzidos = agora;
    }
    return produzidos;
}

}  // namespace lumora
