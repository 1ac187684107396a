"""Prints what a Windows shortcut (.lnk, the Shell Link format) points at and the icon it
shows: "target=...", "icon=...,index". Only the parts the installer's shortcut uses."""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, IS_UNICODE = 0x1, 0x2, 0x80
# The optional strings, in the order they follow each other.
STRINGS = [(0x4, "name"), (0x8, "relative"), (0x10, "folder"), (0x20, "arguments"),
           (0x40, "icon")]

data = open(sys.argv[1], "rb").read()
if len(data) < 76 or struct.unpack_from("<I", data)[0] != 76:
    sys.exit("not a shell link")
flags, = struct.unpack_from("<I", data, 20)
icon_index, = struct.unpack_from("<i", data, 56)
at = 76
if flags & HAS_ID_LIST:
    at += 2 + struct.unpack_from("<H", data, at)[0]
target = ""
if flags & HAS_LINK_INFO:
    size, = struct.unpack_from("<I", data, at)
    base, = struct.unpack_from("<I", data, at + 16)
    target = data[at + base:data.index(b"\0", at + base)].decode("latin-1")
    at += size
texts = {}
for bit, key in STRINGS:
    if flags & bit:
        count, = struct.unpack_from("<H", data, at)
        at += 2
        width = 2 if flags & IS_UNICODE else 1
        raw = data[at:at + count * width]
        # Wine counts the terminating NUL as well.
        texts[key] = raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
        at += count * width
print(f"target={target}")
print(f"icon={texts.get('icon', '')},{icon_index}")
