"""The display's holder: a client of the launcher's display while the launcher
lives (started by launcher_display, a program of its own: no copy of the
launcher and its threads).

    /usr/bin/python3 -I -S launcher_display_holder.py NUMBER LAUNCHER_PID READY_FD

Xvfb, started to end at its first reset (when its last client leaves), so
never resets while the launcher lives; once the launcher is gone (ended, or
killed with kill -9), the display ends with the last client of the run (the
program's Wine). Writes b"1" to READY_FD once connected (b"0": not), then
holds until the launcher or the display is gone. Standard library only,
nothing of the launcher: it starts quickly.
"""
import os
import select
import socket
import struct
import sys


def hold(number, launcher, ready):
    launcher_fd = os.pidfd_open(launcher)
    if os.getppid() != launcher:
        return 0
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    client.settimeout(20)
    client.connect(f"/tmp/.X11-unix/X{number}")
    client.sendall(b"l\0" + struct.pack("<HHHH", 11, 0, 0, 0) + b"\0\0")

    def read(size):
        data = b""
        while len(data) < size:
            more = client.recv(size - len(data))
            if not more:
                raise OSError("the display closed the connection")
            data += more
        return data
    head = read(8)
    read(struct.unpack("<H", head[6:8])[0] * 4)
    if head[0] != 1:
        raise OSError("the display refused the connection")
    os.write(ready, b"1")
    os.close(ready)
    # Until the launcher or the display is gone. The server sends every client
    # some events unasked (MappingNotify, at any change of the keyboard's
    # mapping): read and dropped, they never end the hold.
    client.settimeout(None)
    while launcher_fd not in select.select([launcher_fd, client], [], [])[0]:
        if not client.recv(4096):
            break
    return 0


def main():
    ready = int(sys.argv[3])
    try:
        return hold(int(sys.argv[1]), int(sys.argv[2]), ready)
    except (OSError, ValueError):
        try:
            os.write(ready, b"0")
        except OSError:
            pass
        return 1


if __name__ == "__main__":
    sys.exit(main())
