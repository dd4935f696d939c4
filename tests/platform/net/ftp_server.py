"""A pyftpdlib FTP server on 127.0.0.1 for tests.

usage: ftp_server.py ROOT USER COMMAND_LOG   (the password on standard input)

Prints the port it listens on, then serves ROOT to USER until it is ended.
Every command a client sends is appended to COMMAND_LOG, one name a line.
A binary RETR's reply announces the file's size, as vsftpd's does. A file
whose name starts with "broken" breaks off after its first bytes; one whose
name starts with "half" ends after half of them, as if whole (226).
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class BreakingFile:
    def __init__(self, f):
        self._f = f
        self._reads = 0
        self.name = f.name
        self.closed = False

    def read(self, size=-1):
        self._reads += 1
        if self._reads > 1:
            raise OSError(5, "broken on purpose")
        return self._f.read(min(size, 1000))

    def seek(self, *args):
        return self._f.seek(*args)

    def close(self):
        self.closed = True
        self._f.close()


class HalfFile:
    def __init__(self, f):
        self._f = f
        self._left = os.fstat(f.fileno()).st_size // 2
        self.name = f.name
        self.closed = False

    def read(self, size=-1):
        data = self._f.read(min(size, self._left))
        self._left -= len(data)
        return data

    def seek(self, *args):
        return self._f.seek(*args)

    def close(self):
        self.closed = True
        self._f.close()


class Filesystem(AbstractedFS):
    def open(self, filename, mode):
        f = super().open(filename, mode)
        name = self.fs2ftp(filename).rsplit("/", 1)[-1]
        if name.startswith("broken"):
            return BreakingFile(f)
        if name.startswith("half"):
            return HalfFile(f)
        return f


def main():
    root, user, log_path = sys.argv[1:4]
    password = sys.stdin.readline().rstrip("\n")
    log = open(log_path, "a", buffering=1)

    class Handler(FTPHandler):
        abstracted_fs = Filesystem
        auth_failed_timeout = 0  # tests try wrong passwords on purpose

        size_note = ""

        def pre_process_command(self, line, cmd, arg):
            log.write(cmd + "\n")
            super().pre_process_command(line, cmd, arg)

        def ftp_RETR(self, file):
            try:
                binary = self._current_type == "i"
                self.size_note = " (%d bytes)" % os.path.getsize(file) if binary else ""
            except OSError:
                self.size_note = ""
            return super().ftp_RETR(file)

        def respond(self, resp, *args, **kwargs):
            if resp[:4] in ("150 ", "125 ") and self.size_note:
                resp = resp.rstrip(".") + self.size_note + "."
                self.size_note = ""
            return super().respond(resp, *args, **kwargs)

    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elr")
    Handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    import logging
    logging.basicConfig(level=logging.CRITICAL)
    main()
