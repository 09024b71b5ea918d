#!/usr/bin/env python3
"""The same reading as the four store readers, in python3, on the fixtures of bench_lojas."""
import json, os, re, struct, sys, time

raiz = sys.argv[1]


def texto(b):
    if b[:2] == b"\xff\xfe":
        return b[2:len(b) - (len(b) % 2)].decode("utf-16-le", "surrogatepass")
    if b[:3] == b"\xef\xbb\xbf":
        b = b[3:]
    return b.decode("utf-8", "replace")


def steam():
    s = os.path.join(raiz, "steam", "steamapps")
    n = 0
    for e in os.scandir(s):
        if e.is_file(follow_symlinks=False) and e.name.startswith("appmanifest_") and e.name.endswith(".acf"):
            t = open(e.path, "rb").read().decode("utf-8")
            d = re.search(r'"installdir"\s+"([^"]*)"', t).group(1)
            re.search(r'"name"\s+"([^"]*)"', t)
            p = os.path.join(s, "common", d)
            if os.path.isdir(p):
                os.stat(p)
                n += 1
    return n


def epic():
    m = os.path.join(raiz, "pd", "Epic", "EpicGamesLauncher", "Data", "Manifests")
    n = 0
    for e in os.scandir(m):
        if e.is_file(follow_symlinks=False) and e.path.lower().endswith(".item"):
            o = json.loads(texto(open(e.path, "rb").read()).lstrip("\ufeff"))
            if o.get("bIsApplication") is True and os.path.isdir(o["InstallLocation"]):
                os.path.isfile(o["InstallLocation"] + "/" + o["LaunchExecutable"])
                os.stat(o["InstallLocation"])
                n += 1
    return n


valor = re.compile(r'^"((?:[^"\\]|\\.)*)"="((?:[^"\\]|\\.)*)"$')
desesc = re.compile(r"\\(.)")


def gog(reg):
    secoes, atual = {}, None
    for linha in texto(reg).split("\n"):
        linha = linha.rstrip("\r").strip()
        if linha.startswith("[") and linha.endswith("]"):
            atual = secoes.setdefault(linha[1:-1].rsplit("\\", 1)[-1], {})
            continue
        m = valor.match(linha)
        if m and atual is not None:
            atual[desesc.sub(r"\1", m.group(1)).lower()] = desesc.sub(r"\1", m.group(2))
    n = 0
    for s in secoes.values():
        if s.get("gamename") and s.get("path") and os.path.isdir(s["path"]):
            os.path.isfile(s.get("exe", ""))
            os.stat(s["path"])
            n += 1
    return n


titulo = re.compile(r'DefaultDisplayName="([^"]+)"')
exe = re.compile(r'<Executable\b[^>]*\sName="([^"]+)"')


def xbox():
    n = 0
    for d in range(3):
        disco = os.path.join(raiz, f"D{d}")
        b = open(os.path.join(disco, ".GamingRoot"), "rb").read()
        nome = b[8:].decode("utf-16-le").split("\0")[0]
        for e in os.scandir(os.path.join(disco, nome)):
            if e.is_dir(follow_symlinks=False):
                c = os.path.join(e.path, "Content")
                cfg = os.path.join(c, "MicrosoftGame.config")
                if os.path.isfile(cfg):
                    t = texto(open(cfg, "rb").read())
                    titulo.search(t)
                    x = exe.search(t)
                    os.path.isfile(os.path.join(c, *x.group(1).split("/")))
                    os.stat(c)
                    n += 1
    return n


def melhor(f, nome):
    menor = 1e9
    for _ in range(7):
        t0 = time.thread_time()
        f()
        menor = min(menor, time.thread_time() - t0)
    print(f"{nome}: {menor:.4f} s")
    return menor


reg = open(os.path.join(raiz, "gog.reg"), "rb").read()
total = melhor(steam, "Steam (500)") + melhor(epic, "Epic (500)")
total += melhor(lambda: gog(reg), "GOG (500, sem o reg)") + melhor(xbox, "Xbox (3 x 200)")
print(f"total dos quatro: {total:.4f} s")
