#!/usr/bin/env python3
"""Writes the seed inputs of the store readers' fuzz targets: fuzz/sementes/lojas.py"""
import os
import struct

aqui = os.path.dirname(os.path.abspath(__file__))


def escrever(alvo, nome, dados):
    pasta = os.path.join(aqui, "fuzz_" + alvo)
    os.makedirs(pasta, exist_ok=True)
    with open(os.path.join(pasta, nome), "wb") as f:
        f.write(dados if isinstance(dados, bytes) else dados.encode("utf-8"))


def utf16(texto):
    return b"\xff\xfe" + texto.encode("utf-16-le")


# GOG: a .reg export as reg writes it, and its variants.
chave = r"HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\GOG.com\Games"
reg = ("Windows Registry Editor Version 5.00\r\n\r\n[" + chave + "]\r\n\r\n"
       "[" + chave + "\\1207658924]\r\n"
       '"gameID"="1207658924"\r\n"gameName"="O \\"Jogo\\""\r\n'
       '"path"="C:\\\\GOG Games\\\\Jogo"\r\n"exe"="C:\\\\GOG Games\\\\Jogo\\\\jogo.exe"\r\n'
       '"dependsOn"=""\r\n"buildId"=dword:0000002a\r\n@="padrao"\r\n'
       '"launchParam"=hex(2):43,00,3a,00,00,00\r\n\r\n'
       "[" + chave + "\\1207658925]\r\n"
       '"GAMENAME"="DLC"\r\n"PATH"="C:\\\\GOG Games\\\\Jogo"\r\n"DEPENDSON"=" 1207658924 "\r\n\r\n'
       "[" + chave + "\\1207658924\\Extra]\r\n\"path\"=\"D:\\\\x\"\r\n")
escrever("gog_reg", "export-utf16", utf16(reg))
escrever("gog_reg", "export-lf", reg.replace("\r\n", "\n"))
escrever("gog_reg", "export-utf8-mark", b"\xef\xbb\xbf" + reg.encode("utf-8"))

# Xbox .GamingRoot: signature, count, UTF-16 LE names ended by a zero unit.
def raiz(conta, nomes, fim=b"\0\0"):
    corpo = b"\0\0".join(n.encode("utf-16-le") for n in nomes)
    return b"RGBX" + struct.pack("<I", conta) + corpo + fim

escrever("gamingroot", "dois", raiz(2, ["XboxGames", "Jogos\\Xbox"]))
escrever("gamingroot", "conta-zero", raiz(0, ["A", "", "B"]))
escrever("gamingroot", "sem-fim", raiz(1, ["X"], b""))
escrever("gamingroot", "assinatura", b"RGBY" + raiz(1, ["X"])[4:])

# Xbox MicrosoftGame.config.
config = ('<?xml version="1.0" encoding="utf-8"?>\r\n<Game configVersion="1">\r\n'
          '  <Identity Name="Empresa.Jogo" Publisher="CN=X" Version="1.0.0.0"/>\r\n'
          '  <ExecutableList>\r\n    <Executable Name="Bin/Jogo.exe" Id="Game" '
          'OverrideDisplayName="x"/>\r\n  </ExecutableList>\r\n'
          '  <ShellVisuals DefaultDisplayName="Tom &amp; Jerry &amp;lt;3" '
          'PublisherDisplayName="Empresa"/>\r\n</Game>\r\n')
escrever("xbox_config", "config", config)
escrever("xbox_config", "config-utf16", utf16(config.replace("Tom &amp;", "ms-resource:T")))
escrever("xbox_config", "sem-atributos", '<Game><ExecutableList Name="x"><Executable Id="a">'
         'Name="b"</Executable></ExecutableList></Game>')

# Epic Games manifests.
item = ('{\r\n\t"FormatVersion": 0,\r\n\t"bIsIncompleteInstall": false,\r\n'
        '\t"LaunchExecutable": "Binaries/Win64/Jogo.exe",\r\n\t"DisplayName": "Jogo",\r\n'
        '\t"InstallLocation": "D:\\\\Epic\\\\Jogo",\r\n\t"AppName": "abc",\r\n'
        '\t"MainGameAppName": "abc",\r\n\t"bIsApplication": true\r\n}')
escrever("epic_item", "item", item)
escrever("epic_item", "item-utf16", utf16(item))
escrever("epic_item", "item-mark", b"\xef\xbb\xbf" + item.encode("utf-8"))
escrever("epic_item", "addon", item.replace('"MainGameAppName": "abc"', '"MainGameAppName": "x"'))
escrever("epic_item", "quebrado", item[:40])


# Riot Client settings, RiotClientInstalls.json, an EA installer manifest and the export the
# registry stores share.
escrever("riot_yaml", "settings.yaml",
         'product_install_full_path: "C:/Riot Games/VALORANT/live"\r\n'
         "product_install_root: 'C:/Riot Games'\r\nshortcut_name: VALORANT.lnk # atalho\r\n"
         'locale_data:\r\n  available_locales:\r\n  - pt_BR\r\nx: "\\u00e9\\"\\\\"\r\n')
escrever("riot_yaml", "installs.json",
         '{"associated_client": {"C:/Riot Games/League of Legends/": "C:/RC.exe"}, "rc_default": "C:/RC.exe"}')
escrever("ea_installerdata", "novo.xml",
         '<?xml version="1.0" encoding="UTF-8"?><DiPManifest version="4.0"><gameTitles>'
         '<gameTitle locale="en_US">Battlefield 1</gameTitle><gameTitle locale="pt_BR">Battlefield 1</gameTitle>'
         "</gameTitles></DiPManifest>")
escrever("ea_installerdata", "antigo.xml",
         '<game><metadata><localeInfo locale="en_US"><title>The Sims 3</title></localeInfo></metadata></game>')
sw = r"HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node"
escrever("registro_lojas", "export.reg", utf16(
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[" + sw + "\\Rockstar Games\\Grand Theft Auto V]\r\n"
    '"InstallFolder"="C:\\\\Program Files\\\\Rockstar Games\\\\Grand Theft Auto V"\r\n\r\n'
    "[" + sw + "\\EA Games\\Battlefield 1]\r\n"
    '"Install Dir"="C:\\\\Program Files\\\\EA Games\\\\Battlefield 1\\\\"\r\n"DisplayName"="Battlefield 1"\r\n\r\n'
    "[" + sw + "\\Ubisoft\\Launcher\\Installs\\635]\r\n"
    '"InstallDir"="C:/Ubisoft/games/Rainbow Six Siege/"\r\n"x"=dword:00000001\r\n'))


# Battle.net: a product.db with an installed game, one being installed and unknown fields.
def varint(v):
    b = bytearray()
    while True:
        c = v & 0x7F
        v >>= 7
        b.append(c | (0x80 if v else 0))
        if not v:
            return bytes(b)


def bloco(campo, dados):
    return varint(campo << 3 | 2) + varint(len(dados)) + dados


def produto(uid, codigo, pasta, instalado):
    estado = bloco(1, varint(1 << 3) + varint(int(instalado)) + varint(2 << 3) + varint(1))
    return bloco(1, bloco(1, uid) + bloco(2, codigo) + bloco(3, bloco(1, pasta) + bloco(2, b"US"))
                 + bloco(4, estado) + varint(7 << 3) + varint(0))


escrever("battlenet_db", "product.db",
         produto(b"prometheus", b"pro", b"C:\\Program Files (x86)\\Overwatch", True)
         + produto(b"fenris", b"fen", b"D:\\Diablo IV", False) + bloco(2, b"handshake"))
