#!/usr/bin/env python3
"""gerar.py RAIZ CONTA [APPS [IDS]]: writes RAIZ/appcache/stats with APPS (3000) achievement schemas
and one account's statistics files, laid out as Steam writes them. Sizes follow a skewed
spread: a quarter of the apps declare no achievements, the rest a median of about 20 with a
long tail, names and descriptions in 1 to 12 languages. IDS, a file of app ids one a line,
gives the apps their first schemas belong to (the scan reads only those of the library's
games); the rest get ids of their own."""
import os
import random
import struct
import sys

LINGUAS = ["english", "brazilian", "portuguese", "spanish", "latam", "french", "german",
           "italian", "russian", "polish", "japanese", "schinese"]


def campos(lista):
    out = bytearray()
    for tipo, chave, valor in lista:
        out += bytes([tipo]) + chave.encode() + b"\0"
        if tipo == 0:
            out += campos(valor)
        elif tipo == 1:
            out += valor.encode() + b"\0"
        elif tipo in (2, 4, 6):
            out += struct.pack("<i", valor)
        elif tipo in (7, 10):
            out += struct.pack("<q", valor)
    return bytes(out) + b"\x08"


def esquema(rng, app, n):
    linguas = LINGUAS[: rng.randint(1, len(LINGUAS))]
    bits = []
    for b in range(n):
        nome = [(1, l, f"Conquista {b} do jogo {app} ({l})") for l in linguas]
        desc = [(1, l, f"Termine a fase {b} sem perder nenhuma vida ({l}).") for l in linguas]
        bits.append((0, str(b % 32), [
            (1, "name", f"ACH_{app}_{b}"), (2, "bit", b % 32),
            (0, "display", [(0, "name", nome + [(1, "token", f"#ACH_{b}_NAME")]),
                            (0, "desc", desc + [(1, "token", f"#ACH_{b}_DESC")]),
                            (1, "hidden", "0"), (1, "icon", "%040x.jpg" % rng.getrandbits(160)),
                            (1, "icon_gray", "%040x.jpg" % rng.getrandbits(160))])]))
    stats = []
    # Steam packs 32 achievements per stat.
    for s in range((n + 31) // 32):
        stats.append((0, str(s + 1), [(1, "name", str(s + 1)), (1, "type", "ACHIEVEMENTS"),
                                      (2, "type_int", 4), (0, "bits", bits[s * 32:(s + 1) * 32])]))
    stats.append((0, "100", [(1, "name", "KILLS"), (1, "type", "INT"), (2, "type_int", 1),
                             (1, "min", "0"), (1, "default", "0")]))
    return campos([(0, str(app), [(1, "gamename", f"Jogo {app}"), (1, "version", "7"),
                                  (0, "stats", stats)])]), stats


def estatisticas(rng, stats, fracao):
    blocos = []
    for chave, nome, corpo in stats:
        bits = next((v for t, k, v in corpo if k == "bits"), None)
        if bits is None:
            blocos.append((0, nome, [(2, "data", rng.randint(0, 5000))]))
            continue
        tempos = [(2, b[1], rng.randint(1_300_000_000, 1_760_000_000))
                  for b in bits if rng.random() < fracao]
        mascara = 0
        for _, k, _ in tempos:
            mascara |= 1 << int(k)
        blocos.append((0, nome, [(2, "data", mascara - (1 << 32) if mascara >= 1 << 31 else mascara),
                                 (0, "AchievementTimes", tempos)]))
    return campos([(0, "cache", [(2, "crc", rng.randint(0, 1 << 30)), (2, "PendingChanges", 0)]
                   + blocos)])


def main():
    raiz, conta = sys.argv[1], sys.argv[2]
    apps = int(sys.argv[3]) if len(sys.argv) > 3 else 3000
    rng = random.Random(3000)
    pasta = os.path.join(raiz, "appcache", "stats")
    os.makedirs(pasta, exist_ok=True)
    total = 0
    ids = []
    if len(sys.argv) > 4:
        with open(sys.argv[4]) as f:
            ids = [int(linha) for linha in f if linha.strip()]
    for i in range(apps):
        app = ids[i] if i < len(ids) else 10000 + i * 10
        n = 0 if rng.random() < 0.25 else min(600, int(rng.lognormvariate(3.0, 0.9)))
        dados, stats = esquema(rng, app, n)
        with open(os.path.join(pasta, f"UserGameStatsSchema_{app}.bin"), "wb") as f:
            f.write(dados)
        total += len(dados)
        dados = estatisticas(rng, stats, rng.random())
        with open(os.path.join(pasta, f"UserGameStats_{conta}_{app}.bin"), "wb") as f:
            f.write(dados)
        total += len(dados)
    print(f"gerado: {apps} esquemas e {apps} estatisticas, {total / 1e6:.1f} MB")


main()
