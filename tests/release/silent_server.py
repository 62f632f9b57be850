"""silent_server.py PORT_FILE: a service on 127.0.0.1 that takes every
connection and never answers, as a time-stamping service that hangs does.
Writes the port it listens on to PORT_FILE and stops by itself after ten
minutes."""

import os
import socket
import sys
import time

LIFETIME_SECONDS = 600


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    with open(sys.argv[1] + ".partial", "w", encoding="ascii") as stream:
        stream.write(str(listener.getsockname()[1]))
    # Renamed into place, so a reader never sees half a number.
    os.replace(sys.argv[1] + ".partial", sys.argv[1])
    held = []
    end = time.monotonic() + LIFETIME_SECONDS
    listener.settimeout(1)
    while time.monotonic() < end:
        try:
            connection, _ = listener.accept()
        except socket.timeout:
            continue
        held.append(connection)


if __name__ == "__main__":
    main()
