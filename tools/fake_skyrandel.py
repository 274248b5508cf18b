#!/usr/bin/env python3
"""A stand-in for the Skyrandel web service, on loopback, for tests and the demo.

    fake_skyrandel.py serve [--port N] [--port-file F] [--tls CERT KEY]
                            [--config F] [--log F] [--data DIR]
    fake_skyrandel.py make-certs DIR

"serve" answers every call of the viewer's client:

    POST /skviewerservice/login/                 (username, password, v)
    GET  /skviewerservice/listing/               (tokenid, v)
    GET  /skviewerservice/ForecastDownloadUrl/   (tokenid, countrycode, forecastid, v)
    GET  /files/<name>                           the package download
    GET  /skviewerservice/BaseDataInfo           (countrycode, v)
    GET  /basedata/<code>.zip                    the base-data download
    GET  /viewer/getversion                      program version

The configuration file (JSON, read again for every request, so a test can
change it between calls) holds the users, the listing, the files and, per
endpoint, overrides:

    {"endpoints": {"login": {"status": "UserError", "http_status": 500,
                             "delay": 1.5, "drop": true, "drop_after_headers": true,
                             "chunked": true, "body": "<raw reply>",
                             "omit": ["token"], "url": "ftp://x/y",
                             "hold_until": "/path/of/a/file"}}}

"hold_until" keeps the reply back until that file exists, so a test decides
when a request ends instead of guessing a time.

Endpoint names: login, listing, downloadurl, download, basedatainfo,
basedata, getversion.  Every request is appended to the log file as one JSON
line (method, path, query, form, headers, endpoint) before it is answered, so
tests can check parameters and call order.

"make-certs DIR" makes a throw-away certificate authority (ca.pem) and a
server certificate for localhost and 127.0.0.1 signed by it (server.pem,
server.key) with the openssl command.

Only the Python standard library (and the openssl command for make-certs).
"""

import argparse
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from xml.sax.saxutils import escape, quoteattr

DEFAULTS = {
    "users": [{"username": "demo@example.com", "password": "demo", "name": "Demo User",
               "token": "tok-demo-1", "level": "2"}],
    "listing": [{"name": "New Zealand", "code": "NZ",
                 "forecasts": [{"id": "E3.201310", "pubdate": "2013-10-25"},
                               {"id": "E2.201311", "pubdate": "2013-11-12"},
                               {"id": "E1.201311", "pubdate": "20131102"}]}],
    "files": {"NZ/E2.201311": "forecasts/NZ_E2.201311.skpkg",
              "NZ/E1.201311": "forecasts/NZ_E1.201311.skpkg",
              "NZ/E3.201310": "forecasts/NZ_E3.201310.skpkg"},
    "basedata": {"NZ": {"version": 3, "file": "base/NZ.zip"}},
    "version": "1.0.0.0",
    "endpoints": {},
}


