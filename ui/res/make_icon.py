#!/usr/bin/env python3
"""Build Lumivo's application icon from icon_source.json.

Writes lumivo.ico (4, 8 and 32 bit images for the classic Windows sizes
plus a 256x256 PNG) and hicolor/<N>x<N>/lumivo.png for Linux desktops.

Standard library only, so the icon can be rebuilt anywhere Python 3 runs.
Output is byte-for-byte reproducible: no timestamps, fixed ordering, and
every tie in palette building and colour matching is broken explicitly.
"""

import json
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "icon_source.json")

# Sub-scanlines per pixel row; horizontal coverage is computed exactly, so
# this only sets the vertical anti-aliasing resolution.
SUBSAMPLES = 16

# The classic 16-colour Windows palette (RGB). Index 0 must stay black:
# transparent pixels use it so that "screen AND mask XOR image" leaves the
# screen untouched.
VGA16 = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]

# (size, bits per pixel) in the order the images appear in the .ico.
# Windows picks the first best match, so low colour depths come first for
# old shells, then the PNG and the true-colour images.
ICO_LAYOUT = (
    [(s, 4) for s in (48, 32, 24, 16)]
    + [(s, 8) for s in (48, 32, 24, 16)]
    + [(256, 32)]
    + [(s, 32) for s in (48, 32, 24, 16)]
)
PNG_SIZES = (16, 24, 32, 48, 256)


# ---------------------------------------------------------------- geometry

def parse_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def arc_steps(radius_px):
    # Enough segments that the chord error stays well under 1/20 pixel.
    if radius_px <= 0:
        return 1
    return max(4, int(math.ceil(math.pi / 2 / math.acos(max(-1.0, 1 - 0.05 / radius_px)))))


def rounded_rect(x0, y0, x1, y1, r):
    r = max(0.0, min(r, (x1 - x0) / 2, (y1 - y0) / 2))
    if r == 0:
        return [[(x0, y0), (x1, y0), (x1, y1), (x0, y1)]]
    n = arc_steps(r)
    pts = []
    corners = ((x1 - r, y0 + r, -90.0), (x1 - r, y1 - r, 0.0),
               (x0 + r, y1 - r, 90.0), (x0 + r, y0 + r, 180.0))
    for cx, cy, start in corners:
        for i in range(n + 1):
            a = math.radians(start + 90.0 * i / n)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return [pts]


def star(cx, cy, points, outer, inner):
    pts = []
    for i in range(points * 2):
        a = math.radians(-90.0 + 180.0 * i / points)
        r = outer if i % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return [pts]


def circle(cx, cy, r):
    n = arc_steps(r) * 4
    return [[(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n))
             for i in range(n)]]


def shape_contours(shape, size):
    kind = shape["type"]
    if kind == "rounded_rect":
        x0, y0, x1, y1 = (v * size for v in shape["rect"])
        if shape.get("snap"):
            x0, y0, x1, y1 = (float(round(v)) for v in (x0, y0, x1, y1))
        return rounded_rect(x0, y0, x1, y1, shape["radius"] * size)
    if kind == "star":
        cx, cy = shape["center"]
        return star(cx * size, cy * size, shape["points"],
                    shape["outer"] * size, shape["inner"] * size)
    if kind == "circle":
        cx, cy = shape["center"]
        return circle(cx * size, cy * size, shape["radius"] * size)
    if kind == "polygon":
        return [[(x * size, y * size) for x, y in c] for c in shape["contours"]]
    raise ValueError("unknown shape type: %s" % kind)


def coverage(contours, size):
    """Anti-aliased coverage (0..1) per pixel, non-zero winding rule."""
    edges = []
    for c in contours:
        for i in range(len(c)):
            (xa, ya), (xb, yb) = c[i], c[(i + 1) % len(c)]
            if ya == yb:
                continue
            wind = 1 if yb > ya else -1
            if ya > yb:
                xa, ya, xb, yb = xb, yb, xa, ya
            edges.append((ya, yb, xa, (xb - xa) / (yb - ya), wind))

    cov = [[0.0] * size for _ in range(size)]
    weight = 1.0 / SUBSAMPLES
    for py in range(size):
        row = cov[py]
        for s in range(SUBSAMPLES):
            y = py + (s + 0.5) / SUBSAMPLES
            xs = sorted((xa + (y - ya) * slope, wind)
                        for ya, yb, xa, slope, wind in edges if ya <= y < yb)
            winding = 0
            start = 0.0
            for x, wind in xs:
                before = winding
                winding += wind
                if before == 0 and winding != 0:
                    start = x
                elif before != 0 and winding == 0:
                    add_span(row, start, x, size, weight)
    return cov


