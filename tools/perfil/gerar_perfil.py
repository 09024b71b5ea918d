#!/usr/bin/env python3
"""Builds a Windows-like demo profile in a folder: a Steam root with two libraries, two
accounts, manifests, playtimes, an appinfo cache and achievement files; Epic manifests; a GOG
key in the stand-in registry; an Xbox drive; a game added by hand and its save folder.

    gerar_perfil.py PASTA

Writes PASTA/ambiente: one NAME=VALUE line per environment variable that points the program
at the profile and away from the rest of the machine (pass them with `env`).
"""
import json
import os
import struct
import sys
import time

DIA = 86400
AGORA = int(time.time())


def escrever(caminho, dados, modo="wb"):
    os.makedirs(os.path.dirname(caminho), exist_ok=True)
    with open(caminho, modo) as f:
        f.write(dados)


def exe(caminho, tamanho=64 * 1024):
    """A minimal x64 PE image: enough for the word-size probe and the executable ranking."""
    cabeca = bytearray(tamanho)
    cabeca[0:2] = b"MZ"
    struct.pack_into("<I", cabeca, 0x3C, 0x80)
    cabeca[0x80:0x84] = b"PE\0\0"
    struct.pack_into("<H", cabeca, 0x84, 0x8664)
    escrever(caminho, bytes(cabeca))


def vdf(valor, nivel=0):
    """Text KeyValues as Steam writes them: tabs, quoted keys and values."""
    linhas = []
    recuo = "\t" * nivel
    for chave, v in valor.items():
        if isinstance(v, dict):
            linhas.append(f'{recuo}"{chave}"\n{recuo}{{\n{vdf(v, nivel + 1)}{recuo}}}\n')
        else:
            texto = str(v).replace("\\", "\\\\")
            linhas.append(f'{recuo}"{chave}"\t\t"{texto}"\n')
    return "".join(linhas)


# --- binary KeyValues (achievement files) --------------------------------------------------

def binkv(bloco):
    saida = bytearray()
    for chave, v in bloco.items():
        k = chave.encode() + b"\0"
        if isinstance(v, dict):
            saida += b"\x00" + k + binkv(v) + b"\x08"
        elif isinstance(v, str):
            saida += b"\x01" + k + v.encode() + b"\0"
        else:
            saida += b"\x02" + k + struct.pack("<i", v)
    return bytes(saida)


# --- appinfo.vdf, version 0x07564429 (key names through a string table) -------------------

def appinfo(apps):
    tabela, indice = [], {}

    def nome(k):
        if k not in indice:
            indice[k] = len(tabela)
            tabela.append(k)
        return struct.pack("<I", indice[k])

    def kv(bloco):
        saida = bytearray()
        for chave, v in bloco.items():
            if isinstance(v, dict):
                saida += b"\x00" + nome(chave) + kv(v) + b"\x08"
            elif isinstance(v, str):
                saida += b"\x01" + nome(chave) + v.encode() + b"\0"
            else:
                saida += b"\x02" + nome(chave) + struct.pack("<i", v)
        return bytes(saida)

    entradas = bytearray()
    for app in apps:
        appid, nome_do_app = app[0], app[1]
        tipo = app[2] if len(app) > 2 else "Game"
        corpo = kv({"appinfo": {"appid": appid, "common": {"name": nome_do_app, "type": tipo}}}) + b"\x08"
        # info state, last change, access token, digest, change number, binary digest
        cabeca = struct.pack("<IIQ20sI20s", 2, AGORA - 30 * DIA, 0, b"\0" * 20, 1000 + appid % 997, b"\0" * 20)
        entradas += struct.pack("<II", appid, len(cabeca) + len(corpo)) + cabeca + corpo
    entradas += struct.pack("<I", 0)
    deslocamento = 16 + len(entradas)
    tabela_bytes = struct.pack("<I", len(tabela)) + b"".join(t.encode() + b"\0" for t in tabela)
    return struct.pack("<IIq", 0x07564429, 1, deslocamento) + bytes(entradas) + tabela_bytes


# --- what real PCs hold beyond the plain cases ------------------------------------------------

