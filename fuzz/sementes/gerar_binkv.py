#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_binkv: an achievement schema and a statistics file laid out
as Steam writes them in appcache/stats, every value type, and a few damaged inputs. Run from
anywhere; it writes beside itself."""
import os
import struct


def campos(lista):
    """(type, key, value) fields; a block's value is a list of fields. Ends with 0x08."""
    out = bytearray()
    for tipo, chave, valor in lista:
        out += bytes([tipo]) + chave.encode() + b"\0"
        if tipo == 0:
            out += campos(valor)
        elif tipo == 1:
            out += valor.encode() + b"\0"
        elif tipo == 5:
            out += valor.encode("utf-16-le") + b"\0\0"
        elif tipo in (2, 4, 6):
            out += struct.pack("<i", valor)
        elif tipo == 3:
            out += struct.pack("<f", valor)
        elif tipo in (7, 10):
            out += struct.pack("<q", valor)
    return bytes(out) + b"\x08"


def bit(n):
    return (0, str(n), [
        (1, "name", f"ACH_{n}"), (2, "bit", n),
        (0, "display", [
            (0, "name", [(1, "english", f"Conquista {n}"), (1, "brazilian", f"Conquista {n}"),
                         (1, "token", f"#ACH_{n}_NAME")]),
            (0, "desc", [(1, "english", "Faça algo.")]),
            (1, "hidden", "0"), (1, "icon", "a1b2.jpg"), (1, "icon_gray", "c3d4.jpg")]),
    ])


esquema = campos([(0, "440", [
    (1, "gamename", "Jogo de Teste"), (1, "version", "12"),
    (0, "stats", [
        (0, "1", [(1, "name", "1"), (1, "type", "ACHIEVEMENTS"), (2, "type_int", 4),
                  (0, "bits", [bit(i) for i in range(4)])]),
        (0, "2", [(1, "name", "KILLS"), (1, "type", "INT"), (2, "type_int", 1), (1, "min", "0")]),
    ]),
])])

estatisticas = campos([(0, "cache", [
    (2, "crc", 1234567), (2, "PendingChanges", 0),
    (0, "1", [(2, "data", 11), (0, "AchievementTimes", [(2, "0", 1600000000), (2, "1", 0),
                                                         (2, "3", 1700000000)])]),
    (0, "2", [(2, "data", 250)]),
])])

todos = campos([(0, "b", [
    (1, "s", "olá"), (5, "w", "ação"), (2, "i", -1), (3, "f", 1.5), (4, "c", 7), (6, "p", 9),
    (7, "u", 1 << 40), (10, "n", -(1 << 40))])])

fundo = [(2, "x", 1)]
for _ in range(63):
    fundo = [(0, "n", fundo)]

sementes = {
    "esquema.bin": esquema,
    "estatisticas.bin": estatisticas,
    "todos-os-tipos.bin": todos,
    "fundo-64.bin": campos(fundo),
    "cortado.bin": estatisticas[: len(estatisticas) // 2],
    "tipo9.bin": b"\x09chave\0\x01\x02",
    "wstring-impar.bin": b"\x05w\0a\0b",
}

aqui = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz_binkv")
os.makedirs(aqui, exist_ok=True)
for nome, dados in sementes.items():
    with open(os.path.join(aqui, nome), "wb") as f:
        f.write(dados)
