"""A Wine run stopped half-way, as Ctrl+C stops it (SIGINT to its process
group), as a CI timeout does (SIGTERM to the group) and as a closed
terminal does (SIGHUP), leaves nothing running: not its X server nor the
server's watcher, not the prefix's Wine server and services, not a case's
programs. A run killed outright (SIGKILL), which can stop nothing, leaves
nothing for long: the prefix's server ends once it has been idle a while.
Run with the source tree, the stand-ins' folder, a launcher and a work
folder:
stopped_run_test.py SOURCE STAND_INS EXE WORK."""

import concurrent.futures
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

from dplaunch_tools.processes import alive, processes_with
from dplaunch_tools.wine import harness

SOURCE = ""
STAND_INS = ""
EXE = ""
WORK = ""


def wait_for(condition, seconds):
    """Whether CONDITION() holds within SECONDS, looked at every 0.2 s."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.2)
    return True


def read_pid(path):
    try:
        with open(path, encoding="ascii") as stream:
            return int(stream.read())
    except (OSError, ValueError):
        return None


def stop_half_way(number):
    """Starts the X server and a Wine run of the window cases in a process
    group of their own, stops the group with signal NUMBER once a case
    runs, and returns what is still running after a while: a list of
    descriptions, empty when nothing is. Killed, the run is one of short
    cases, and the while is long enough for its case to end and the
    prefix's server to outlive it."""
    name = signal.Signals(number).name.lower()
    instance = f"stopped-{name}"
    display_dir = os.path.join(WORK, f"x-{name}")
    prefix_dir = os.path.join(SOURCE, "build", "wine", f"win64-{instance}")
    cases_dir = os.path.join(SOURCE, "build", "wine-tests", f"win64-{instance}")
    shutil.rmtree(cases_dir, ignore_errors=True)
    script = (
        f'"{SOURCE}/tests/stand-ins/x_display.sh" start "{display_dir}" && exec '
        f'"{SOURCE}/scripts/wine-tests" --only win64 --instance {instance} '
        f'--stand-ins "{STAND_INS}" --x-display-file "{display_dir}/display" '
        f'--group {"runs" if number == signal.SIGKILL else "windows"} "{EXE}"'
    )
    with open(os.path.join(WORK, f"{name}.log"), "wb") as log:
        run = subprocess.Popen(
            ["bash", "-c", script],
            stdin=subprocess.DEVNULL,
            stdout=log,
            stderr=subprocess.STDOUT,
            start_new_session=True,
        )
    # A case under way: its folder holds Wine's trace of it.
    started = wait_for(
        lambda: os.path.isdir(cases_dir)
        and any(
            os.path.exists(os.path.join(cases_dir, case, "wine-trace.txt"))
            for case in os.listdir(cases_dir)
        ),
        120,
    )
    server = read_pid(os.path.join(display_dir, "pid"))
    watcher = read_pid(os.path.join(display_dir, "watcher"))
    wine = processes_with(f"WINEPREFIX={prefix_dir}")
    # Looked at before the signal: SIGKILL ends the run at once.
    ended_before = run.poll() is not None
    try:
        os.killpg(run.pid, number)
    except ProcessLookupError:
        pass
    if not started or ended_before:
        run.wait()
        return [f"no case under way to stop (status {run.returncode}, log {name}.log)"]
    if server is None or not wine:
        return [f"nothing found to stop: server {server}, Wine processes {wine}"]

    def left():
        running = [f"Xvfb {server}"] if alive(server) else []
        if watcher is not None and alive(watcher):
            running.append(f"its watcher {watcher}")
        running += [f"Wine process {pid}" for pid in processes_with(f"WINEPREFIX={prefix_dir}")]
        if run.poll() is None:
            running.append(f"the run {run.pid}")
        return running

    # The server's watcher looks once a second. Within the time a Wine
    # server outlives its last program, so that one only stopped by that
    # still counts as left; killed, the run stops nothing, and its server
    # must end by itself.
    seconds = harness.SERVER_PERSISTENCE * (3 if number == signal.SIGKILL else 3 / 4)
    wait_for(lambda: not left(), seconds)
    running = left()
    for pid in processes_with(f"WINEPREFIX={prefix_dir}") + [p for p in (server, watcher) if p]:
        if alive(pid):
            os.kill(pid, signal.SIGKILL)
    run.wait()
    shutil.rmtree(cases_dir, ignore_errors=True)
    shutil.rmtree(prefix_dir, ignore_errors=True)
    return running


class StoppedRun(unittest.TestCase):
    def test_nothing_left_running(self):
        signals = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGKILL)
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(signals)) as pool:
            results = list(pool.map(stop_half_way, signals))
        for number, running in zip(signals, results):
            with self.subTest(signal.Signals(number).name):
                self.assertEqual(running, [], "left running")


if __name__ == "__main__":
    SOURCE, STAND_INS, EXE, WORK = sys.argv[1:5]
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    unittest.main(argv=sys.argv[:1])
