"""The presets that the guides tell people to run: presets_test.py SOURCE.
Every preset a guide names after --preset is there, of the kind its command
asks for; and every test preset a guide has people run, by ctest or in a
workflow, runs its tests side by side and shows a failing test's output, as
the guides' timings and advice assume. The test presets are run as they
stand, on a small project of their own in a copy of the presets."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = ""
GUIDES = ["README.md", "CONTRIBUTING.md"]
# What each command's --preset names.
COMMANDS = {
    "cmake --workflow --preset": "workflowPresets",
    "cmake --build --preset": "buildPresets",
    "ctest --preset": "testPresets",
    "cmake --preset": "configurePresets",
}
# Two tests that each wait, within a bound, for the other to have started:
# both pass only when they run at once. A third fails with words of its own.
PROJECT = """cmake_minimum_required(VERSION 3.25)
project(presets NONE)
enable_testing()
add_test(NAME side-a COMMAND sh ${CMAKE_SOURCE_DIR}/meet.sh a b)
add_test(NAME side-b COMMAND sh ${CMAKE_SOURCE_DIR}/meet.sh b a)
add_test(NAME fails COMMAND sh -c "echo the failing test speaks; exit 1")
"""
MEET = """touch "$1"
tries=0
until [ -e "$2" ]; do
  tries=$((tries + 1))
  [ "$tries" -le "${MEET_TRIES:-200}" ] || exit 1
  sleep 0.05
done
"""


def guide_paths():
    paths = [os.path.join(SOURCE, name) for name in GUIDES]
    docs = os.path.join(SOURCE, "docs")
    paths += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    return paths


def named_presets():
    """(guide, command, preset name) for every --preset in the guides."""
    pattern = re.compile(
        "(" + "|".join(re.escape(command) for command in COMMANDS) + r") ([A-Za-z0-9_.-]+)"
    )
    found = []
    for path in guide_paths():
        with open(path, encoding="utf-8") as stream:
            text = stream.read()
        for match in pattern.finditer(text):
            found.append((os.path.basename(path), match.group(1), match.group(2)))
    return found


def load_presets():
    with open(os.path.join(SOURCE, "CMakePresets.json"), encoding="utf-8") as stream:
        return json.load(stream)


def run_test_preset(test_preset):
    """Configures and tests the small project with TEST_PRESET; its ctest
    run's status and output."""
    tree = tempfile.mkdtemp()
    try:
        shutil.copy(os.path.join(SOURCE, "CMakePresets.json"), tree)
        shutil.copytree(os.path.join(SOURCE, "cmake"), os.path.join(tree, "cmake"))
        with open(os.path.join(tree, "CMakeLists.txt"), "w", encoding="utf-8") as stream:
            stream.write(PROJECT)
        with open(os.path.join(tree, "meet.sh"), "w", encoding="utf-8") as stream:
            stream.write(MEET)
        # The caller's own ctest settings would stand in for the preset's.
        environment = {
            key: value
            for key, value in os.environ.items()
            if key not in ("CTEST_PARALLEL_LEVEL", "CTEST_OUTPUT_ON_FAILURE")
        }
        # The configure must pass; the tests hold one that fails.
        for command in (
            ["cmake", "--preset", test_preset["configurePreset"]],
            ["ctest", "--preset", test_preset["name"]],
        ):
            result = subprocess.run(
                command,
                cwd=tree,
                env=environment,
                capture_output=True,
                text=True,
                check=False,
            )
            if result.returncode != 0:
                break
        return result.returncode, result.stdout + result.stderr
    finally:
        shutil.rmtree(tree)


def meet(folder, me, partner, tries):
    """Starts MEET in FOLDER as ME, waiting for PARTNER within TRIES looks."""
    return subprocess.Popen(
        ["sh", os.path.join(folder, "meet.sh"), me, partner],
        cwd=folder,
        env={**os.environ, "MEET_TRIES": str(tries)},
    )


class Meeting(unittest.TestCase):
    def test_one_side_alone_fails_and_both_pass(self):
        """The side-by-side check proves something only if a side that runs
        alone fails: it waits for its partner's file, not its own."""
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        with open(os.path.join(folder, "meet.sh"), "w", encoding="utf-8") as stream:
            stream.write(MEET)
        self.assertEqual(meet(folder, "alone", "nobody", 2).wait(timeout=60), 1)
        sides = [meet(folder, "a", "b", 200), meet(folder, "b", "a", 200)]
        self.assertEqual([side.wait(timeout=60) for side in sides], [0, 0])


class Presets(unittest.TestCase):
    def test_every_named_preset_is_there(self):
        presets = load_presets()
        named = named_presets()
        self.assertTrue(named, "the guides name no preset")
        for guide, command, name in named:
            with self.subTest(f"{guide}: {command} {name}"):
                kind = COMMANDS[command]
                self.assertIn(name, [preset["name"] for preset in presets.get(kind, [])])

    def test_test_presets_run_side_by_side_and_show_failures(self):
        presets = load_presets()
        workflows = {preset["name"]: preset for preset in presets.get("workflowPresets", [])}
        run = set()
        for _, command, name in named_presets():
            if command == "ctest --preset":
                run.add(name)
            elif command == "cmake --workflow --preset" and name in workflows:
                run.update(
                    step["name"] for step in workflows[name]["steps"] if step["type"] == "test"
                )
        self.assertTrue(run, "the guides have people run no test preset")
        tests = {preset["name"]: preset for preset in presets.get("testPresets", [])}
        for name in sorted(run):
            with self.subTest(name):
                self.assertIn(name, tests)
                status, output = run_test_preset(tests[name])
                self.assertNotEqual(status, 0, output)
                self.assertRegex(output, r"side-a \.+ +Passed", output)
                self.assertRegex(output, r"side-b \.+ +Passed", output)
                self.assertIn("the failing test speaks", output)


if __name__ == "__main__":
    SOURCE = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