def exemplos_de_pc_real(raiz, steam, biblioteca2):
    """A download in progress, Steam tools (one installed, one only played), a library listed
    only in config/libraryfolders.vdf and an older manifest named only under UserConfig, written
    with a byte-order mark. Returns the playtimes of the PC's account and the appinfo entries
    (app id, name, type) these need."""
    # A download in progress: its folder exists, but the fully-installed bit (4) is not set.
    bg3 = os.path.join(biblioteca2, "steamapps", "common", "Baldurs Gate 3")
    os.makedirs(bg3, exist_ok=True)
    escrever(os.path.join(biblioteca2, "steamapps", "appmanifest_1086940.acf"),
             vdf({"AppState": {"appid": 1086940, "Universe": 1, "name": "Baldur's Gate 3",
                               "StateFlags": 1026, "installdir": "Baldurs Gate 3",
                               "LastUpdated": AGORA - DIA, "BytesToDownload": 150000000000,
                               "BytesDownloaded": 20000000000}}), "w")
    # Tools: an installed wallpaper program and SteamVR, played but no longer installed. The
    # app cache calls both tools.
    wallpaper = os.path.join(steam, "steamapps", "common", "wallpaper_engine")
    exe(os.path.join(wallpaper, "wallpaper64.exe"))
    escrever(os.path.join(steam, "steamapps", "appmanifest_431960.acf"),
             vdf({"AppState": {"appid": 431960, "Universe": 1, "name": "Wallpaper Engine",
                               "StateFlags": 4, "installdir": "wallpaper_engine",
                               "LastUpdated": AGORA - 20 * DIA}}), "w")
    # A library that only config/libraryfolders.vdf lists.
    biblioteca3 = os.path.join(raiz, "E", "SteamLibrary")
    dead_cells = os.path.join(biblioteca3, "steamapps", "common", "Dead Cells")
    exe(os.path.join(dead_cells, "deadcells.exe"))
    escrever(os.path.join(biblioteca3, "steamapps", "appmanifest_588650.acf"),
             vdf({"AppState": {"appid": 588650, "Universe": 1, "name": "Dead Cells", "StateFlags": 4,
                               "installdir": "Dead Cells", "LastUpdated": AGORA - 30 * DIA}}), "w")
    escrever(os.path.join(steam, "config", "libraryfolders.vdf"),
             vdf({"libraryfolders": {"0": {"path": steam, "label": ""},
                                     "1": {"path": biblioteca2, "label": ""},
                                     "2": {"path": biblioteca3, "label": ""}}}), "w")
    # An older manifest: the name only under UserConfig, and a byte-order mark before it all.
    terraria = os.path.join(steam, "steamapps", "common", "Terraria")
    exe(os.path.join(terraria, "Terraria.exe"))
    escrever(os.path.join(steam, "steamapps", "appmanifest_105600.acf"),
             b"\xef\xbb\xbf" + vdf({"AppState": {"appid": 105600, "Universe": 1, "StateFlags": 4,
                                                "installdir": "Terraria",
                                                "UserConfig": {"name": "Terraria", "language": "english"}}}).encode())
    tocados = {
        "431960": {"LastPlayed": AGORA - 1 * DIA, "Playtime": 3300},
        "250820": {"LastPlayed": AGORA - 15 * DIA, "Playtime": 5200},
        "588650": {"LastPlayed": AGORA - 6 * DIA, "Playtime": 780},
        "105600": {"LastPlayed": AGORA - 25 * DIA, "Playtime": 2150},
    }
    cache = [(431960, "Wallpaper Engine", "Tool"), (250820, "SteamVR", "Tool"),
             (588650, "Dead Cells", "game"), (105600, "Terraria", "Game")]
    return tocados, cache


def exemplos_de_conquistas(stats):
    """Portal 2's achievements as real files hold them: the schema's stat typed by number
    (4), a counter stat beside it, and the player's bits in "data". Bits 0 to 2 are set, bit 2
    without a time; bit 5 has a time left over from a reset but its bit is clear; bit 12 is
    set but not declared. That is 3 of 8, never more."""
    bits = {str(b): {"name": f"ACH_{b}", "bit": b, "display": {"name": {"english": f"Conquista {b}"}}}
            for b in range(8)}
    escrever(os.path.join(stats, "UserGameStatsSchema_620.bin"),
             binkv({"620": {"gamename": "Portal 2", "version": 7,
                            "stats": {"1": {"type": 4, "id": 1, "bits": bits},
                                      "2": {"type": 1, "name": "PORTALS_PLACED", "default": 0}}}}) + b"\x08")
    tempos = {"0": AGORA - 45 * DIA, "1": AGORA - 41 * DIA, "5": AGORA - 300 * DIA}
    escrever(os.path.join(stats, "UserGameStats_111111111_620.bin"),
             binkv({"cache": {"crc": 1,
                              "1": {"data": 0b1000000000111, "AchievementTimes": tempos},
                              "2": {"data": 4123}}}) + b"\x08")


