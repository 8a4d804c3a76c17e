#!/usr/bin/env bash
# Holds tolv against the floor of its job (floor_replace, a small C program
# that makes the fewest system calls for it) on generated boards, in three
# ways when started as root (as root over root's files, as root over an
# account's files, as the account) and in one as any other user: wall and
# CPU time of whole runs, system calls by kind and on each file, peak
# memory.  bench.py says what it measures and how.
#
#   bench/run_bench.sh [path to tolv] [runs] [more bench.py options]
#
# e.g. bench/run_bench.sh build-release/tolv 300 --also before=old/tolv
# (as root, --as-user NAME names the account, nobody by default).
# The floors' sources are floor_replace.c and floor.c in ../shared/bench/
# beside the repository, or TOLV_FLOOR_REPLACE_SOURCE=FILE and
# TOLV_FLOOR_SOURCE=FILE, or --floor-replace-source FILE and
# --floor-source FILE.
#
# Build a release first: cmake -S . -B build-release
# -DCMAKE_BUILD_TYPE=Release && cmake --build build-release -j4.  Needs
# Python 3 and gcc; uses strace and /usr/bin/time when they are installed;
# installs nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tolv=$here/../build/tolv
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  tolv=$1
  shift
fi
runs=300
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  runs=$1
  shift
fi

if [ ! -x "$tolv" ]; then
  echo "run_bench.sh: no tolv at $tolv; build it first (see the top of this file)" >&2
  exit 2
fi
if ! command -v python3 >/dev/null; then
  echo "run_bench.sh: python3 is missing" >&2
  exit 2
fi
exec python3 "$here/bench.py" "$tolv" --runs "$runs" "$@"
