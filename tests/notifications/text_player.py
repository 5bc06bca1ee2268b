#!/usr/bin/env python3
"""A second player on the demo server's TLS text port: makes the character, then sends every line
appended to the command file (one command a line) and appends what the server sends to the output
file. It ends when the server closes the connection.

Usage: text_player.py PORT CA_FILE NAME PASSWORD COMMAND_FILE OUTPUT_FILE"""
import os
import select
import socket
import ssl
import sys
import time


def main():
    port, ca_file, name, password, command_file, output_file = sys.argv[1:7]
    context = ssl.create_default_context(cafile=ca_file)
    raw = socket.create_connection(("127.0.0.1", int(port)), timeout=30)
    conn = context.wrap_socket(raw, server_hostname="127.0.0.1")
    conn.setblocking(False)
    received = b""
    # The login dialogue: each answer goes once its prompt has arrived.
    script = [(b"By what name", name), (b"(y/n)", "y"), (b"Choose a password", password), (b"again", password)]
    sent_commands = 0
    out = open(output_file, "ab")
    while True:
        readable, _, _ = select.select([conn], [], [], 0.05)
        if readable or conn.pending():
            try:
                data = conn.recv(65536)
            except ssl.SSLWantReadError:
                data = None
            if data == b"":
                return
            if data:
                received += data
                out.write(data)
                out.flush()
        while script and script[0][0] in received:
            conn.sendall((script.pop(0)[1] + "\r\n").encode())
        if script:
            continue
        try:
            with open(command_file, "r", encoding="utf-8") as f:
                commands = f.read().splitlines()
        except FileNotFoundError:
            commands = []
        for command in commands[sent_commands:]:
            conn.sendall((command + "\r\n").encode())
        sent_commands = max(sent_commands, len(commands))


if __name__ == "__main__":
    main()
