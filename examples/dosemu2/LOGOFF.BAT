@ECHO OFF
REM After each call, with the node number as %1: the recent callers list
REM for this node, written by tolv on the Linux side.
unix /home/bbs/bin/tolv-node %1
