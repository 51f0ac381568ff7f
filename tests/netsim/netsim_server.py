#!/usr/bin/env python3
"""Offline test network: a local HTTPS server that answers with hand-written replies.

It makes a throw-away certificate authority at start (openssl command line) and, for every host
name a client asks for (TLS SNI), a server certificate for that name signed by it. The program
under test keeps its real URLs and TLS checking; it is pointed here with libcurl's CONNECT_TO and
told to trust the test authority (see tests/netsim/README.md).

Usage: netsim_server.py --fixtures DIR [--fixtures DIR ...] --workdir DIR [--log FILE] [--port N]
Prints "READY <port> <ca-file>" on standard output once it listens; stops when standard input
closes (so it never outlives the test that started it) or on SIGTERM.
"""

import argparse
import glob
import http.server
import json
import os
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time

MAX_REQUEST_BODY = 16 * 1024 * 1024


def _openssl(args, cwd):
    subprocess.run(["openssl"] + args, cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


class Authority:
    """Test certificate authority plus one leaf certificate per host name, made on demand."""

    def __init__(self, workdir):
        self.dir = workdir
        os.makedirs(workdir, exist_ok=True)
        self.ca_file = os.path.join(workdir, "netsim-ca.pem")
        self.ca_key = os.path.join(workdir, "netsim-ca.key")
        self.leaf_key = os.path.join(workdir, "netsim-leaf.key")
        self.csr = os.path.join(workdir, "netsim-leaf.csr")
        _openssl(["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                  "-nodes", "-keyout", self.ca_key, "-out", self.ca_file, "-days", "2",
                  "-subj", "/CN=Ambervane offline test authority",
                  "-addext", "basicConstraints=critical,CA:TRUE",
                  "-addext", "keyUsage=critical,keyCertSign,cRLSign"], workdir)
        _openssl(["req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                  "-nodes", "-keyout", self.leaf_key, "-out", self.csr,
                  "-subj", "/CN=netsim"], workdir)
        self.lock = threading.Lock()
        self.contexts = {}
        self.serial = 1000

    def context_for(self, host):
        host = (host or "localhost").lower()
        with self.lock:
            ctx = self.contexts.get(host)
            if ctx is not None:
                return ctx
            self.serial += 1
            safe = "".join(c if c.isalnum() or c in ".-" else "_" for c in host)
            cert = os.path.join(self.dir, "leaf-%s.pem" % safe)
            ext = os.path.join(self.dir, "leaf-%s.ext" % safe)
            with open(ext, "w") as f:
                f.write("basicConstraints=CA:FALSE\n"
                        "keyUsage=critical,digitalSignature\n"
                        "extendedKeyUsage=serverAuth\n"
                        "subjectAltName=DNS:%s\n" % host)
            _openssl(["x509", "-req", "-in", self.csr, "-CA", self.ca_file, "-CAkey", self.ca_key,
                      "-set_serial", str(self.serial), "-days", "2", "-sha256",
                      "-extfile", ext, "-out", cert], self.dir)
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(cert, self.leaf_key)
            self.contexts[host] = ctx
            return ctx


def load_routes(folders):
    """Every *.json file of every folder, in name order; each holds {"routes": [...]}."""
    routes = []
    for folder in folders:
        for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
            for r in doc.get("routes", []):
                r = dict(r)
                r["_file"] = os.path.basename(path)
                if "body_file" in r:
                    with open(os.path.join(folder, r["body_file"]), "rb") as bf:
                        r["_raw"] = bf.read()
                routes.append(r)
    return routes


def route_matches(r, host, method, path, rpc_method, text):
    want = r.get("host")
    if want not in (None, "*", host, host.rsplit(":", 1)[0] if ":" in host else host):
        return False
    if r.get("method", "GET") != method:
        return False
    if "path" in r and r["path"] != path:
        return False
    if "path_prefix" in r and not path.startswith(r["path_prefix"]):
        return False
    if r.get("rpc") != rpc_method:
        return False
    if "match" in r and r["match"] not in text:
        return False
    return True


def route_body(r):
    """Reply bytes of a route: "_raw" (body_file), "body_text", "body_repeat" or "body" (JSON)."""
    if "_raw" in r:
        return r["_raw"]
    if "body_text" in r:
        return r["body_text"].encode("utf-8")
    if "body_repeat" in r:
        rep = r["body_repeat"]
        return (rep.get("text", "a") * int(rep.get("count", 0))).encode("utf-8")
    if "body" in r:
        return json.dumps(r["body"], ensure_ascii=False, separators=(",", ":")).encode("utf-8")
    return b""


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "netsim/1"

    def log_message(self, fmt, *args):  # quiet; the request log file says what was asked
        pass

    def _do(self):
        host = (self.headers.get("Host") or "").lower()
        length = int(self.headers.get("Content-Length") or 0)
        if length > MAX_REQUEST_BODY:
            self.send_error(413)
            return
        raw = self.rfile.read(length) if length else b""
        text = raw.decode("utf-8", "replace")
        self.server.log_request_line(host, self.command, self.path, text, dict(self.headers))

        parsed = None
        if raw:
            try:
                parsed = json.loads(text)
            except ValueError:
                parsed = None

        routes = self.server.routes
        find = lambda rpc, t: next((r for r in routes
                                    if route_matches(r, host, self.command, self.path, rpc, t)), None)

        if isinstance(parsed, list):
            # JSON-RPC batch: a route with "rpc": "[batch]" answers the whole batch; otherwise each
            # call is answered by its own method's route ("result"/"error" wrapped with its id,
            # or a whole "body" object used as is).
            whole = find("[batch]", text)
            if whole is not None:
                return self._reply(whole)
            answers = []
            for call in parsed:
                m = call.get("method") if isinstance(call, dict) else None
                cid = call.get("id") if isinstance(call, dict) else None
                r = find(m, json.dumps(call, separators=(",", ":"), sort_keys=True)) if m else None
                if r is None:
                    answers.append({"jsonrpc": "2.0", "id": cid,
                                    "error": {"code": -32601, "message": "netsim: no fixture for %s" % m}})
                elif "result" in r or "error" in r:
                    a = {"jsonrpc": "2.0", "id": cid}
                    if "error" in r:
                        a["error"] = r["error"]
                    else:
                        a["result"] = r["result"]
                    answers.append(a)
                else:
                    answers.append(r.get("body"))
            return self._send(200, json.dumps(answers, separators=(",", ":")).encode("utf-8"), {})

        rpc = parsed.get("method") if isinstance(parsed, dict) and isinstance(parsed.get("method"), str) else None
        r = find(rpc, text) if rpc is not None else None
        if r is None:
            r = find(None, text)  # plain REST routes, or a JSON-RPC path answered regardless of method
        if r is None:
            msg = {"_netsim": "no fixture", "host": host, "method": self.command, "path": self.path, "rpc": rpc}
            sys.stderr.write("netsim: no fixture for %s %s%s rpc=%s\n" % (self.command, host, self.path, rpc))
            return self._send(404, json.dumps(msg).encode("utf-8"), {})
        if ("result" in r or "error" in r) and "body" not in r:
            a = {"jsonrpc": "2.0", "id": parsed.get("id") if isinstance(parsed, dict) else None}
            if "error" in r:
                a["error"] = r["error"]
            else:
                a["result"] = r["result"]
            r = dict(r, body=a)
        return self._reply(r)

    def _reply(self, r):
        if r.get("delay_ms"):
            time.sleep(r["delay_ms"] / 1000.0)
        if r.get("drip_ms"):
            return self._drip(r)
        if r.get("drop"):
            # Close without any reply: the client sees the connection end.
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        self._send(int(r.get("status", 200)), route_body(r), r.get("headers", {}))

    def _drip(self, r):
        """A server that never finishes: one byte every drip_ms, for ever, in the headers
        ("drip": "headers") or in a body that claims to be far longer ("drip": "body", default)."""
        pause = r["drip_ms"] / 1000.0
        in_headers = r.get("drip") == "headers"
        self.close_connection = True
        try:
            self.send_response(int(r.get("status", 200)))
            self.send_header("Content-Type", "application/json")
            if in_headers:
                self.flush_headers()
                self.wfile.write(b"X-Slow: ")
            else:
                self.send_header("Content-Length", "1000000000")
                self.end_headers()
            self.wfile.flush()
            while True:
                time.sleep(pause)
                self.wfile.write(b"a" if in_headers else b" ")
                self.wfile.flush()
        except (OSError, ValueError):
            pass  # the client gave up

    def _send(self, status, body, headers):
        self.send_response(status)
        if not any(k.lower() == "content-type" for k in headers):
            self.send_header("Content-Type", "application/json")
        for k, v in headers.items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass
        self.close_connection = True

    do_GET = _do
    do_POST = _do
    do_PUT = _do
    do_DELETE = _do


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, routes, authority, log_path):
        self.routes = routes
        self.authority = authority
        self.log_path = log_path
        self.log_lock = threading.Lock()
        super().__init__(("127.0.0.1", port), Handler)
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(self._default_cert(), authority.leaf_key)

        def on_sni(sock, name, _ctx):
            try:
                sock.context = authority.context_for(name)
            except Exception as e:  # noqa: BLE001 - report and let the handshake fail
                sys.stderr.write("netsim: certificate for %r failed: %s\n" % (name, e))
                return ssl.ALERT_DESCRIPTION_INTERNAL_ERROR
            return None

        ctx.sni_callback = on_sni
        # The handshake runs in the request's own thread, so a stalled client cannot block accept().
        self.socket = ctx.wrap_socket(self.socket, server_side=True, do_handshake_on_connect=False)

    def _default_cert(self):
        self.authority.context_for("localhost")
        return os.path.join(self.authority.dir, "leaf-localhost.pem")

    def handle_error(self, request, client_address):  # client hang-ups are expected in tests
        pass

    def log_request_line(self, host, method, path, body, headers):
        if not self.log_path:
            return
        line = json.dumps({"host": host, "method": method, "path": path, "body": body,
                           "user_agent": headers.get("User-Agent", ""),
                           "accept": headers.get("Accept", ""),
                           "content_type": headers.get("Content-Type", "")}, ensure_ascii=False)
        with self.log_lock:
            with open(self.log_path, "a", encoding="utf-8") as f:
                f.write(line + "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--fixtures", action="append", default=[])
    ap.add_argument("--workdir", required=True)
    ap.add_argument("--log", default="")
    ap.add_argument("--port", type=int, default=0)
    args = ap.parse_args()

    authority = Authority(args.workdir)
    server = Server(args.port, load_routes(args.fixtures), authority, args.log)
    port = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdout.write("READY %d %s\n" % (port, authority.ca_file))
    sys.stdout.flush()

    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    try:
        sys.stdin.read()  # returns when the parent closes the pipe or exits
    except KeyboardInterrupt:
        pass
    os._exit(0)


if __name__ == "__main__":
    main()
