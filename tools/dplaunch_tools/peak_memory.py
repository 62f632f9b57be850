"""python3 -m dplaunch_tools.peak_memory SETTING OUT: samples, every half second, the resident
sizes of the processes whose environment holds SETTING (NAME=VALUE), which
every process of a run inherits, in a session of its own or not; writes
the largest sum seen, in MiB, to OUT when it is stopped by SIGTERM or
SIGINT. Pages that processes share count once for each."""
import os
import signal
import sys
import time


def resident_kib(pid):
    try:
        with open(f"/proc/{pid}/status", encoding="ascii", errors="replace") as stream:
            for line in stream:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run_processes(wanted):
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/environ", "rb") as stream:
                if wanted in stream.read().split(b"\0"):
                    yield name
        except OSError:
            continue


def main():
    wanted, out = os.fsencode(sys.argv[1]), sys.argv[2]
    peak = 0

    def write_peak(_number, _frame):
        with open(out, "w", encoding="ascii") as stream:
            stream.write(f"{peak // 1024}\n")
        sys.exit(0)

    signal.signal(signal.SIGTERM, write_peak)
    signal.signal(signal.SIGINT, write_peak)
    while True:
        peak = max(peak, sum(resident_kib(pid) for pid in run_processes(wanted)))
        time.sleep(0.5)


if __name__ == "__main__":
    main()
