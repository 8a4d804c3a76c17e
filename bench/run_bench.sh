#!/usr/bin/env bash
# Times tolv on generated boards (a 6 KB and a 2 MB caller log with 21
# callers to list, and a 2 MB log without a logon, the longest scan),
# counts its system calls on each file and its peak memory.
#
#   bench/run_bench.sh [path to tolv] [runs]
#
# Build a release first: cmake -S . -B build -DCMAKE_BUILD_TYPE=Release &&
# cmake --build build -j.  Uses hyperfine when it is installed (otherwise
# a Python timing loop) and strace for the system calls; installs nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tolv=${1:-$here/../build/tolv}
runs=${2:-200}

if [ ! -x "$tolv" ]; then
  echo "run_bench.sh: no tolv at $tolv; build it first (see the top of this file)" >&2
  exit 2
fi
if ! command -v python3 >/dev/null; then
  echo "run_bench.sh: python3 is missing" >&2
  exit 2
fi
command -v hyperfine >/dev/null ||
  echo "(hyperfine is not installed: timing with a Python loop instead)"
command -v strace >/dev/null ||
  echo "(strace is not installed: no system call counts)"

echo "tolv: $tolv"
echo "machine: $(uname -srm), $(nproc) CPUs"
exec python3 "$here/bench.py" "$tolv" "$runs"
