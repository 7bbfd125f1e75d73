#!/usr/bin/env python3
"""Makes the Windows icon file of the window program from its PNG picture.

    python3 tools/make_icon.py src/app/resources/window-icon.png src/app/resources/window-icon.ico

The icon holds the picture at its own size (32x32) and at half that size (16x16, each pixel the
mean of four, weighted by their opacity), both as 32-bit images with an alpha channel and the
mask that older systems draw by. Python 3 standard library only; the same PNG gives the same bytes.
Reads 8-bit RGBA PNG pictures without interlacing, which is what window-icon.png is.
"""

import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        sys.exit(f"{path}: only 8-bit RGBA pictures without interlacing are read")
    return width, height, unfilter(zlib.decompress(idat), width, height)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height, bpp=4):
    """Undoes the PNG row filters; returns rows of RGBA tuples, top row first."""
    stride = width * bpp
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            predictor = [0, left, up, (left + up) // 2, paeth(left, up, corner)][kind]
            line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[x * bpp:x * bpp + bpp]) for x in range(width)])
        previous = line
    return rows


def halve(rows):
    """Each pixel of the result is the mean of four, colours weighted by their opacity."""
    result = []
    for y in range(0, len(rows), 2):
        line = []
        for x in range(0, len(rows[y]), 2):
            block = [rows[y][x], rows[y][x + 1], rows[y + 1][x], rows[y + 1][x + 1]]
            alpha = sum(p[3] for p in block)
            if alpha == 0:
                line.append((0, 0, 0, 0))
                continue
            colour = [round(sum(p[i] * p[3] for p in block) / alpha) for i in range(3)]
            line.append((*colour, round(alpha / 4)))
        result.append(line)
    return result


def icon_image(rows):
    """A 32-bit icon image: the header, the pixels bottom row first, then the 1-bit mask."""
    size = len(rows)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(pixels) + len(mask),
                         0, 0, 0, 0)
    return header + pixels + bytes(mask)


def write_ico(path, images):
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, bodies = b"", b""
    for size, body in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(body), offset)
        bodies += body
        offset += len(body)
    with open(path, "wb") as f:
        f.write(directory + entries + bodies)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    width, height, rows = read_png(sys.argv[1])
    if width != height or width % 2:
        sys.exit(f"{sys.argv[1]}: the picture must be square with an even size")
    small = halve(rows)
    write_ico(sys.argv[2], [(width, icon_image(rows)), (len(small), icon_image(small))])


if __name__ == "__main__":
    main()
