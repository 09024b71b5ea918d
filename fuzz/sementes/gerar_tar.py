#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_tar: small tar archives made here with Python's tarfile.
The first byte of each seed picks the fuzz target's chunk size; the rest is the archive."""
import io
import os
import tarfile

pasta = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz_tar")


def arquivo(tar, nome, dados=b"", modo=0o644, **extra):
    info = tarfile.TarInfo(nome)
    info.size = len(dados)
    info.mode = modo
    info.mtime = 1700000000
    for k, v in extra.items():
        setattr(info, k, v)
    tar.addfile(info, io.BytesIO(dados) if dados else None)


def especial(tar, nome, tipo, alvo=""):
    info = tarfile.TarInfo(nome)
    info.type = tipo
    info.linkname = alvo
    info.mtime = 1700000000
    tar.addfile(info)


def gravar(nome, passo, formato, montar):
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode="w", format=formato) as tar:
        montar(tar)
    with open(os.path.join(pasta, nome), "wb") as f:
        f.write(bytes([passo]) + buf.getvalue())


def cliente(tar):
    especial(tar, "lumora/", tarfile.DIRTYPE)
    arquivo(tar, "lumora/lumora.exe", b"MZ" + bytes(300), 0o755)
    arquivo(tar, "lumora/leia-me.txt", "versão 1\n".encode())
    arquivo(tar, "lumora/vazio.dat")


def nomes_longos(tar):
    arquivo(tar, "a/" + "n" * 120 + "/arquivo.txt", b"longo")
    arquivo(tar, "ç/ã/" + "x" * 90 + ".txt", b"utf-8")


def perigosos(tar):
    arquivo(tar, "../fora.txt", b"nao")
    arquivo(tar, "/absoluto.txt", b"nao")
    especial(tar, "link", tarfile.SYMTYPE, "/etc/passwd")
    especial(tar, "duro", tarfile.LNKTYPE, "lumora.exe")
    arquivo(tar, "ok.txt", b"sim")


os.makedirs(pasta, exist_ok=True)
gravar("cliente_ustar", 0, tarfile.USTAR_FORMAT, cliente)
gravar("cliente_em_pedacos", 3, tarfile.USTAR_FORMAT, cliente)
gravar("nomes_longos_gnu", 0, tarfile.GNU_FORMAT, nomes_longos)
gravar("nomes_longos_pax", 1, tarfile.PAX_FORMAT, nomes_longos)
gravar("perigosos", 0, tarfile.GNU_FORMAT, perigosos)
