#!/usr/bin/env python3
"""Runs a command as a child subreaper, as a desktop session manager does:
programs that the command's processes leave behind (a detached holder, say)
are adopted and reaped here instead of by the machine's init, so a test can
tell a process that ended from one left a zombie.
  subreaper.py COMMAND [ARGS...]"""
import ctypes
import os
import sys

PR_SET_CHILD_SUBREAPER = 36

libc = ctypes.CDLL(None, use_errno=True)
if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
    sys.exit("subreaper: prctl failed: " + os.strerror(ctypes.get_errno()))
main = os.fork()
if main == 0:
    os.execvp(sys.argv[1], sys.argv[1:])
status = 1
while True:
    try:
        pid, raw = os.wait()
    except ChildProcessError:
        break
    if pid == main:
        status = os.waitstatus_to_exitcode(raw)
        break
sys.exit(status if status >= 0 else 128 - status)