SW32 = "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\"


def riot(raiz, programdata):
    """Riot Client: VALORANT's product settings and the client's list of installs."""
    valorant = os.path.join(raiz, "Riot Games", "VALORANT", "live")
    exe(os.path.join(valorant, "VALORANT.exe"))
    metadados = os.path.join(programdata, "Riot Games", "Metadata")
    escrever(os.path.join(metadados, "valorant.live", "valorant.live.product_settings.yaml"),
             f'product_install_full_path: "{valorant}"\nproduct_install_root: "{raiz}"\n'
             'shortcut_name: "VALORANT.lnk"\nshould_repair: false\n', "w")
    cliente = os.path.join(raiz, "Riot Games", "Riot Client")
    exe(os.path.join(cliente, "RiotClientServices.exe"))
    escrever(os.path.join(metadados, "riot_client", "riot_client.product_settings.yaml"),
             f'product_install_full_path: "{cliente}"\n', "w")
    escrever(os.path.join(programdata, "Riot Games", "RiotClientInstalls.json"),
             json.dumps({"associated_client": {valorant + "/": os.path.join(cliente, "RiotClientServices.exe")},
                         "rc_default": os.path.join(cliente, "RiotClientServices.exe")}), "w")


def ea(raiz):
    """EA app: EA SPORTS FC 25 in the registry, titled by its installer manifest."""
    fc = os.path.join(raiz, "EA Games", "EA SPORTS FC 25")
    exe(os.path.join(fc, "FC25.exe"))
    escrever(os.path.join(fc, "__Installer", "installerdata.xml"),
             '<?xml version="1.0" encoding="UTF-8"?>\n<DiPManifest version="4.0">\n  <gameTitles>\n'
             '    <gameTitle locale="en_US">EA SPORTS FC™ 25</gameTitle>\n'
             '    <gameTitle locale="pt_BR">EA SPORTS FC™ 25</gameTitle>\n  </gameTitles>\n</DiPManifest>\n', "w")
    chave = SW32 + "EA Games\\EA SPORTS FC 25"
    return [chave + "\tInstall Dir\tREG_SZ\t" + fc + os.sep, chave + "\tDisplayName\tREG_SZ\tEA SPORTS FC 25"]


def ubisoft(raiz):
    """Ubisoft Connect: Rainbow Six Siege, named by its uninstall entry."""
    r6 = os.path.join(raiz, "Ubisoft", "Ubisoft Game Launcher", "games", "Tom Clancy's Rainbow Six Siege")
    exe(os.path.join(r6, "RainbowSix.exe"))
    return [SW32 + "Ubisoft\\Launcher\\Installs\\635\tInstallDir\tREG_SZ\t" + r6 + "/",
            SW32 + "Microsoft\\Windows\\CurrentVersion\\Uninstall\\Uplay Install 635\tDisplayName\tREG_SZ\t"
            "Tom Clancy's Rainbow Six Siege"]


def rockstar(raiz):
    """Rockstar Games Launcher: GTA V, beside the launcher's own key that is left out."""
    gta = os.path.join(raiz, "Rockstar Games", "Grand Theft Auto V")
    exe(os.path.join(gta, "GTA5.exe"))
    lancador = os.path.join(raiz, "Rockstar Games", "Launcher")
    exe(os.path.join(lancador, "Launcher.exe"))
    return [SW32 + "Rockstar Games\\Grand Theft Auto V\tInstallFolder\tREG_SZ\t" + gta,
            SW32 + "Rockstar Games\\Launcher\tInstallFolder\tREG_SZ\t" + lancador]


