#!/usr/bin/env bash
# run_fuzzer.sh FUZZER WORK [LIBFUZZER-OPTION...]: runs FUZZER from the seeds
# kept beside this script. What the run finds goes to WORK/found, emptied
# first, so the seeds stay as they are and every run starts from them alone;
# a failing input is saved in WORK as crash-*.
set -euo pipefail

fuzzer=$1
work=$2
shift 2
seeds=$(cd "$(dirname "$0")" && pwd)/corpus
rm -rf "$work/found"
mkdir -p "$work/found"
exec "$fuzzer" -max_len=2048 -artifact_prefix="$work/" "$@" "$work/found" "$seeds"
