#!/usr/bin/env python3
"""Usage: xpm_to_ico.py ICON.xpm.h OUT.ico

Writes the program's XPM icon (a C header holding one XPM image of at most 16 colours) as a
Windows .ico of the same pixels: one 4-bit image, "None" transparent through the AND mask."""
import re
import struct
import sys


def read_xpm(path):
    strings = re.findall(r'"((?:[^"\\]|\\.)*)"', open(path, encoding="ascii").read())
    width, height, colours, chars = map(int, strings[0].split()[:4])
    palette = {}
    for line in strings[1 : 1 + colours]:
        key, rest = line[:chars], line[chars:].split()
        value = rest[rest.index("c") + 1]
        palette[key] = None if value.lower() == "none" else int(value.lstrip("#"), 16)
    rows = [[row[x * chars : (x + 1) * chars] for x in range(width)]
            for row in strings[1 + colours : 1 + colours + height]]
    if len(rows) != height or any(len(row) != width for row in rows):
        sys.exit(f"{path}: the pixel rows do not match the XPM header")
    return width, height, palette, rows


def ico(width, height, palette, rows):
    opaque = sorted({rgb for rgb in palette.values() if rgb is not None})
    if len(opaque) > 16:
        sys.exit("more than 16 colours: a 4-bit icon cannot hold them")
    colours = opaque + [0] * (16 - len(opaque))
    index = {rgb: i for i, rgb in enumerate(colours[: len(opaque)])}

    def padded(row_bytes):
        return row_bytes + b"\0" * (-len(row_bytes) % 4)

    pixels, mask = b"", b""
    for row in reversed(rows):  # bitmaps run bottom-up
        nibbles = [index.get(palette[key], 0) if palette[key] is not None else 0 for key in row]
        pixels += padded(bytes((nibbles[x] << 4) | nibbles[x + 1] for x in range(0, width, 2)))
        bits = [1 if palette[key] is None else 0 for key in row]
        mask += padded(bytes(int("".join(map(str, bits[x : x + 8])), 2)
                             for x in range(0, width, 8)))
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0,
                         len(pixels) + len(mask), 0, 0, 16, 0)
    table = b"".join(struct.pack("<BBBB", rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16, 0)
                     for rgb in colours)
    image = header + table + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack(
        "<BBBBHHII", width % 256, height % 256, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + image


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[2], "wb") as out:
        out.write(ico(*read_xpm(sys.argv[1])))
