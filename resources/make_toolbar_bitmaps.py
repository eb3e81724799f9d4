#!/usr/bin/env python3
"""Draws the windowed program's toolbar bitmaps, cursors and icon.

Writes resources/toolbar/*.bmp (the 30 x 24 button frames "TOOL1" and "TOOL2"
and a 27 x 21 face for each button id, light grey 192,192,192 where the
button shows through), resources/nodrops.cur, resources/dropfiles.cur and
resources/stdapplic.ico. Plain standard library; run it from anywhere:
    python3 resources/make_toolbar_bitmaps.py
The files it writes are committed; the build does not run it.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

GREY = (192, 192, 192)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
DARK = (128, 128, 128)

# A 5 x 7 capital font for the face labels.
FONT = {
    'A': ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    'B': ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    'C': ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    'D': ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    'F': ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    'G': ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    'H': ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    'I': ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    'L': ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    'M': ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    'N': ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    'O': ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    'P': ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    'R': ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    'S': ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    'T': ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    'U': ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    'V': ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    'W': ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    'X': ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    'Y': ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
}

# Button id: (label, colour of the label and of the bar under it).
FACES = {
    101: ("UNDO", (0, 0, 128)),
    111: ("OPEN", (128, 96, 0)),
    121: ("SAVE", (0, 0, 160)),
    131: ("PRNT", (0, 0, 0)),
    141: ("EXIT", (128, 0, 0)),
    151: ("ALL", (0, 96, 0)),
    161: ("STOP", (200, 0, 0)),
    171: ("LAY", (0, 96, 128)),
    201: ("TSG", (0, 0, 160)),
    202: ("HIST", (0, 0, 160)),
    203: ("BOX", (0, 0, 160)),
    204: ("STAT", (0, 0, 160)),
    205: ("ACF", (0, 0, 160)),
    206: ("VIEW", (0, 0, 0)),
    207: ("COV", (0, 0, 160)),
    211: ("NEW", (0, 96, 0)),
    212: ("REN", (0, 96, 0)),
    1001: ("INS", (0, 96, 0)),
    1002: ("DEL", (128, 0, 0)),
    1003: ("NA", (0, 0, 0)),
    1004: ("MAX", (0, 0, 128)),
    1005: ("MIN", (0, 0, 128)),
    3001: ("EDIT", (0, 0, 128)),
    3002: ("RDY", (0, 96, 0)),
    3003: ("RUN", (0, 128, 0)),
    3004: ("IN", (0, 0, 128)),
    3005: ("OUT", (0, 0, 128)),
    3006: ("CLR", (128, 0, 0)),
    3007: ("FN", (0, 0, 0)),
    3008: ("SPL", (0, 0, 0)),
    3009: ("SPLV", (0, 0, 0)),
    4001: ("FREE", (0, 0, 0)),
    4002: ("FIX", (0, 0, 0)),
    4003: ("BW", (0, 0, 0)),
    4004: ("COL", (160, 0, 0)),
}


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def write_bmp(path, pixels):
    """A 24-bit bottom-up BMP."""
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    rows = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        rows += line + bytes(stride - len(line))
    header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(rows), 0, 0, 14 + 40)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + rows)


def frame(pressed):
    """A 30 x 24 button: raised, or sunk in when pressed."""
    w, h = 30, 24
    p = canvas(w, h, GREY)
    outer_lit, outer_shade = (BLACK, WHITE) if pressed else (WHITE, BLACK)
    inner_shade = DARK
    for x in range(w):
        p[0][x] = outer_lit
        p[h - 1][x] = outer_shade
    for y in range(h):
        p[y][0] = outer_lit
        p[y][w - 1] = outer_shade
    if pressed:
        for x in range(1, w - 1):
            p[1][x] = inner_shade
        for y in range(1, h - 1):
            p[y][1] = inner_shade
    else:
        for x in range(1, w - 1):
            p[h - 2][x] = inner_shade
        for y in range(1, h - 1):
            p[y][w - 2] = inner_shade
    return p


def face(label, colour):
    w, h = 27, 21
    p = canvas(w, h, GREY)
    text_width = len(label) * 6 - 1
    x0 = (w - text_width) // 2
    y0 = 5
    for i, ch in enumerate(label):
        for dy, bits in enumerate(FONT[ch]):
            for dx, bit in enumerate(bits):
                if bit == '1':
                    p[y0 + dy][x0 + i * 6 + dx] = colour
    for x in range(x0, x0 + text_width):
        p[y0 + 9][x] = colour
    return p


def ico_image_32(pixels):
    """A 32-bit DIB of an icon or cursor with an opaque AND mask."""
    h, w = len(pixels), len(pixels[0])
    xor = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    mask_stride = ((w + 31) // 32) * 4
    and_mask = bytearray()
    for row in reversed(pixels):
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        and_mask += line
    info = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return info + xor + and_mask


def write_icon_file(path, pixels, kind, hotspot=(0, 0)):
    """kind 1 an icon, 2 a cursor (with its hot spot)."""
    image = ico_image_32(pixels)
    h, w = len(pixels), len(pixels[0])
    if kind == 1:
        planes, bits = 1, 32
    else:
        planes, bits = hotspot
    head = struct.pack('<HHH', 0, kind, 1)
    entry = struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, planes, bits, len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(head + entry + image)


def icon():
    """The program's icon: a small chart, a rising line on a white sheet."""
    n = 32
    clear = (0, 0, 0, 0)
    p = [[clear] * n for _ in range(n)]
    for y in range(2, 30):
        for x in range(2, 30):
            edge = x in (2, 29) or y in (2, 29)
            p[y][x] = (0, 0, 128, 255) if edge else (255, 255, 255, 255)
    for x in range(5, 27):  # axes
        p[26][x] = (0, 0, 0, 255)
    for y in range(5, 27):
        p[y][5] = (0, 0, 0, 255)
    points = [(6, 24), (10, 20), (14, 22), (18, 14), (22, 16), (26, 7)]
    for (xa, ya), (xb, yb) in zip(points, points[1:]):
        steps = max(abs(xb - xa), abs(yb - ya))
        for s in range(steps + 1):
            x = xa + (xb - xa) * s // steps
            y = ya + (yb - ya) * s // steps
            for dy in (0, 1):
                p[y + dy][x] = (200, 0, 0, 255)
    return p


