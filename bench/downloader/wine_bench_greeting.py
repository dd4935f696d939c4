"""An FTP server for the Wine benchmark whose greeting never ends.

usage: wine_bench_greeting.py PORT
"""
import socket
import sys
import threading


def greet(conn):
    try:
        while True:
            conn.sendall(b"220-welcome, and more to come\r\n")
    except OSError:
        conn.close()


server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", int(sys.argv[1])))
server.listen(8)
while True:
    threading.Thread(target=greet, args=(server.accept()[0],), daemon=True).start()
