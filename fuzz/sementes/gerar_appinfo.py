#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_appinfo: small appinfo.vdf files laid out as Steam writes
its three versions, and a few damaged ones. Run from anywhere; it writes beside itself."""
import hashlib
import os
import struct

V27, V28, V29 = 0x07564427, 0x07564428, 0x07564429


def kv_app(app_id, name):
    """("appinfo" { appid, common { name, type, … }, depots { … } }) as a list of fields."""
    return [
        (0, "appinfo", [
            (2, "appid", app_id),
            (0, "common", [(1, "name", name), (1, "type", "Game"), (1, "oslist", "windows"),
                           (3, "ratio", 1.5), (0, "languages", [(2, "english", 1)])]),
            (0, "depots", [(0, "701", [(7, "gid", 0x1122334455667788), (10, "size", -5)])]),
        ]),
    ]


def fundo(niveis):
    campos = [(2, "x", 1)]
    for _ in range(niveis):
        campos = [(0, "n", campos)]
    return campos


def bloco(campos, chave):
    out = b""
    for tipo, k, v in campos:
        out += bytes([tipo]) + chave(k)
        if tipo == 0:
            out += bloco(v, chave)
        elif tipo == 1:
            out += v.encode() + b"\0"
        elif tipo in (2, 4, 6):
            out += struct.pack("<i", v)
        elif tipo == 3:
            out += struct.pack("<f", v)
        elif tipo in (7, 10):
            out += struct.pack("<q", v)
    return out + b"\x08"


def arquivo(versao, apps):
    tabela, indice = [], {}

    def chave(k):
        if versao != V29:
            return k.encode() + b"\0"
        if k not in indice:
            indice[k] = len(tabela)
            tabela.append(k)
        return struct.pack("<I", indice[k])

    f = struct.pack("<II", versao, 1)
    if versao == V29:
        f += struct.pack("<q", 0)
    for app_id, campos in apps:
        kv = bloco(campos, chave)
        sha = hashlib.sha1(kv).digest()
        cabeca = struct.pack("<IIQ", 2, 1700000000, 0) + sha + struct.pack("<I", 24681357)
        if versao != V27:
            cabeca += sha
        f += struct.pack("<II", app_id, len(cabeca) + len(kv)) + cabeca + kv
    f += struct.pack("<I", 0)
    if versao == V29:
        f = f[:8] + struct.pack("<q", len(f)) + f[16:]
        f += struct.pack("<I", len(tabela)) + b"".join(s.encode() + b"\0" for s in tabela)
    return f


def main():
    pasta = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz_appinfo")
    os.makedirs(pasta, exist_ok=True)
    apps = [(10, kv_app(10, "Half-Life")), (20, kv_app(20, "Ação")), (30, kv_app(30, "Portal"))]
    sementes = {
        "v27.vdf": arquivo(V27, apps),
        "v28.vdf": arquivo(V28, apps),
        "v29.vdf": arquivo(V29, apps),
        # A type byte 9 inside an entry.
        "v29-tipo9.vdf": arquivo(V29, [(10, [(9, "x", None)]), (20, kv_app(20, "B"))]),
        # The last entry cut short: its size runs past the end.
        "v28-cortado.vdf": arquivo(V28, apps)[:-40],
        # Nesting 33 levels below the app's block.
        "v27-fundo.vdf": arquivo(V27, [(10, fundo(33)), (20, kv_app(20, "B"))]),
    }
    for nome, dados in sementes.items():
        with open(os.path.join(pasta, nome), "wb") as f:
            f.write(dados)


if __name__ == "__main__":
    main()
