#!/usr/bin/env python3
"""HTTPS server for the download tests.

Usage: servidor.py CERT KEY PACKAGE
Serves PACKAGE on 127.0.0.1 in the way the first path segment names, writes PACKAGE.gz
(the package gzip-compressed, for the content-encoding case), then prints one line:
"<port> <closed port> <mute port> <proxy port>": a port nobody listens on, for the refused
connection, one that accepts connections but never answers, for a stalled handshake, and
an HTTP proxy that tunnels CONNECT requests to 127.0.0.1.

/ok        the package
/gzip      PACKAGE.gz with "Content-Encoding: gzip"
/404       status 404
/curto     the package less its last byte
/outro     a package of the right length with one byte changed
/longo     the package and 1 MiB more (no Content-Length), then silence
/parado    half of the package, then silence
/lento     the package in small pieces with pauses
/gotejando one byte every 50 ms: never silent, never done
/redirecao a 302 to /ok
/redirecao-http  a 302 to a plain-HTTP server that serves the same
/comporta  half of the package, then the rest once /abrir-comporta has been asked (or after
           60 s): a download that is surely still running while a test looks at it
/contagem  how many requests of the other kinds were seen (not counted itself)
/tuneis    how many tunnels the proxy has opened (not counted either)

The server never outlives its test: it ends when the process that started it (or the one
LUMORA_SERVIDOR_PAI names) is gone, and after LUMORA_SERVIDOR_PRAZO seconds (600, the
test's own time-out, unless set).
"""
import gzip
import http.server
import os
import socket
import ssl
import sys
import threading
import time

pai = int(os.environ.get("LUMORA_SERVIDOR_PAI") or os.getppid())
prazo = time.monotonic() + float(os.environ.get("LUMORA_SERVIDOR_PRAZO") or 600)


def vigiar():
    # A parent that dies leaves this process to another reaper: its pid stops answering, or
    # is no longer our parent. Nothing else would stop the server (ctest would wait for it).
    while time.monotonic() < prazo:
        try:
            os.kill(pai, 0)
            vivo = os.getppid() == pai or "LUMORA_SERVIDOR_PAI" in os.environ
        except ProcessLookupError:
            vivo = False
        except PermissionError:
            vivo = True
        if not vivo or estado(pai) == "Z":
            break
        time.sleep(0.2)
    os._exit(0)


def estado(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return ""


threading.Thread(target=vigiar, daemon=True).start()

cert, chave, caminho = sys.argv[1:4]
with open(caminho, "rb") as f:
    pacote = f.read()
comprimido = gzip.compress(pacote, mtime=0)
with open(caminho + ".gz", "wb") as f:
    f.write(comprimido)

contagem = 0
tuneis = 0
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
        if modo == "abrir-comporta":
            comporta.set()
            self.responder(200, b"aberta")
            return
        if modo in ("contagem", "tuneis"):
            with trava:
                n = contagem if modo == "contagem" else tuneis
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
        elif modo == "gotejando":
            self.cabecalho(200, len(pacote))
            for i in range(min(len(pacote), 1200)):
                self.wfile.write(pacote[i : i + 1])
                self.wfile.flush()
                time.sleep(0.05)
        elif modo == "comporta":
            self.cabecalho(200, len(pacote))
            self.wfile.write(pacote[: len(pacote) // 2])
            self.wfile.flush()
            comporta.wait(60)
            self.wfile.write(pacote[len(pacote) // 2 :])
        elif modo == "lento":
            self.cabecalho(200, len(pacote))
            for i in range(0, len(pacote), 16384):
                self.wfile.write(pacote[i : i + 16384])
                self.wfile.flush()
                time.sleep(0.02)
        else:
            self.responder(400, b"modo desconhecido")


comporta = threading.Event()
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

# An HTTP proxy that knows only CONNECT to this machine. Its reply carries a header, as real
# proxies' do, before the tunnel starts.
proxy = socket.socket()
proxy.bind(("127.0.0.1", 0))
proxy.listen(16)


def encaminhar(de, para):
    try:
        while True:
            dados = de.recv(65536)
            if not dados:
                break
            para.sendall(dados)
    except OSError:
        pass
    for s in (de, para):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def tunel(cliente):
    global tuneis
    try:
        pedido = b""
        while b"\r\n\r\n" not in pedido:
            parte = cliente.recv(4096)
            if not parte:
                return
            pedido += parte
        metodo, alvo = pedido.split(b"\r\n")[0].split(b" ")[:2]
        host, porta = alvo.rsplit(b":", 1)
        if metodo != b"CONNECT" or host != b"127.0.0.1":
            cliente.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
            return
        destino = socket.create_connection(("127.0.0.1", int(porta)))
        with trava:
            tuneis += 1
        cliente.sendall(b"HTTP/1.1 200 Connection established\r\nProxy-Agent: teste\r\n\r\n")
        threading.Thread(target=encaminhar, args=(destino, cliente), daemon=True).start()
        encaminhar(cliente, destino)
    except (OSError, ValueError):
        pass


def atender():
    while True:
        threading.Thread(target=tunel, args=(proxy.accept()[0],), daemon=True).start()


threading.Thread(target=atender, daemon=True).start()

livre = socket.socket()
livre.bind(("127.0.0.1", 0))
fechada = livre.getsockname()[1]
livre.close()

print(servidor.server_address[1], fechada, mudo.getsockname()[1], proxy.getsockname()[1], flush=True)
servidor.serve_forever()