def battlenet(raiz, programdata):
    """Battle.net: Overwatch 2 installed, the app's own entry left out (protocol buffers)."""
    def varint(v):
        b = bytearray()
        while True:
            c, v = v & 0x7F, v >> 7
            b.append(c | (0x80 if v else 0))
            if not v:
                return bytes(b)

    def bloco(campo, dados):
        return varint(campo << 3 | 2) + varint(len(dados)) + dados

    def produto(uid, codigo, pasta):
        estado = bloco(1, varint(1 << 3) + varint(1))
        return bloco(1, bloco(1, uid) + bloco(2, codigo) + bloco(3, bloco(1, pasta.encode())) + bloco(4, estado))

    ow = os.path.join(raiz, "Overwatch")
    exe(os.path.join(ow, "_retail_", "Overwatch.exe"))
    app = os.path.join(raiz, "Battle.net")
    exe(os.path.join(app, "Battle.net.exe"))
    escrever(os.path.join(programdata, "Battle.net", "Agent", "product.db"),
             produto(b"prometheus", b"pro", ow) + produto(b"battle.net", b"bna", app))


def amazon(raiz, local):
    """Amazon Games: one installed game in its SQLite database."""
    import sqlite3
    jogo = os.path.join(raiz, "Amazon Games", "Library", "Fallout 76")
    exe(os.path.join(jogo, "Fallout76.exe"))
    banco = os.path.join(local, "Amazon Games", "Data", "Games", "Sql", "GameInstallInfo.sqlite")
    os.makedirs(os.path.dirname(banco), exist_ok=True)
    with sqlite3.connect(banco) as b:
        b.execute("CREATE TABLE DbSet (Id TEXT PRIMARY KEY, InstallDirectory TEXT, Installed INTEGER, "
                  "ProductTitle TEXT, ProductId TEXT)")
        b.execute("INSERT INTO DbSet VALUES ('a1', ?, 1, 'Fallout 76', 'amzn1.adg.product.1')", (jogo,))
    b.close()