def add_span(row, a, b, size, weight):
    a = max(0.0, a)
    b = min(float(size), b)
    if b <= a:
        return
    ia = int(math.floor(a))
    ib = int(math.floor(b))
    if ia == ib:
        row[ia] += (b - a) * weight
        return
    row[ia] += (ia + 1 - a) * weight
    for i in range(ia + 1, ib):
        row[i] += weight
    if ib < size:
        row[ib] += (b - ib) * weight


def make_paint(fill, size):
    """Return f(x, y) -> (r, g, b, a) in 0..1 for pixel centres."""
    if isinstance(fill, str):
        colour = parse_colour(fill) + (1.0,)
        return lambda x, y: colour
    if fill["type"] != "linear":
        raise ValueError("unknown fill type: %s" % fill["type"])
    fx, fy = (v * size for v in fill["from"])
    tx, ty = (v * size for v in fill["to"])
    dx, dy = tx - fx, ty - fy
    length2 = dx * dx + dy * dy or 1.0
    stops = [(s[0], parse_colour(s[1]) + (s[2] if len(s) > 2 else 1.0,))
             for s in fill["stops"]]

    def paint(x, y):
        t = ((x - fx) * dx + (y - fy) * dy) / length2
        if t <= stops[0][0]:
            return stops[0][1]
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t <= t1:
                k = (t - t0) / (t1 - t0) if t1 > t0 else 1.0
                return tuple(p + (q - p) * k for p, q in zip(c0, c1))
        return stops[-1][1]
    return paint


def render(source, size, bpp):
    """Rasterise the drawing; returns rows of (r, g, b, a) bytes, straight alpha."""
    canvas = [[[0.0, 0.0, 0.0, 0.0] for _ in range(size)] for _ in range(size)]
    for shape in source["shapes"]:
        if size < shape.get("min_size", 0) or size > shape.get("max_size", 1 << 30):
            continue
        if bpp < shape.get("min_bpp", 0):
            continue
        cov = coverage(shape_contours(shape, size), size)
        paint = make_paint(shape["fill"], size)
        opacity = shape.get("opacity", 1.0)
        for y in range(size):
            for x in range(size):
                c = cov[y][x]
                if c <= 0.0:
                    continue
                r, g, b, a = paint(x + 0.5, y + 0.5)
                a *= opacity * min(c, 1.0)
                px = canvas[y][x]
                keep = 1.0 - a
                px[0] = r * a + px[0] * keep   # premultiplied "over"
                px[1] = g * a + px[1] * keep
                px[2] = b * a + px[2] * keep
                px[3] = a + px[3] * keep
    rows = []
    for y in range(size):
        row = []
        for r, g, b, a in canvas[y]:
            a8 = to_byte(a)
            if a8 == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((to_byte(r / a), to_byte(g / a), to_byte(b / a), a8))
        rows.append(row)
    return rows


def to_byte(v):
    return max(0, min(255, int(v * 255.0 + 0.5)))


# ---------------------------------------------------------------- palettes

def nearest(palette, rgb, cache):
    hit = cache.get(rgb)
    if hit is None:
        r, g, b = rgb
        best, hit = None, 0
        for i, (pr, pg, pb) in enumerate(palette):
            d = (r - pr) ** 2 + (g - pg) ** 2 + (b - pb) ** 2
            if best is None or d < best:   # strict: lowest index wins ties
                best, hit = d, i
        cache[rgb] = hit
    return hit


