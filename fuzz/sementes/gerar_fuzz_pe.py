#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_pe into fuzz/sementes/fuzz_pe/: minimal valid image headers
for i386, x64, ARM64 and 32-bit ARM, and the near misses the probe must refuse."""
import os
import struct

aqui = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz_pe")


def imagem(maquina, pe=0x40):
    mais = maquina not in (0x014C, 0x01C4)
    opcional = 0xF0 if mais else 0xE0
    b = bytearray(pe + 24 + opcional)
    b[0:2] = b"MZ"
    struct.pack_into("<I", b, 0x3C, pe)
    b[pe:pe + 4] = b"PE\0\0"
    struct.pack_into("<HHIIIHH", b, pe + 4, maquina, 0, 0, 0, 0, opcional,
                     0x0022 if mais else 0x0102)
    struct.pack_into("<H", b, pe + 24, 0x20B if mais else 0x10B)
    return bytes(b)


def main():
    os.makedirs(aqui, exist_ok=True)
    x64 = imagem(0x8664)
    sementes = {
        "i386": imagem(0x014C),
        "x64": x64,
        "arm64": imagem(0xAA64),
        "armnt": imagem(0x01C4),
        "pe-distante": imagem(0x8664, pe=0x200),
        "cortado": x64[:0x40 + 5],
        "curto": x64[:63],
        "pe-alem-do-fim": x64[:60] + struct.pack("<I", 0xFFFFFFF0),
        "sem-mz": b"ZM" + x64[2:],
        "pe-no-cabecalho-dos": b"MZPE\0\0\x64\xaa" + bytes(52) + struct.pack("<I", 2),
    }
    for nome, dados in sementes.items():
        with open(os.path.join(aqui, nome), "wb") as f:
            f.write(dados)


if __name__ == "__main__":
    main()
