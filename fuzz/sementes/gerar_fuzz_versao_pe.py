#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_versao_pe into fuzz/sementes/fuzz_versao_pe/: x64 and i386
images with one version resource, and a few near misses (cut short, lengths that lie)."""
import os
import struct

aqui = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz_versao_pe")


def alinhar(b, m):
    return b + bytes(-len(b) % m)


def utf16(s):
    return s.encode("utf-16-le") + b"\0\0"


def bloco(chave, valor, texto, filhos):
    b = alinhar(bytes(6) + utf16(chave), 4) + valor
    for f in filhos:
        b = alinhar(b, 4) + f
    n = len(valor) // 2 if texto else len(valor)
    return struct.pack("<HHH", len(b), n, 1 if texto else 0) + b[6:]


def imagem(maquina, tabelas):
    mais = maquina != 0x014C
    opcional = 0xF0 if mais else 0xE0
    pe = 0x40
    b = bytearray(pe + 24 + opcional + 40)
    b[0:2] = b"MZ"
    struct.pack_into("<I", b, 0x3C, pe)
    b[pe:pe + 4] = b"PE\0\0"
    struct.pack_into("<HHIIIHH", b, pe + 4, maquina, 1, 0, 0, 0, opcional,
                     0x0022 if mais else 0x0102)
    o = pe + 24
    struct.pack_into("<H", b, o, 0x20B if mais else 0x10B)
    diretorios = o + (112 if mais else 96)
    struct.pack_into("<I", b, diretorios - 4, 16)
    strings = [bloco("040904b0", b"", True,
                     [bloco(k, utf16(v), True, []) for k, v in t]) for t in tabelas]
    fixo = struct.pack("<II", 0xFEEF04BD, 0x10000) + bytes(44)
    versao = bloco("VS_VERSION_INFO", fixo, False,
                   [bloco("StringFileInfo", b"", True, strings),
                    bloco("VarFileInfo", b"", True,
                          [bloco("Translation", struct.pack("<HH", 0x409, 0x4B0), False, [])])])
    r = bytearray(0x58)
    for em, nome, dado in ((0, 16, 0x80000018), (0x18, 1, 0x80000030), (0x30, 0x409, 0x48)):
        struct.pack_into("<HII", r, em + 14, 1, nome, dado)
    struct.pack_into("<II", r, 0x48, 0x1058, len(versao))
    r = alinhar(bytes(r) + versao, 0x200)
    secao = o + opcional
    b[secao:secao + 8] = b".rsrc\0\0\0"
    struct.pack_into("<IIII", b, secao + 8, len(r), 0x1000, len(r), 0x200)
    struct.pack_into("<II", b, diretorios + 16, 0x1000, len(r))
    return alinhar(bytes(b), 0x200) + r


def main():
    os.makedirs(aqui, exist_ok=True)
    x64 = imagem(0x8664, [[("FileDescription", "BootstrapPackagedGame"),
                           ("ProductName", "Hogwarts Legacy")]])
    mentiroso = bytearray(x64)
    struct.pack_into("<H", mentiroso, 0x258, 0xFFFF)
    sementes = {
        "x64": x64,
        "i386": imagem(0x014C, [[("FileDescription", "Jogo")], [("ProductName", "Outro")]]),
        "cortado": x64[:0x2C0],
        "raiz-mentirosa": bytes(mentiroso),
    }
    for nome, dados in sementes.items():
        with open(os.path.join(aqui, nome), "wb") as f:
            f.write(dados)


if __name__ == "__main__":
    main()
