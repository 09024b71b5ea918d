#!/usr/bin/env python3
"""Writes a folder tree that looks like a game client: ~1,200 files, a few large binaries,
many small assets and text files, compressing to a bit under half its size. With a count
after the folder: that many small files instead (for the swap), in 300 folders."""
import os, random, sys

raiz = sys.argv[1]
rnd = random.Random(20261215)

PALAVRAS = [b"player", b"texture", b"shader", b"reward", b"session", b"config", b"render",
            b"audio", b"network", b"matchmaking", b"inventory", b"achievement", b"0x1f8b",
            b"vec3", b"float", b"return", b"struct", b"uniform", b"sampler2D", b"main"]

def texto(n):
    partes, total = [], 0
    while total < n:
        linha = b" ".join(rnd.choice(PALAVRAS) for _ in range(rnd.randint(3, 12)))
        linha += b" = %d;\n" % rnd.randint(0, 99999)
        partes.append(linha)
        total += len(linha)
    return b"".join(partes)[:n]

def binario(n):
    # Machine code and packed assets: incompressible runs between tables and padding.
    partes, total = [], 0
    while total < n:
        k = rnd.choice((0, 0, 0, 1, 1, 2, 2))
        t = rnd.randint(2048, 65536)
        if k == 0:
            bloco = os.urandom(t)
        elif k == 1:
            bloco = bytes(rnd.getrandbits(4) for _ in range(min(t, 4096))) * (t // 4096 + 1)
        else:
            bloco = texto(t)
        partes.append(bloco[:t])
        total += t
    return b"".join(partes)[:n]

def gravar(rel, dados):
    p = os.path.join(raiz, rel)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, "wb") as f:
        f.write(dados)

if len(sys.argv) > 2:
    for i in range(int(sys.argv[2])):
        gravar("data/assets/%03d/f%05d.txt" % (i % 300, i), texto(rnd.randint(100, 3000)))
    gravar("lumora_app.exe", binario(1 << 20))
    sys.exit(0)

# A few large binaries (~290 MB).
for nome, mb in (("lumora_app.exe", 38), ("flutter_windows.dll", 21), ("data/app.so", 64),
                 ("data/icudtl.dat", 11), ("data/engine/game_core.pak", 96),
                 ("data/engine/textures.pak", 58)):
    gravar(nome, binario(mb << 20))
# Many small files (~80 MB).
for i in range(1190):
    pasta = "data/flutter_assets/assets/%s/%02d" % (rnd.choice(("img", "fonts", "i18n", "shaders", "sons")), i % 40)
    if i % 3 == 0:
        gravar("%s/arquivo_%04d.json" % (pasta, i), texto(rnd.randint(200, 120000)))
    elif i % 7 == 0:
        gravar("%s/vazio_%04d.txt" % (pasta, i), b"")
    else:
        gravar("%s/recurso_%04d.bin" % (pasta, i), binario(rnd.randint(1000, 140000)))
