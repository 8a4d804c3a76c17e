#!/bin/sh
# Makes doc/pictures/sample-node.png, the README's picture of the sample
# node's console and display file, and the text beside it, with the tolv
# given (default build/tolv): run it again whenever what tolv shows or
# writes changes (tests/test_docs.py says when).  Needs tmux and Chromium.
set -e
exec python3 "$(dirname "$0")/make_pictures.py" "$@"
