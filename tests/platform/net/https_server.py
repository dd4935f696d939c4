"""An HTTPS server on 127.0.0.1 for tests.

usage: https_server.py CERT KEY ANSWER_FILE REQUEST_LOG [challenge]
       (one line on standard input, unused)

Prints the port it listens on, then answers every POST with the content of
ANSWER_FILE. Each request that gets through the handshake is appended to
REQUEST_LOG as one line: the method, a tab and the Authorization header
(empty when none came). With "challenge", a request without credentials gets
a 401 that asks for Basic authentication.
"""
import http.server
import ssl
import sys


def main():
    cert, key, answer_path, log_path = sys.argv[1:5]
    challenge = sys.argv[5:6] == ["challenge"]
    sys.stdin.readline()
    answer = open(answer_path, "rb").read()
    log = open(log_path, "a", buffering=1)

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            self.rfile.read(length)
            auth = self.headers.get("Authorization", "")
            log.write("POST\t" + auth + "\n")
            if challenge and not auth:
                self.send_response(401)
                self.send_header("WWW-Authenticate", 'Basic realm="ads"')
                body = b""
            else:
                self.send_response(200)
                body = answer
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
