"""python3 -m dplaunch_tools.release.source_time SOURCE [FILE]: the time that a
release of SOURCE carries, in seconds since 1970 (UTC): SOURCE_DATE_EPOCH
when set, else the last commit's time, from the file that `git archive`
fills in for an archive, else from the checkout itself, with a warning on
standard error when its tracked files differ from that commit. Printed, or
written to FILE, which is left untouched when it already holds that time, so
that what depends on it is made again only when the time changes."""
import os
import subprocess
import sys


class SourceTimeError(Exception):
    pass


def warn_of_changes(source):
    """Says on standard error when tracked files differ from the last
    commit: their release carries the commit's time, not theirs."""
    changed = subprocess.run(
        ["git", "-C", source, "status", "--porcelain", "--untracked-files=no"],
        capture_output=True,
        text=True,
        check=True,
    ).stdout
    if changed:
        count = len(changed.splitlines())
        print(
            f"dplaunch: warning: {count} file{'s' if count != 1 else ''} of {source} "
            f"{'differ' if count != 1 else 'differs'} from the last commit; the release carries "
            "that commit's time all the same",
            file=sys.stderr,
        )


def source_time(source):
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch:
        # ASCII digits alone: str.isdigit() also takes "²", which int() refuses.
        if not (epoch.isascii() and epoch.isdigit()):
            raise SourceTimeError(
                f"SOURCE_DATE_EPOCH is '{epoch}'; it must be a count of seconds, in ASCII digits"
            )
        return int(epoch)
    with open(os.path.join(source, "cmake", "commit-time.txt"), encoding="ascii") as stream:
        recorded = stream.read().strip()
    if recorded.isdigit():
        return int(recorded)
    # A checkout of its own, not a folder inside some other one.
    try:
        top = subprocess.run(
            ["git", "-C", source, "rev-parse", "--show-toplevel"],
            capture_output=True,
            text=True,
            check=True,
        ).stdout.strip()
        if os.path.realpath(top) == os.path.realpath(source):
            result = subprocess.run(
                ["git", "-C", source, "log", "-1", "--format=%ct"],
                capture_output=True,
                text=True,
                check=True,
            )
            warn_of_changes(source)
            return int(result.stdout.strip())
    except (OSError, subprocess.CalledProcessError, ValueError):
        pass
    raise SourceTimeError(
        "no commit time for the release: build from a git clone or from its "
        "`git archive`, or set SOURCE_DATE_EPOCH"
    )


def main():
    try:
        text = f"{source_time(sys.argv[1])}\n"
    except (OSError, SourceTimeError) as error:
        sys.exit(f"dplaunch: {error}")
    if len(sys.argv) < 3:
        sys.stdout.write(text)
        return
    path = sys.argv[2]
    try:
        with open(path, encoding="ascii") as stream:
            if stream.read() == text:
                return
    except OSError:
        pass
    with open(path + ".partial", "w", encoding="ascii", newline="\n") as stream:
        stream.write(text)
    os.replace(path + ".partial", path)


if __name__ == "__main__":
    main()
