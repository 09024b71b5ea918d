#pragma once
// Standard gzip decoding (ISA-L's inflate), fed chunk by chunk. Concatenated members are
// decoded one after another, as gzip does.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace lumora {

class Inflador {
public:
    Inflador();
    ~Inflador();
    Inflador(const Inflador&) = delete;
    Inflador& operator=(const Inflador&) = delete;

    // Hands over the next compressed chunk; it must stay valid until `precisaDeEntrada`.
    void entrada(const std::uint8_t* dados, std::size_t n);
    bool precisaDeEntrada() const;
    // Decodes into `saida` (up to `capacidade` bytes); gives the bytes produced.
    // Throws ErroDeFormato on data that is not a valid gzip stream.
    std::size_t inflar(std::uint8_t* saida, std::size_t capacidade);
    // True when the stream so far ends on a complete member (the input may end here).
    bool completo() const;

private:
    struct Estado;
    std::unique_ptr<Estado> e_;
};

}  // namespace lumora
