"""The ad service for the Wine benchmark.

usage: wine_bench_service.py PORT ANSWER_FILE [WAY]

Answers every POST with ANSWER_FILE, or, with WAY, as a hostile service does:
redirect (a 302 to itself), headers (header lines without end), chunks (a
chunked body without end), silent (never a word), slow (one byte a second).
"""
import http.server
import sys
import time

ANSWER = open(sys.argv[2], "rb").read()
WAY = sys.argv[3] if len(sys.argv) > 3 else "answer"


class Service(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        try:
            self.answer()
        except OSError:
            pass  # the client has gone, as it should

    do_GET = do_POST

    def answer(self):
        if WAY == "redirect":
            self.send_response(302)
            self.send_header("Location", "http://127.0.0.1:%s/ads" % sys.argv[1])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif WAY == "headers":
            self.wfile.write(b"HTTP/1.1 200 OK\r\n")
            while True:
                self.wfile.write(b"X-Pad: " + b"x" * 64 + b"\r\n")
        elif WAY == "chunks":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
            while True:
                self.wfile.write(b"1000\r\n" + b" " * 0x1000 + b"\r\n")
        elif WAY == "silent":
            time.sleep(3600)
        elif WAY == "slow":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")
            while True:
                self.wfile.write(b" ")
                self.wfile.flush()
                time.sleep(1)
        else:
            self.send_response(200)
            self.send_header("Content-Length", str(len(ANSWER)))
            self.end_headers()
            self.wfile.write(ANSWER)

    def log_message(self, *args):
        pass


http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Service).serve_forever()