class State:
    def __init__(self, config_path, log_path, data_dir):
        self.config_path = config_path
        self.log_path = log_path
        self.data_dir = data_dir
        self.lock = threading.Lock()

    def config(self):
        cfg = json.loads(json.dumps(DEFAULTS))
        if self.config_path and os.path.exists(self.config_path):
            with open(self.config_path, encoding="utf-8") as f:
                text = f.read()
            if text.strip():
                cfg.update(json.loads(text))
        return cfg

    def record(self, entry):
        if not self.log_path:
            return
        with self.lock, open(self.log_path, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")
            f.flush()


def xml_doc(root, status, children=(), inner=""):
    attrs = "" if status is None else " status=%s" % quoteattr(status)
    body = "".join("<%s>%s</%s>" % (k, escape(str(v)), k) for k, v in children)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<%s%s>%s%s</%s>\n'
            % (root, attrs, body, inner, root)).encode("utf-8")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "FakeSkyrandel/1.0"

    def log_message(self, fmt, *args):  # quiet
        pass

    # -- plumbing ----------------------------------------------------------

    def do_GET(self):
        self.handle_request("GET", b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.handle_request("POST", self.rfile.read(length) if length else b"")

    def handle_request(self, method, body):
        state = self.server.state
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        form = {}
        if body and self.headers.get("Content-Type", "").startswith(
                "application/x-www-form-urlencoded"):
            form = dict(urllib.parse.parse_qsl(body.decode("utf-8"), keep_blank_values=True))
        endpoint = self.endpoint_of(method, url.path)
        state.record({"method": method, "path": url.path, "rawquery": url.query,
                      "query": query, "form": form, "body": body.decode("latin-1"),
                      "endpoint": endpoint,
                      "headers": {k: v for k, v in self.headers.items()},
                      "time": time.time()})
        cfg = state.config()
        opts = cfg.get("endpoints", {}).get(endpoint or "", {})
        if opts.get("delay"):
            time.sleep(float(opts["delay"]))
        if opts.get("hold_until"):
            while not os.path.exists(opts["hold_until"]):
                time.sleep(0.01)
        if opts.get("drop"):
            self.drop()
            return
        try:
            status, ctype, payload = self.answer(endpoint, method, url.path, query, form,
                                                 cfg, opts)
        except FileNotFoundError:
            status, ctype, payload = 404, "text/plain", b"not found"
        if "body" in opts:
            payload = opts["body"].encode("utf-8")
        status = int(opts.get("http_status", status))
        self.send(status, ctype, payload, opts)

    def drop(self):
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.close_connection = True

    def send(self, status, ctype, payload, opts):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Connection", "close")
        chunked = bool(opts.get("chunked"))
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.close_connection = True
        if opts.get("drop_after_headers"):
            # Promise a body, send part of it, then go away.
            self.wfile.write(payload[: len(payload) // 3])
            self.wfile.flush()
            self.drop()
            return
        if opts.get("stall_after_headers"):
            self.wfile.flush()
            time.sleep(float(opts["stall_after_headers"]))
            self.drop()
            return
        if chunked:
            step = max(1, int(opts.get("chunk_size", 1024)))
            for i in range(0, len(payload), step):
                part = payload[i:i + step]
                self.wfile.write(b"%X\r\n" % len(part) + part + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.wfile.write(payload)
        self.wfile.flush()

    @staticmethod
    def endpoint_of(method, path):
        if path == "/skviewerservice/login/":
            return "login"
        if path == "/skviewerservice/listing/":
            return "listing"
        if path == "/skviewerservice/ForecastDownloadUrl/":
            return "downloadurl"
        if path == "/skviewerservice/BaseDataInfo":
            return "basedatainfo"
        if path.startswith("/files/"):
            return "download"
        if path.startswith("/basedata/"):
            return "basedata"
        if path == "/viewer/getversion":
            return "getversion"
        return None

    def base_url(self):
        scheme = "https" if isinstance(self.connection, ssl.SSLSocket) else "http"
        host = self.headers.get("Host") or "127.0.0.1:%d" % self.server.server_port
        return "%s://%s" % (scheme, host)

    def user_by_token(self, cfg, token):
        return next((u for u in cfg["users"] if u.get("token") == token), None)

    # -- the service ---------------------------------------------------------

    def answer(self, endpoint, method, path, query, form, cfg, opts):
        xml = "text/xml; charset=utf-8"
        forced = opts.get("status")
        omit = set(opts.get("omit", []))

        if endpoint == "login" and method == "POST":
            user = next((u for u in cfg["users"] if u["username"] == form.get("username")
                         and u["password"] == form.get("password")), None)
            status = forced or ("OK" if user else "UserError")
            children = []
            if status == "OK" and user:
                children = [(k, v) for k, v in (("name", user["name"]),
                                                ("email", user["username"]),
                                                ("token", user["token"]),
                                                ("level", user["level"])) if k not in omit]
            return 200, xml, xml_doc("info", status, children)

        if endpoint == "listing" and method == "GET":
            user = self.user_by_token(cfg, query.get("tokenid"))
            status = forced or ("OK" if user else "TokenError")
            inner = ""
            if status not in ("TokenError", "UserError", "AccessError"):
                for c in cfg["listing"]:
                    fs = "".join("<forecast id=%s pubdate=%s/>" % (quoteattr(f["id"]),
                                                                  quoteattr(f["pubdate"]))
                                 for f in c["forecasts"])
                    inner += "<country name=%s code=%s>%s</country>" % (
                        quoteattr(c["name"]), quoteattr(c["code"]), fs)
            return 200, xml, xml_doc("listing", status, inner=inner)

        if endpoint == "downloadurl" and method == "GET":
            user = self.user_by_token(cfg, query.get("tokenid"))
            key = "%s/%s" % (query.get("countrycode"), query.get("forecastid"))
            if forced:
                status = forced
            elif not user:
                status = "TokenError"
            elif key not in cfg["files"]:
                status = "ForecastNotFound"
            else:
                status = "OK"
            children = []
            if status == "OK" and "url" not in omit:
                url = opts.get("url") or "%s/files/%s" % (
                    self.base_url(), urllib.parse.quote(key.replace("/", "_") + ".skpkg"))
                children = [("url", url)]
            return 200, xml, xml_doc("downloadinfo", status, children)

        if endpoint == "download" and method == "GET":
            name = urllib.parse.unquote(path[len("/files/"):])
            key = name[: -len(".skpkg")].replace("_", "/", 1) if name.endswith(".skpkg") else ""
            rel = cfg["files"].get(key)
            if rel is None:
                return 404, "text/plain", b"no such file"
            return 200, "application/octet-stream", self.read_data(rel)

        if endpoint == "basedatainfo" and method == "GET":
            code = query.get("countrycode", "")
            entry = cfg["basedata"].get(code)
            status = forced or ("OK" if entry else "NotFound")
            children = []
            if status == "OK" and entry:
                link = opts.get("url") or "%s/basedata/%s.zip" % (
                    self.base_url(), urllib.parse.quote(code))
                children = [(k, v) for k, v in (("version", entry["version"]),
                                                ("code", code), ("link", link))
                            if k not in omit]
            return 200, xml, xml_doc("info", status, children)

        if endpoint == "basedata" and method == "GET":
            code = urllib.parse.unquote(path[len("/basedata/"):])[: -len(".zip")]
            entry = cfg["basedata"].get(code)
            if entry is None:
                return 404, "text/plain", b"no such country"
            return 200, "application/zip", self.read_data(entry["file"])

        if endpoint == "getversion" and method == "GET":
            return 200, xml, ('<?xml version="1.0" encoding="UTF-8"?>\n<version>%s</version>\n'
                              % escape(cfg["version"])).encode("utf-8")

        return 404, "text/plain", b"unknown call"

    def read_data(self, rel):
        path = rel if os.path.isabs(rel) else os.path.join(self.server.state.data_dir or ".", rel)
        with open(path, "rb") as f:
            return f.read()


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def serve(args):
    state = State(args.config, args.log, args.data)
    server = Server(("127.0.0.1", args.port), Handler)
    server.state = state
    if args.tls:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.minimum_version = ssl.TLSVersion.TLSv1_2
        ctx.load_cert_chain(args.tls[0], args.tls[1])
        server.socket = ctx.wrap_socket(server.socket, server_side=True,
                                        do_handshake_on_connect=False)
    port = server.server_address[1]
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(str(port))
        os.replace(tmp, args.port_file)
    print("listening on %s://127.0.0.1:%d" % ("https" if args.tls else "http", port), flush=True)
    try:
        server.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass


def make_certs(folder):
    os.makedirs(folder, exist_ok=True)

    def run(*cmd):
        subprocess.run(cmd, cwd=folder, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)

    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("openssl", "req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "3",
        "-subj", "/CN=Fake Skyrandel Test CA",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("openssl", "req", *ec, "-keyout", "server.key", "-out", "server.csr",
        "-subj", "/CN=localhost")
    with open(os.path.join(folder, "server.ext"), "w") as f:
        f.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                "extendedKeyUsage=serverAuth\nsubjectAltName=DNS:localhost,IP:127.0.0.1\n")
    run("openssl", "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-out", "server.pem", "-days", "3", "-extfile", "server.ext")
    os.chmod(os.path.join(folder, "ca.key"), 0o600)
    os.chmod(os.path.join(folder, "server.key"), 0o600)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="cmd", required=True)
    s = sub.add_parser("serve")
    s.add_argument("--port", type=int, default=0)
    s.add_argument("--port-file")
    s.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    s.add_argument("--config")
    s.add_argument("--log")
    s.add_argument("--data", help="folder of the sample data (files are relative to it)")
    c = sub.add_parser("make-certs")
    c.add_argument("folder")
    args = parser.parse_args()
    if args.cmd == "serve":
        serve(args)
    else:
        make_certs(args.folder)


if __name__ == "__main__":
    sys.exit(main())
