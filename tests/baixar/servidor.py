#!/usr/bin/env python3
"""HTTPS server for the download tests.

Usage: servidor.py CERT KEY PACKAGE
Serves PACKAGE on 127.0.0.1 in the way the first path segment names, writes PACKAGE.gz
(the package gzip-compressed, for the content-encoding case), then prints one line:
"<port> <closed port> <mute port>": a port nobody listens on, for the refused
connection, and one that accepts connections but never answers, for a stalled handshake.

/ok        the package
/gzip      PACKAGE.gz with "Content-Encoding: gzip"
/404       status 404
/curto     the package less its last byte
/outro     a package of the right length with one byte changed
/longo     the package and 1 MiB more (no Content-Length), then silence
/parado    half of the package, then silence
/lento     the package in small pieces with pauses
/redirecao a 302 to /ok
/redirecao-http  a 302 to a plain-HTTP server that serves the same
/contagem  how many requests of the other kinds were seen (not counted itself)
"""
import gzip
import http.server
import socket
import ssl
import sys
import threading
import time

cert, chave, caminho = sys.argv[1:4]
with open(caminho, "rb") as f:
    pacote = f.read()
comprimido = gzip.compress(pacote, mtime=0)
with open(caminho + ".gz", "wb") as f:
    f.write(comprimido)

contagem = 0
trava = threading.Lock()


class Tratador(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def cabecalho(self, codigo, tamanho=None, extras=()):
        self.send_response(codigo)
        self.send_header("Content-Type", "application/octet-stream")
        if tamanho is not None:
            self.send_header("Content-Length", str(tamanho))
        else:
            self.send_header("Connection", "close")
        for nome, valor in extras:
            self.send_header(nome, valor)
        self.end_headers()

    def responder(self, codigo, corpo, extras=()):
        self.cabecalho(codigo, len(corpo), extras)
        self.wfile.write(corpo)

    def do_GET(self):
        global contagem
        modo = self.path.strip("/").split("/")[0]
        if modo == "contagem":
            with trava:
                n = contagem
            self.responder(200, str(n).encode())
            return
        with trava:
            contagem += 1
        try:
            self.servir(modo)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass

    def servir(self, modo):
        if modo == "ok":
            self.responder(200, pacote)
        elif modo == "gzip":
            self.responder(200, comprimido, [("Content-Encoding", "gzip")])
        elif modo == "404":
            self.responder(404, b"nada aqui")
        elif modo == "curto":
            self.responder(200, pacote[:-1])
        elif modo == "outro":
            self.responder(200, pacote[:-1] + bytes([pacote[-1] ^ 0xFF]))
        elif modo in ("redirecao", "redirecao-http"):
            destino = "/ok"
            if modo == "redirecao-http":
                destino = "http://127.0.0.1:%d/ok" % simples.server_address[1]
            self.send_response(302)
            self.send_header("Location", destino)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif modo == "longo":
            self.close_connection = True
            self.cabecalho(200)
            # Then silence, never an end: a client that reads on waits into its time-out
            # instead of refusing the extra bytes as soon as they arrive.
            self.wfile.write(pacote + b"\0" * (1 << 20))
            self.wfile.flush()
            time.sleep(60)
        elif modo == "parado":
            self.cabecalho(200, len(pacote))
            self.wfile.write(pacote[: len(pacote) // 2])
            self.wfile.flush()
            time.sleep(60)
        elif modo == "lento":
            self.cabecalho(200, len(pacote))
            for i in range(0, len(pacote), 16384):
                self.wfile.write(pacote[i : i + 16384])
                self.wfile.flush()
                time.sleep(0.02)
        else:
            self.responder(400, b"modo desconhecido")


contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
contexto.load_cert_chain(cert, chave)
class Servidor(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # refused handshakes and dropped clients are part of the cases


servidor = Servidor(("127.0.0.1", 0), Tratador)
# The handshake runs in the request's thread, so one stalled client blocks nobody else.
servidor.socket = contexto.wrap_socket(
    servidor.socket, server_side=True, do_handshake_on_connect=False
)

# The same cases over plain HTTP, only as the target of /redirecao-http.
simples = Servidor(("127.0.0.1", 0), Tratador)
threading.Thread(target=simples.serve_forever, daemon=True).start()

# A port that takes connections and then says nothing, not even the TLS handshake.
mudo = socket.socket()
mudo.bind(("127.0.0.1", 0))
mudo.listen(16)


def calar():
    presos = []
    while True:
        presos.append(mudo.accept()[0])


threading.Thread(target=calar, daemon=True).start()

livre = socket.socket()
livre.bind(("127.0.0.1", 0))
fechada = livre.getsockname()[1]
livre.close()

print(servidor.server_address[1], fechada, mudo.getsockname()[1], flush=True)
servidor.serve_forever()
