#!/usr/bin/env python3
"""Prints the window that owns an X selection, in hex; 0x0 for none.
  selection_owner.py SELECTION"""
import ctypes
import ctypes.util
import sys

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetSelectionOwner.restype = ctypes.c_ulong
x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("selection_owner: cannot open the display")
atom = x11.XInternAtom(display, sys.argv[1].encode(), 0)
print(hex(x11.XGetSelectionOwner(display, atom)))
