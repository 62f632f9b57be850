"""The peak_memory module as scripts/benchmark-time runs it: the peak it
writes is the sum of the resident sizes of every process of the run, the
ones that hold the run's mark, not the largest of them, nor any process
without the mark."""

import os
import signal
import subprocess
import sys
import select
import tempfile
import unittest

MODULE = "dplaunch_tools.peak_memory"
# Each process of the run holds this much, written to, so that it is
# resident.
HELD_MIB = 64
# Holds HELD_MIB until its input closes, and says on its output when it does.
HOLDER = (
    "import sys\n"
    f"held = b'x' * ({HELD_MIB} << 20)\n"
    "print('held', flush=True)\n"
    "sys.stdin.read()\n"
)
# "SAMPLER FD MODULE SETTING OUT": runs the sampler MODULE with its sleep
# made to say, on descriptor FD, that a sample has been taken.
SAMPLER = (
    "import os, runpy, sys, time\n"
    "sleep = time.sleep\n"
    "tell = int(sys.argv[1])\n"
    "def told(seconds):\n"
    "    os.write(tell, b'.')\n"
    "    sleep(seconds)\n"
    "time.sleep = told\n"
    "sys.argv = sys.argv[2:]\n"
    "runpy.run_module(sys.argv[0], run_name='__main__')\n"
)


class PeakMemory(unittest.TestCase):
    def start_holder(self, env):
        holder = subprocess.Popen(
            [sys.executable, "-c", HOLDER],
            env=env,
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            text=True,
        )
        self.addCleanup(holder.wait)
        self.addCleanup(holder.stdin.close)
        self.assertEqual(holder.stdout.readline(), "held\n")
        return holder

    def test_peak_is_the_sum_of_the_runs_processes(self):
        mark = f"DPLAUNCH_PEAK_TEST={os.getpid()}"
        name, _, value = mark.partition("=")
        marked = {**os.environ, name: value}
        for _ in range(3):
            self.start_holder(marked)
        # One more without the mark, which does not count.
        self.start_holder({key: text for key, text in os.environ.items() if key != name})
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "peak")
            told, tell = os.pipe()
            sampler = subprocess.Popen(
                [sys.executable, "-c", SAMPLER, str(tell), MODULE, mark, out],
                pass_fds=(tell,),
                stdin=subprocess.DEVNULL,
            )
            os.close(tell)
            # The first sample, taken with every holder running, within a
            # bound.
            ready, _, _ = select.select([told], [], [], 30)
            sampled = os.read(told, 1) if ready else b""
            os.close(told)
            sampler.send_signal(signal.SIGTERM)
            self.assertEqual(sampler.wait(timeout=30), 0)
            self.assertEqual(sampled, b".", "no sample taken")
            with open(out, encoding="ascii") as stream:
                peak = int(stream.read())
        # Three holders with the mark, and the interpreter each runs in;
        # not the fourth.
        self.assertGreaterEqual(peak, 3 * HELD_MIB)
        self.assertLess(peak, 4 * HELD_MIB)


if __name__ == "__main__":
    unittest.main()
