#!/usr/bin/env python3
"""A scripted HTTP server for the downloader and updater tests, on 127.0.0.1 only.

usage: hostile_http_server.py DOCROOT

Prints "PORT <n>" once it listens on a free port. A GET of /a/b serves DOCROOT/a/b with a
Content-Length, unless DOCROOT/a/b.mode exists: its first line then says how to misbehave:

  status N          answer status N (a 3xx carries a Location), small body
  truncated         announce 100 bytes more than the file holds, send the file, close
  close             no Content-Length: send the file and close
  chunked           chunked coding in 7-byte chunks, each size line with an extension
  badchunk          chunked, with a size line that is not hexadecimal
  hugechunk         chunked, with a size too large for any counter
  silent            accept, read the request, never answer
  drip              announce the file, then send one byte every 4 seconds
  oversize          announce and send 1000 bytes more than the file holds
  slow              wait 3 seconds, then serve the file normally
  emptyreason       serve the file with the status line "HTTP/1.1 200 " (blank, no reason)
  noreason          serve the file with the status line "HTTP/1.1 200" (no blank, no reason)
"""
import os
import socket
import sys
import threading
import time
import urllib.parse


def read_request(conn):
    data = b""
    conn.settimeout(30)
    while b"\r\n\r\n" not in data and b"\n\n" not in data:
        piece = conn.recv(4096)
        if not piece:
            return None
        data += piece
        if len(data) > 65536:
            return None
    first = data.split(b"\n", 1)[0].decode("latin-1").strip()
    parts = first.split(" ")
    if len(parts) < 2:
        return None
    return urllib.parse.unquote(parts[1], encoding="latin-1")


def header(status, reason, extra=""):
    # A reason of None leaves the blank after the code out as well.
    line = "HTTP/1.1 %d" % status if reason is None else "HTTP/1.1 %d %s" % (status, reason)
    return ("%s\r\nServer: hostile\r\nConnection: close\r\n%s\r\n" % (line, extra)).encode()


def wait_for_close(conn, seconds):
    conn.settimeout(seconds)
    try:
        while conn.recv(4096):
            pass
    except OSError:
        pass


def serve(conn, docroot):
    try:
        path = read_request(conn)
        if path is None:
            return
        local = os.path.normpath(os.path.join(docroot, path.lstrip("/")))
        if not local.startswith(os.path.abspath(docroot)):
            conn.sendall(header(403, "Forbidden", "Content-Length: 0\r\n"))
            return
        mode = ""
        if os.path.isfile(local + ".mode"):
            with open(local + ".mode") as f:
                mode = f.readline().strip()
        body = b""
        if os.path.isfile(local):
            with open(local, "rb") as f:
                body = f.read()
        elif not mode:
            conn.sendall(header(404, "Not Found", "Content-Length: 9\r\n") + b"not found")
            return
        if mode.startswith("status"):
            code = int(mode.split()[1])
            extra = "Location: /elsewhere\r\n" if 300 <= code < 400 else ""
            conn.sendall(header(code, "Scripted", extra + "Content-Length: 7\r\n") + b"refused")
        elif mode == "truncated":
            conn.sendall(header(200, "OK", "Content-Length: %d\r\n" % (len(body) + 100)) + body)
        elif mode == "close":
            conn.sendall(header(200, "OK") + body)
        elif mode == "chunked":
            out = header(200, "OK", "Transfer-Encoding: chunked\r\n")
            for i in range(0, len(body), 7):
                piece = body[i:i + 7]
                out += b"%x;piece=%d\r\n" % (len(piece), i) + piece + b"\r\n"
            conn.sendall(out + b"0\r\n\r\n")
        elif mode == "badchunk":
            conn.sendall(header(200, "OK", "Transfer-Encoding: chunked\r\n") + b"zz\r\n" + body + b"\r\n0\r\n\r\n")
        elif mode == "hugechunk":
            conn.sendall(header(200, "OK", "Transfer-Encoding: chunked\r\n") + b"fffffffffffffffffff\r\n" + body)
            wait_for_close(conn, 30)
        elif mode == "silent":
            wait_for_close(conn, 60)
        elif mode == "drip":
            conn.sendall(header(200, "OK", "Content-Length: %d\r\n" % len(body)))
            for i in range(len(body)):
                conn.sendall(body[i:i + 1])
                time.sleep(4)
        elif mode == "oversize":
            conn.sendall(header(200, "OK", "Content-Length: %d\r\n" % (len(body) + 1000)) + body + b"x" * 1000)
        elif mode == "slow":
            time.sleep(3)
            conn.sendall(header(200, "OK", "Content-Length: %d\r\n" % len(body)) + body)
        elif mode in ("emptyreason", "noreason"):
            reason = "" if mode == "emptyreason" else None
            conn.sendall(header(200, reason, "Content-Length: %d\r\n" % len(body)) + body)
        else:
            conn.sendall(header(200, "OK", "Content-Length: %d\r\n" % len(body)) + body)
    except OSError:
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def main():
    docroot = os.path.abspath(sys.argv[1])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, docroot), daemon=True).start()


if __name__ == "__main__":
    main()
