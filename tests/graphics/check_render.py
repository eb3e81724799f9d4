#!/usr/bin/env python3
"""Renders a PostScript export with Ghostscript and checks it against the
committed reference picture and against positions worked out by hand.

usage: check_render.py GS FILE.ps REFERENCE.png WORKDIR
"""
import os
import struct
import subprocess
import sys
import zlib


def read_png(path):
    data = open(path, 'rb').read()
    pos, width, height, idat = 8, 0, 0, b''
    while pos < len(data):
        n = struct.unpack('>I', data[pos:pos + 4])[0]
        kind, chunk = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            width, height = struct.unpack('>II', chunk[:8])
        elif kind == b'IDAT':
            idat += chunk
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride, rows, prev = width * 3, [], bytearray(width * 3)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 3] if x >= 3 else 0
            b = prev[x]
            c = prev[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def main():
    gs, ps, reference, work = sys.argv[1:5]
    out = os.path.join(work, 'rendered.png')
    subprocess.run([gs, '-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=png16m', '-r144', '-g1220x976',
                    '-sOutputFile=' + out, ps], check=True)
    width, height, rows = read_png(out)
    rw, rh, ref = read_png(reference)
    assert (width, height) == (rw, rh) == (1220, 976), (width, height, rw, rh)
    differ = sum(1 for y in range(height) for x in range(width) if rows[y][3 * x:3 * x + 3] != ref[y][3 * x:3 * x + 3])
    share = differ / (width * height)
    failures = []
    if share > 0.005:
        failures.append('%.3f %% of the pixels differ from the reference' % (100 * share))

    def pixel(x, y):
        return tuple(rows[y][3 * x:3 * x + 3])

    def dark_rows():
        return [y for y in range(height) if sum(1 for x in range(width) if sum(pixel(x, y)) < 600) > 500]

    def near(found, want):
        return any(abs(f - want) <= 2 for f in found)

    full_rows = dark_rows()
    columns = [x for x in range(width) if sum(1 for y in range(height) if sum(pixel(x, y)) < 600) > 500]
    for want in (902, 73):
        if not near(full_rows, want):
            failures.append('no frame row near %d' % want)
    for want in (63, 1157):
        if not near(columns, want):
            failures.append('no frame column near %d' % want)
    if not near(full_rows, 695):
        failures.append('no line at VGR near row 695')
    # The two series: a run of one colour from column 142 to 1077.
    for row, colour, name in ((280, (0, 0, 0), 'Y'), (545, (0, 0, 255), 'W')):
        best = None
        for y in range(row - 2, row + 3):
            xs = [x for x in range(100, 1120) if pixel(x, y) == colour]
            if xs and (best is None or len(xs) > len(best[1])):
                best = (y, xs)
        if best is None:
            failures.append('%s: nothing of colour %s near row %d' % (name, colour, row))
            continue
        xs = best[1]
        if abs(xs[0] - 142) > 2 or abs(xs[-1] - 1077) > 2:
            failures.append('%s runs from %d to %d, not 142 to 1077' % (name, xs[0], xs[-1]))
    if failures:
        print('\n'.join(failures))
        sys.exit(1)


if __name__ == '__main__':
    main()
