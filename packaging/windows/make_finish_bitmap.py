#!/usr/bin/env python3
"""Write the installer's finish-page picture: Lumivo's icon on the window's white.

make_finish_bitmap.py ICON.png OUT.bmp

ICON.png is the 256x256 icon (8-bit RGBA, not interlaced); OUT.bmp is the 164x314 24-bit
bitmap the page shows at its left, the icon at half size near its top.
"""

import struct
import sys
import zlib

WIDTH, HEIGHT = 164, 314
ICON = 128
TOP = 48


def read_rgba(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("%s is not a PNG" % path)
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 6, 0):
                sys.exit("%s: only 8-bit RGBA without interlacing is read" % path)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up = previous[x]
            corner = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                best = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + best) & 0xFF
        rows.append(line)
        previous = line
    return width, height, rows


def icon_on_white(width, rows, x, y):
    """The icon's colour at (x, y) of the ICON-sized picture, over white, as (r, g, b)."""
    step = width // ICON
    total = [0, 0, 0]
    for dy in range(step):
        line = rows[y * step + dy]
        for dx in range(step):
            i = (x * step + dx) * 4
            alpha = line[i + 3]
            for c in range(3):
                total[c] += (line[i + c] * alpha + 255 * (255 - alpha)) // 255
    return tuple(v // (step * step) for v in total)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    width, _, rows = read_rgba(sys.argv[1])
    left = (WIDTH - ICON) // 2
    pixels = bytearray()
    row_bytes = (WIDTH * 3 + 3) // 4 * 4
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up
        line = bytearray()
        for x in range(WIDTH):
            inside = left <= x < left + ICON and TOP <= y < TOP + ICON
            r, g, b = icon_on_white(width, rows, x - left, y - TOP) if inside else (255, 255, 255)
            line += bytes((b, g, r))
        pixels += line + bytes(row_bytes - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(sys.argv[2], "wb") as out:
        out.write(header + info + pixels)


if __name__ == "__main__":
    main()
