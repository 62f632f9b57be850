"""The live processes of a run, read from /proc: by their process group, or
by a mark in their environment that every process of the run inherits, in
a session of its own or not. The checks that a run leaves nothing running
read them so."""
import os


def group_members(group):
    """The live processes of process group GROUP."""
    members = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat", encoding="ascii", errors="replace") as stream:
                fields = stream.read().split(")")[-1].split()
        except OSError:
            continue
        if fields[2] == str(group) and fields[0] != "Z":
            members.append(int(name))
    return members


def processes_with(setting):
    """The live processes whose environment holds SETTING (NAME=VALUE) whole."""
    found = []
    wanted = setting.encode()
    for name in os.listdir("/proc"):
        if not name.isdigit() or not alive(name):
            continue
        try:
            with open(f"/proc/{name}/environ", "rb") as stream:
                environment = stream.read().split(b"\0")
        except OSError:
            continue
        if wanted in environment:
            found.append(int(name))
    return found


def alive(pid):
    # A process that ended but is not yet reaped still counts as gone.
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as stream:
            return stream.read().split(")")[-1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False
