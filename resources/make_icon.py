#!/usr/bin/env python3
"""Draws tesk's application icon (a tiled texture swatch with a mip ladder)
and writes it as resources/tesk.ico: 32x32 and 16x16, 32-bit with alpha,
and as resources/tesk.png (128x128) for the Linux desktop entry."""
import struct
import sys
import zlib


def pixel(x, y, size):
    s = size / 32.0
    # A rounded swatch of grey-green tiles, with a ladder of smaller squares
    # (the mip levels) along its right edge.
    if x < 2 * s or y < 2 * s or x >= size - 2 * s or y >= size - 2 * s:
        return (0, 0, 0, 0)
    if x >= 21 * s:
        for top, side in ((3, 8), (12, 5), (18, 3), (22, 2)):
            if top * s <= y < (top + side) * s and 22 * s <= x < (22 + side) * s:
                return (60, 170, 90, 255)
        return (0, 0, 0, 0)
    tile = (int(x / (6 * s)) + int(y / (6 * s))) % 2
    edge = x < 3 * s or y < 3 * s or x >= 20 * s or y >= size - 3 * s
    if edge:
        return (40, 60, 45, 255)
    return (70, 150, 90, 255) if tile else (110, 190, 120, 255)


def image(size):
    rows = []
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = pixel(x, y, size)
            rows.append(struct.pack("BBBB", b, g, r, a))
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    mask = b"\0" * (mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def png(size):
    raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *pixel(x, y, size)) for x in range(size))
                   for y in range(size))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main(path):
    images = [image(32), image(16)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))
    with open(path[: -len(".ico")] + ".png" if path.endswith(".ico") else path + ".png", "wb") as f:
        f.write(png(128))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tesk.ico")
