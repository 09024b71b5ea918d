#!/usr/bin/env python3
"""Writes N Epic Games manifests with their game folders below DIR/ProgramData and DIR/Epic."""
import json
import os
import sys

raiz, n = sys.argv[1], int(sys.argv[2])
manifestos = os.path.join(raiz, "ProgramData", "Epic", "EpicGamesLauncher", "Data", "Manifests")
os.makedirs(manifestos, exist_ok=True)
for i in range(n):
    pasta = os.path.join(raiz, "Epic", f"Jogo {i:03d}")
    os.makedirs(pasta, exist_ok=True)
    with open(os.path.join(pasta, "Jogo.exe"), "wb") as f:
        f.write(b"MZ")
    item = {"FormatVersion": 0, "bIsApplication": True, "bIsIncompleteInstall": False,
            "AppName": f"jogo{i}", "MainGameAppName": f"jogo{i}", "DisplayName": f"Jogo {i:03d}",
            "InstallLocation": pasta, "LaunchExecutable": "Jogo.exe"}
    with open(os.path.join(manifestos, f"{i:032X}.item"), "w") as f:
        json.dump(item, f)
