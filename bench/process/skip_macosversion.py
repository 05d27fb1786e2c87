"""The read-modify-write of `Veltrane --skip-macosversion VERSION` as administrators script it
with plistlib: skip_macosversion.py RUNTIME_PLIST VERSION. The peer in scripts/bench-process."""
import os
import plistlib
import sys

path, version = sys.argv[1], sys.argv[2]
try:
    with open(path, "rb") as file:
        state = plistlib.load(file)
except FileNotFoundError:
    state = {}
state["skipmacOSVersion"] = version
with open(path + ".new", "wb") as file:
    plistlib.dump(state, file)
os.replace(path + ".new", path)
