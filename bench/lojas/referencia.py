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

# Stores after the first four, 200 games each, read the same way.
caminho_riot = re.compile(r'^product_install_full_path: "((?:[^"\\]|\\.)*)"', re.M)


def riot():
    meta = os.path.join(raiz, "pd", "Riot Games", "Metadata")
    n = 0
    for p in sorted(os.scandir(meta), key=lambda e: e.name):
        if not p.is_dir(follow_symlinks=False):
            continue
        for a in os.scandir(p.path):
            if a.is_file(follow_symlinks=False) and a.name.lower().endswith(".product_settings.yaml"):
                m = caminho_riot.search(texto(open(a.path, "rb").read()))
                if m and os.path.isdir(m.group(1)):
                    os.stat(m.group(1))
                    n += 1
    return n


prefixos = [r"HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node" + "\\" + p for p in
            ("EA Games", "Origin Games", r"Ubisoft\Launcher\Installs",
             r"Microsoft\Windows\CurrentVersion\Uninstall", "Rockstar Games")]
prefixos = [p.lower() for p in prefixos]


def registro(reg):
    chaves, atual = {}, None
    for linha in texto(reg).split("\n"):
        linha = linha.rstrip("\r").strip()
        if linha.startswith("[") and linha.endswith("]"):
            c = linha[1:-1].rstrip("\\")
            b = c.lower()
            atual = None
            if any(b == p or b.startswith(p + "\\") for p in prefixos):
                atual = chaves.setdefault(b, (c, {}))[1]
            continue
        if atual is not None:
            m = valor.match(linha)
            if m:
                atual[desesc.sub(r"\1", m.group(1)).lower()] = desesc.sub(r"\1", m.group(2))
    return chaves


def subchaves(chaves, pai):
    pai = pai.lower() + "\\"
    return [c for b, (c, _) in chaves.items() if b.startswith(pai) and "\\" not in b[len(pai):]]


titulo_ea = re.compile(r'<gameTitle locale="([^"]*)">([^<]*)</gameTitle>')
sw = r"HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node" + "\\"


def ea(chaves):
    n = 0
    for c in subchaves(chaves, sw + "EA Games"):
        pasta = chaves[c.lower()][1].get("install dir")
        xml = os.path.join(pasta, "__Installer", "installerdata.xml")
        if os.path.isfile(xml):
            dict(titulo_ea.findall(texto(open(xml, "rb").read())))
        if os.path.isdir(pasta):
            os.stat(pasta)
            n += 1
    return n


def ubisoft(chaves):
    n = 0
    for c in subchaves(chaves, sw + r"Ubisoft\Launcher\Installs"):
        pasta = chaves[c.lower()][1].get("installdir")
        d = chaves.get((sw + r"Microsoft\Windows\CurrentVersion\Uninstall\Uplay Install " + c.rsplit("\\", 1)[1]).lower())
        d and d[1].get("displayname")
        if os.path.isdir(pasta):
            os.stat(pasta)
            n += 1
    return n


def rockstar(chaves):
    n = 0
    for c in subchaves(chaves, sw + "Rockstar Games"):
        pasta = chaves[c.lower()][1].get("installfolder")
        if os.path.isdir(pasta):
            os.stat(pasta)
            n += 1
    return n


def campos(b):
    i = 0
    while i < len(b):
        chave, i = varint(b, i)
        numero, tipo = chave >> 3, chave & 7
        if tipo == 0:
            v, i = varint(b, i)
        elif tipo == 2:
            tam, i = varint(b, i)
            if tam > len(b) - i:
                raise ValueError("tamanho")
            v, i = b[i:i + tam], i + tam
        elif tipo == 1:
            v, i = b[i:i + 8], i + 8
        elif tipo == 5:
            v, i = b[i:i + 4], i + 4
        else:
            raise ValueError("tipo")
        yield numero, tipo, v


def varint(b, i):
    v = s = 0
    while True:
        c = b[i]
        i += 1
        v |= (c & 0x7F) << s
        s += 7
        if not c & 0x80:
            return v, i


def battlenet():
    n = 0
    for f, t, p in campos(open(os.path.join(raiz, "pd", "Battle.net", "Agent", "product.db"), "rb").read()):
        if f != 1 or t != 2:
            continue
        pasta, instalado = "", False
        for g, u, v in campos(p):
            if g == 3 and u == 2:
                for h, w, x in campos(v):
                    if h == 1 and w == 2:
                        pasta = x.decode()
            if g == 4 and u == 2:
                for h, w, x in campos(v):
                    if h == 1 and w == 2:
                        for k, y, z in campos(x):
                            if k == 1 and y == 0:
                                instalado = z != 0
        if instalado and os.path.isdir(pasta):
            os.stat(pasta)
            n += 1
    return n


def copia_sqlite(arquivo, consulta):
    import shutil, sqlite3, tempfile
    with tempfile.TemporaryDirectory(prefix="lumora_db") as d:
        c = os.path.join(d, "banco.sqlite")
        shutil.copyfile(arquivo, c)
        b = sqlite3.connect(f"file:{c}?mode=ro", uri=True)
        linhas = b.execute(consulta).fetchall()
        b.close()
    return linhas


def amazon():
    n = 0
    for titulo_, pasta in copia_sqlite(os.path.join(raiz, "local", "Amazon Games", "Data", "Games", "Sql",
                                                    "GameInstallInfo.sqlite"),
                                       "SELECT ProductTitle, InstallDirectory FROM DbSet WHERE Installed = 1"):
        if os.path.isdir(pasta):
            os.stat(pasta)
            n += 1
    return n


def itch():
    n = 0
    for titulo_, custom, local, nome in copia_sqlite(
            os.path.join(raiz, "roaming", "itch", "db", "butler.db"),
            "SELECT g.title, c.custom_install_folder, l.path, c.install_folder_name FROM caves c "
            "JOIN games g ON g.id = c.game_id LEFT JOIN install_locations l ON l.id = c.install_location_id "
            "WHERE g.classification IS NULL OR g.classification = 'game' ORDER BY c.rowid"):
        pasta = custom or os.path.join(local, nome)
        if os.path.isdir(pasta):
            os.stat(pasta)
            n += 1
    return n


lojas_reg = open(os.path.join(raiz, "lojas.reg"), "rb").read()
chaves = registro(lojas_reg)
novas = melhor(riot, "Riot (200)")
novas += melhor(lambda: registro(lojas_reg), "registro (export de 3.800 chaves, lido uma vez, sem o reg)")
novas += melhor(lambda: ea(chaves), "EA app (200)") + melhor(lambda: ubisoft(chaves), "Ubisoft (200)")
novas += melhor(lambda: rockstar(chaves), "Rockstar (200)") + melhor(battlenet, "Battle.net (200)")
novas += melhor(amazon, "Amazon (200)") + melhor(itch, "itch (200)")
print(f"total das novas: {novas:.4f} s")
print(f"total de todas: {total + novas:.4f} s")
