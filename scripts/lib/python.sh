# shellcheck shell=bash
# Sourced by the commands that run the project's Python: its one package,
# dplaunch_tools under tools/, is found by its name, and the source tree
# gets no compiled files.
PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools" && pwd)${PYTHONPATH:+:$PYTHONPATH}"
export PYTHONPATH
export PYTHONDONTWRITEBYTECODE=1
