#!/usr/bin/python3
"""A demo ad service on 127.0.0.1, for trying the banner download by hand.

It answers every POST with a ResponseFromService answer that points at an FTP
server it runs itself, serving one folder read-only. The FTP login is made up
at start and only ever travels in the answer.

usage: /usr/bin/python3 tools/adservice/adservice.py FOLDER FILE [--http-port N] [--ftp-port N]

FOLDER holds the banner; FILE is its name there (e.g. advflash.swf). The
ports default to free ones; the service prints its URL. Needs pyftpdlib
(Debian: python3-pyftpdlib, importable by /usr/bin/python3). Stop it with
Ctrl-C.
"""
import argparse
import html
import os
import re
import secrets
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def start_ftp(folder, port):
    user, password = "banner", secrets.token_urlsafe(18)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, folder, perm="elr")
    handler = type("Handler", (FTPHandler,), {"authorizer": authorizer})
    server = FTPServer(("127.0.0.1", port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.address[1], user, password


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("file")
    parser.add_argument("--http-port", type=int, default=0)
    parser.add_argument("--ftp-port", type=int, default=0)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, args.file)):
        sys.exit("adservice: no file %s in %s" % (args.file, args.folder))

    ftp_port, user, password = start_ftp(os.path.abspath(args.folder), args.ftp_port)
    feedback = "Server:127.0.0.1:%d FILE=%s USER=%s PWD=%s" % (ftp_port, args.file, user, password)
    answer = ("<ResponseFromService><FeedbackMsg>%s</FeedbackMsg></ResponseFromService>"
              % html.escape(feedback)).encode()

    class Service(BaseHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(min(length, 65536)).decode("utf-8", "replace")
            found = re.search(r"ProgramID='([^']*)'", body)
            sys.stderr.write("adservice: query from program %r\n"
                             % (html.unescape(found.group(1)) if found else body[:64]))
            self.send_response(200)
            self.send_header("Content-Type", "text/xml")
            self.send_header("Content-Length", str(len(answer)))
            self.end_headers()
            self.wfile.write(answer)

        def log_message(self, *args):  # one line per query above is enough
            pass

    http = ThreadingHTTPServer(("127.0.0.1", args.http_port), Service)
    print("ad service: http://127.0.0.1:%d/ads  (FTP on 127.0.0.1:%d serving %s)"
          % (http.server_address[1], ftp_port, args.file), flush=True)
    try:
        http.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