ARROW = [
    "X",
    "XX",
    "X.X",
    "X..X",
    "X...X",
    "X....X",
    "X.....X",
    "X......X",
    "X.......X",
    "X........X",
    "X.....XXXXX",
    "X..X..X",
    "X.X X..X",
    "XX  X..X",
    "X    X..X",
    "     X..X",
    "      X..X",
    "      X..X",
    "       XX",
]


def cursor(symbol):
    n = 32
    clear = (0, 0, 0, 0)
    p = [[clear] * n for _ in range(n)]
    for y, row in enumerate(ARROW):
        for x, c in enumerate(row):
            if c == 'X':
                p[y][x] = (0, 0, 0, 255)
            elif c == '.':
                p[y][x] = (255, 255, 255, 255)
    symbol(p)
    return p


def no_drops(p):
    """A struck-through circle beside the arrow."""
    cx, cy = 22, 22
    for y in range(14, 31):
        for x in range(14, 31):
            d2 = (x - cx) ** 2 + (y - cy) ** 2
            on_slash = abs((x - cx) - (y - cy)) <= 1 and d2 <= 49
            if 30 <= d2 <= 56 or on_slash:
                p[y][x] = (200, 0, 0, 255)
            elif d2 < 30:
                p[y][x] = (255, 255, 255, 255)


def drop_files(p):
    """A sheet with a plus sign beside the arrow."""
    for y in range(16, 31):
        for x in range(16, 28):
            edge = x in (16, 27) or y in (16, 30)
            p[y][x] = (0, 0, 0, 255) if edge else (255, 255, 255, 255)
    for i in range(19, 28):
        p[23][i - 1] = (0, 128, 0, 255)
        p[i][21] = (0, 128, 0, 255)


def main():
    out = os.path.join(HERE, 'toolbar')
    os.makedirs(out, exist_ok=True)
    write_bmp(os.path.join(out, 'tool1.bmp'), frame(False))
    write_bmp(os.path.join(out, 'tool2.bmp'), frame(True))
    for ident, (label, colour) in sorted(FACES.items()):
        write_bmp(os.path.join(out, 'face%d.bmp' % ident), face(label, colour))
    write_icon_file(os.path.join(HERE, 'stdapplic.ico'), icon(), 1)
    write_icon_file(os.path.join(HERE, 'nodrops.cur'), cursor(no_drops), 2, (0, 0))
    write_icon_file(os.path.join(HERE, 'dropfiles.cur'), cursor(drop_files), 2, (0, 0))


if __name__ == '__main__':
    main()
