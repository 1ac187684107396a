#!/usr/bin/env python3
"""Write background.dib: a 1x1 white packed DIB (header + palette + pixels).

The program embeds it as a resource body, so there is no 14-byte
BITMAPFILEHEADER. It stays 4 bits per pixel with the standard 16-colour
palette so the resource is tiny and valid on every Windows version.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Standard Windows 16-colour palette, RGB.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]

WHITE = 15
# One pixel in the high nibble; the row is padded to 4 bytes.
PIXELS = bytes((WHITE << 4, 0, 0, 0))


def main():
    # BITMAPINFOHEADER: size, width, height (positive: bottom-up), planes,
    # bit count, BI_RGB, image size, x/y pixels per metre, colours used/important.
    header = struct.pack("<IiiHHIIiiII", 40, 1, 1, 1, 4, 0, len(PIXELS), 0, 0, 16, 16)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    data = header + palette + PIXELS
    assert len(data) == 108
    path = os.path.join(HERE, "background.dib")
    with open(path, "wb") as f:
        f.write(data)
    print("wrote background.dib (%d bytes)" % len(data))


if __name__ == "__main__":
    main()