def median_cut(colours, count):
    """Deterministic median cut over a {rgb: pixel count} histogram."""
    boxes = [sorted(colours.items())]
    while len(boxes) < count:
        best, best_key = None, None
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            spans = [max(c[0][k] for c in box) - min(c[0][k] for c in box) for k in range(3)]
            key = (max(spans) * sum(n for _, n in box), -i)
            if best_key is None or key > best_key:
                best, best_key = i, key
        if best is None:
            break
        box = boxes.pop(best)
        spans = [max(c[0][k] for c in box) - min(c[0][k] for c in box) for k in range(3)]
        axis = spans.index(max(spans))
        box.sort(key=lambda c: (c[0][axis], c[0]))
        total = sum(n for _, n in box)
        acc, cut = 0, 1
        for j, (_, n) in enumerate(box):
            acc += n
            if acc * 2 >= total:
                cut = min(max(j + 1, 1), len(box) - 1)
                break
        boxes[best:best] = [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(n for _, n in box)
        palette.append(tuple((sum(c[k] * n for c, n in box) + total // 2) // total
                             for k in range(3)))
    return palette


def palette_256(pixels):
    # Black goes first (see VGA16); the remaining 255 entries follow the
    # image's own colours, which keeps the warm gradient free of banding.
    hist = {}
    for r, g, b, a in pixels:
        if a >= 128:
            hist[(r, g, b)] = hist.get((r, g, b), 0) + 1
    palette = [(0, 0, 0)] + median_cut(hist, 255)
    return palette + [(0, 0, 0)] * (256 - len(palette))


# ---------------------------------------------------------------- encoders

def png_bytes(rows):
    height, width = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)   # filter type None: simple and plenty small enough
        for px in row:
            raw.extend(px)

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def and_mask(rows):
    size = len(rows)
    stride = ((size + 31) // 32) * 4
    out = bytearray()
    for row in reversed(rows):   # DIBs are stored bottom-up
        line = bytearray(stride)
        for x, px in enumerate(row):
            if px[3] < 128:
                line[x >> 3] |= 0x80 >> (x & 7)
        out += line
    return bytes(out)


def dib_bytes(rows, bpp):
    size = len(rows)
    stride = ((size * bpp + 31) // 32) * 4
    if bpp == 32:
        palette = []
    elif bpp == 8:
        palette = palette_256([px for row in rows for px in row])
    elif bpp == 4:
        palette = VGA16
    else:
        raise ValueError(bpp)

    cache = {}
    xor = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, (r, g, b, a) in enumerate(row):
            if bpp == 32:
                line[x * 4:x * 4 + 4] = bytes((b, g, r, a))
                continue
            index = 0 if a < 128 else nearest(palette, (r, g, b), cache)
            if bpp == 8:
                line[x] = index
            elif x & 1:
                line[x >> 1] |= index
            else:
                line[x >> 1] |= index << 4
        xor += line
    mask = and_mask(rows)

    # Height counts XOR image and AND mask together, as icon DIBs require.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bpp, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + pal + bytes(xor) + mask


def ico_bytes(images):
    """images: list of (size, bpp, payload)."""
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    body = b""
    for size, bpp, data in images:
        dim = 0 if size >= 256 else size
        colours = 16 if bpp == 4 else 0
        directory += struct.pack("<BBBBHHII", dim, dim, colours, 0, 1, bpp,
                                 len(data), offset + len(body))
        body += data
    return directory + body


# ---------------------------------------------------------------- main

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print("wrote %s (%d bytes)" % (os.path.relpath(path, HERE), len(data)))


def main():
    with open(SOURCE, encoding="utf-8") as f:
        source = json.load(f)

    drawings = {}

    def drawing(size, bpp):
        if (size, bpp) not in drawings:
            drawings[size, bpp] = render(source, size, bpp)
        return drawings[size, bpp]

    pngs = {s: png_bytes(drawing(s, 32)) for s in PNG_SIZES}

    images = []
    for size, bpp in ICO_LAYOUT:
        if size >= 256:
            # Vista and later read PNG here; a 256 pixel DIB would be ~256 KiB.
            data = pngs[size] if size in pngs else png_bytes(drawing(size, 32))
        else:
            data = dib_bytes(drawing(size, bpp), bpp)
        images.append((size, bpp, data))

    write(os.path.join(HERE, "lumivo.ico"), ico_bytes(images))
    for s in PNG_SIZES:
        write(os.path.join(HERE, "hicolor", "%dx%d" % (s, s), "lumivo.png"), pngs[s])
    return 0


if __name__ == "__main__":
    sys.exit(main())
