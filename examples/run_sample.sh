#!/bin/sh
# Runs tolv on the sample node in a scratch copy, so the repository stays
# clean, and shows the display file it wrote.
set -e
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
tolv=$(cd "$(dirname "${1:-$top/build/tolv}")" && pwd)/$(basename "${1:-$top/build/tolv}")
scratch=$top/scratch/node1
rm -rf "$scratch"
mkdir -p "$scratch"
cp "$here"/node1/* "$scratch"/
cd "$scratch"
"$tolv" 1
echo
echo "The display file is $scratch/RECENT.BBS (CR LF line ends)."
echo "View it with: cat $scratch/RECENT.BBS   or   less $scratch/RECENT.BBS"