def itch(raiz, roaming):
    """itch: one installed cave in butler's database."""
    import sqlite3
    apps = os.path.join(roaming, "itch", "apps")
    exe(os.path.join(apps, "a-short-hike", "AShortHike.exe"))
    banco = os.path.join(roaming, "itch", "db", "butler.db")
    os.makedirs(os.path.dirname(banco), exist_ok=True)
    with sqlite3.connect(banco) as b:
        b.execute("CREATE TABLE games (id INTEGER PRIMARY KEY, title TEXT, classification TEXT)")
        b.execute("CREATE TABLE install_locations (id TEXT PRIMARY KEY, path TEXT)")
        b.execute("CREATE TABLE caves (id TEXT PRIMARY KEY, game_id INTEGER, install_location_id TEXT, "
                  "install_folder_name TEXT, custom_install_folder TEXT)")
        b.execute("INSERT INTO games VALUES (1, 'A Short Hike', 'game')")
        b.execute("INSERT INTO install_locations VALUES ('local', ?)", (apps,))
        b.execute("INSERT INTO caves VALUES ('c1', 1, 'local', 'a-short-hike', NULL)")
    b.close()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    raiz = os.path.abspath(sys.argv[1])
    os.makedirs(raiz, exist_ok=True)

    perfil = os.path.join(raiz, "Users", "jogador")
    local = os.path.join(perfil, "AppData", "Local")
    disco_d = os.path.join(raiz, "D")
    steam = os.path.join(raiz, "Program Files (x86)", "Steam")
    biblioteca2 = os.path.join(disco_d, "SteamLibrary")
    for pasta in (local, os.path.join(raiz, "Temp"), os.path.join(raiz, "Program Files")):
        os.makedirs(pasta, exist_ok=True)

    # Steam: app id, name, install folder, library (None: not installed), minutes per account,
    # days since last played.
    apps = [
        (1145360, "Hades", "Hades", steam, {"111111111": 2950}, 2),
        (620, "Portal 2", "Portal 2", biblioteca2, {"111111111": 1340, "222222222": 95}, 40),
        (367520, "Hollow Knight", "Hollow Knight", biblioteca2, {"111111111": 610}, 9),
        (1245620, None, None, None, {"111111111": 4100}, 120),  # played, uninstalled, name only in the cache
        (413150, "Stardew Valley", "Stardew Valley", steam, {}, None),
        (504230, "Celeste", "Celeste", biblioteca2, {}, None),
        (228980, "Steamworks Common Redistributables", "Steamworks Shared", steam, {}, None),
    ]
    escrever(os.path.join(steam, "steamapps", "libraryfolders.vdf"),
             vdf({"libraryfolders": {"0": {"path": steam, "label": ""},
                                     "1": {"path": biblioteca2, "label": ""}}}), "w")
    os.makedirs(os.path.join(biblioteca2, "steamapps"), exist_ok=True)
    for appid, nome, pasta, biblioteca, minutos, dias in apps:
        if biblioteca is None:
            continue
        jogo = os.path.join(biblioteca, "steamapps", "common", pasta)
        exe(os.path.join(jogo, pasta.replace(" ", "") + ".exe"))
        escrever(os.path.join(biblioteca, "steamapps", f"appmanifest_{appid}.acf"),
                 vdf({"AppState": {"appid": appid, "Universe": 1, "name": nome, "StateFlags": 4,
                                   "installdir": pasta,
                                   "LastUpdated": AGORA - 60 * DIA,
                                   "LastPlayed": (AGORA - dias * DIA) if dias else 0}}), "w")

    tocados, cache_extra = exemplos_de_pc_real(raiz, steam, biblioteca2)
    contas = {"111111111": AGORA - 3600, "222222222": AGORA - 90 * DIA}
    for conta, mudou in contas.items():
        jogados = {}
        for appid, _, _, _, minutos, dias in apps:
            if conta in minutos:
                jogados[str(appid)] = {"LastPlayed": AGORA - (dias or 1) * DIA, "Playtime": minutos[conta]}
        if conta == "111111111":
            jogados.update(tocados)
        arquivo = os.path.join(steam, "userdata", conta, "config", "localconfig.vdf")
        escrever(arquivo, vdf({"UserLocalConfigStore": {"Software": {"Valve": {"Steam": {"apps": jogados}}}}}), "w")
        os.utime(arquivo, (mudou, mudou))

    escrever(os.path.join(steam, "appcache", "appinfo.vdf"),
             appinfo([(1145360, "Hades"), (620, "Portal 2"), (1245620, "ELDEN RING"), (367520, "Hollow Knight")]
                     + cache_extra))

    # Achievements: schemas, and the statistics of the PC's account.
    stats = os.path.join(steam, "appcache", "stats")
    esquemas = {1145360: ("Hades", 10), 367520: ("Hollow Knight", 5), 620: ("Portal 2", 8)}
    for appid, (nome, n) in esquemas.items():
        bits = {str(b): {"name": f"ACH_{b}", "display": {"name": {"english": f"Conquista {b}"}}} for b in range(n)}
        escrever(os.path.join(stats, f"UserGameStatsSchema_{appid}.bin"),
                 binkv({str(appid): {"gamename": nome, "version": 3,
                                     "stats": {"1": {"type": "ACHIEVEMENTS", "id": 1, "bits": bits}}}}) + b"\x08")
    dia_bom = (AGORA // DIA - 10) * DIA + 12 * 3600  # noon UTC: the three stay on one day
    desbloqueios = {
        1145360: [dia_bom, dia_bom + 600, dia_bom + 1800, AGORA - 200 * DIA, AGORA - 3 * DIA, AGORA - 2 * DIA],
        367520: [AGORA - 9 * DIA],
    }
    for appid, tempos in desbloqueios.items():
        vezes = {str(b): t for b, t in enumerate(tempos)}
        escrever(os.path.join(stats, f"UserGameStats_111111111_{appid}.bin"),
                 binkv({"cache": {"crc": 1, "1": {"data": (1 << len(tempos)) - 1, "AchievementTimes": vezes}}}) + b"\x08")
    exemplos_de_conquistas(stats)

    # Epic Games: two manifests, one of them an add-on that is left out.
    programdata = os.path.join(raiz, "ProgramData")
    manifestos = os.path.join(programdata, "Epic", "EpicGamesLauncher", "Data", "Manifests")
    hades2 = os.path.join(raiz, "Epic Games", "Hades II")
    exe(os.path.join(hades2, "Hades2.exe"))
    itens = [
        {"AppName": "Hades2", "MainGameAppName": "Hades2", "DisplayName": "Hades II",
         "InstallLocation": hades2, "LaunchExecutable": "Hades2.exe"},
        {"AppName": "Hades2Soundtrack", "MainGameAppName": "Hades2", "DisplayName": "Hades II Soundtrack",
         "InstallLocation": hades2, "LaunchExecutable": ""},
    ]
    for i, item in enumerate(itens):
        item.update({"FormatVersion": 0, "bIsApplication": True, "bIsIncompleteInstall": False})
        escrever(os.path.join(manifestos, f"{i:032X}.item"), json.dumps(item, indent="\t"), "w")

    # GOG: its key in the stand-in registry.
    witcher = os.path.join(raiz, "GOG Games", "The Witcher 3 Wild Hunt")
    exe(os.path.join(witcher, "bin", "x64", "witcher3.exe"))
    gog = "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\1207664643"
    registro = [
        "HKEY_CURRENT_USER\\Software\\Valve\\Steam\tSteamPath\tREG_SZ\t" + steam,
        gog + "\tgamename\tREG_SZ\tThe Witcher 3: Wild Hunt",
        gog + "\tpath\tREG_SZ\t" + witcher,
        gog + "\texe\tREG_SZ\t" + os.path.join(witcher, "bin", "x64", "witcher3.exe"),
        gog + "\tgameID\tREG_SZ\t1207664643",
    ]
    escrever(os.path.join(raiz, "registro.txt"), "\n".join(registro) + "\n", "w")

    # Xbox: a drive whose .GamingRoot names one folder of games.
    nome = "XboxGames".encode("utf-16-le") + b"\0\0"
    escrever(os.path.join(disco_d, ".GamingRoot"), b"RGBX" + struct.pack("<I", 1) + nome)
    forza = os.path.join(disco_d, "XboxGames", "Forza Horizon 5", "Content")
    exe(os.path.join(forza, "ForzaHorizon5.exe"))
    escrever(os.path.join(forza, "MicrosoftGame.config"),
             '<?xml version="1.0" encoding="utf-8"?>\n<Game configVersion="1">\n'
             '  <Identity Name="Microsoft.624F8B84B80" Publisher="CN=Xbox" Version="3.0.0.0"/>\n'
             '  <ExecutableList>\n    <Executable Name="ForzaHorizon5.exe" Id="Game"/>\n  </ExecutableList>\n'
             '  <ShellVisuals DefaultDisplayName="Forza Horizon 5" PublisherDisplayName="Xbox Game Studios"/>\n'
             '</Game>\n', "w")

    # A game added by hand, with a save folder that tells when it was last played.
    moonlighter = os.path.join(raiz, "Jogos", "Moonlighter 2")
    exe(os.path.join(moonlighter, "Moonlighter2.exe"))
    exe(os.path.join(moonlighter, "UnityCrashHandler64.exe"), 4096)
    escrever(os.path.join(local, "lumora", "jogos-adicionados.txt"), moonlighter + "\n", "w")
    save = os.path.join(perfil, "AppData", "LocalLow", "11BitStudios", "Moonlighter 2 The Endless Vault", "slot1.sav")
    escrever(save, b"save")
    os.utime(save, (AGORA - 4 * DIA, AGORA - 4 * DIA))

    # Stores after the first four, each in its own function.
    riot(raiz, programdata)
    mais_registro = ea(raiz) + ubisoft(raiz) + rockstar(raiz)
    escrever(os.path.join(raiz, "registro.txt"), "\n".join(registro + mais_registro) + "\n", "w")
    battlenet(raiz, programdata)
    amazon(raiz, local)
    roaming = os.path.join(perfil, "AppData", "Roaming")
    itch(raiz, roaming)

    ambiente = {
        "LUMORA_REGISTRO": os.path.join(raiz, "registro.txt"),
        "LUMORA_DISCOS": disco_d,
        "USERPROFILE": perfil,
        "HOME": perfil,
        "LOCALAPPDATA": local,
        "APPDATA": roaming,
        "ProgramData": programdata,
        "ProgramFiles": os.path.join(raiz, "Program Files"),
        "ProgramFiles(x86)": os.path.join(raiz, "Program Files (x86)"),
        "TEMP": os.path.join(raiz, "Temp"),
        "TMP": os.path.join(raiz, "Temp"),
        "TMPDIR": os.path.join(raiz, "Temp"),
    }
    texto = "".join(f"{k}={v}\n" for k, v in ambiente.items())
    escrever(os.path.join(raiz, "ambiente"), texto, "w")
    sys.stdout.write(texto)


if __name__ == "__main__":
    main()
