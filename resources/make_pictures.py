#!/usr/bin/env python3
"""Draws tesk's three built-in pictures (about picture, material badge, folder)
and writes them as palette-indexed C++ data to shell/pictures_data.cpp.

Each picture is drawn in RGB with 4x4 supersampling, then every pixel is mapped
to the nearest entry of a palette made of colour ramps. Rows are stored bottom
row first, palette entries as blue, green, red, 0; the transparent index is
kept out of the ramps so no drawn pixel lands on it."""
import math
import os
import sys

SUPER = 4


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def ramp(dark, light, count):
    return [tuple(int(round(c)) for c in mix(dark, light, i / max(count - 1, 1))) for i in range(count)]


def make_palette(size, ramps, transparent):
    entries = []
    for dark, light, count in ramps:
        entries += ramp(dark, light, count)
    entries += [(0, 0, 0)] * (size - 1 - len(entries))
    assert len(entries) == size - 1, (len(entries), size)
    if transparent is None:
        return entries + [(255, 255, 255)]
    # The transparent entry is magenta, and is never chosen for a drawn pixel.
    return entries[:transparent] + [(255, 0, 255)] + entries[transparent:]


def nearest(palette, colour, skip):
    best, best_d = 0, None
    for i, p in enumerate(palette):
        if i == skip:
            continue
        d = (p[0] - colour[0]) ** 2 * 3 + (p[1] - colour[1]) ** 2 * 4 + (p[2] - colour[2]) ** 2 * 2
        if best_d is None or d < best_d:
            best, best_d = i, d
    return best


def render(width, height, shade, palette, transparent):
    """shade(x, y) -> (r, g, b) or None (transparent); returns rows top first."""
    cache = {}
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            acc, covered = [0.0, 0.0, 0.0], 0
            for sy in range(SUPER):
                for sx in range(SUPER):
                    c = shade(x + (sx + 0.5) / SUPER, y + (sy + 0.5) / SUPER)
                    if c is not None:
                        covered += 1
                        for i in range(3):
                            acc[i] += c[i]
            if transparent is not None and covered * 2 < SUPER * SUPER:
                row.append(transparent)
                continue
            colour = tuple(int(round(a / max(covered, 1))) for a in acc)
            if colour not in cache:
                cache[colour] = nearest(palette, colour, transparent)
            row.append(cache[colour])
        rows.append(row)
    return rows


def rounded_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x < right and top <= y < bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


# A shaded ball, the usual preview of a material: light from the upper left.
def ball(x, y, cx, cy, r, base):
    dx, dy = (x - cx) / r, (y - cy) / r
    d2 = dx * dx + dy * dy
    if d2 > 1.0:
        return None
    if d2 > 0.84:
        return (30, 24, 20)
    nz = math.sqrt(max(0.0, 1.0 - d2))
    light = max(0.0, -0.5 * dx - 0.55 * dy + 0.67 * nz)
    colour = mix(tuple(c * 0.25 for c in base), base, light * 1.1)
    shine = max(0.0, light) ** 24
    return mix(colour, (255, 255, 255), shine)


# ---- folder, 64 x 64 on the file list's grey -----------------------------

GREY = (128, 128, 128)
MANILA_DARK, MANILA_LIGHT = (120, 84, 20), (255, 222, 130)


def folder(x, y):
    # Back panel with its tab, then the front panel leaning over it.
    back = rounded_rect(x, y, 5, 14, 59, 54, 3) or rounded_rect(x, y, 5, 9, 27, 18, 3)
    front = 21 <= y < 55 and 3 + (55 - y) * 0.12 <= x < 61 - (55 - y) * 0.02
    if front:
        edge = y < 22 or y >= 54 or x < 4 + (55 - y) * 0.12 or x >= 60 - (55 - y) * 0.02
        if edge:
            return mix(MANILA_DARK, (0, 0, 0), 0.3)
        t = (y - 21) / 34.0
        return mix(MANILA_LIGHT, mix(MANILA_DARK, MANILA_LIGHT, 0.55), t)
    if back:
        inner = rounded_rect(x, y, 6, 15, 58, 53, 2) or rounded_rect(x, y, 6, 10, 26, 17, 2)
        if not inner:
            return mix(MANILA_DARK, (0, 0, 0), 0.3)
        # A sheet of paper peeking out between the panels.
        if 10 <= x < 54 and 17 <= y < 24:
            return (245, 245, 240) if int(y) % 3 else (170, 180, 200)
        return mix(MANILA_DARK, MANILA_LIGHT, 0.45 - (y - 9) / 120.0)
    # A soft shadow on the grey.
    if 7 <= x < 63 and 24 <= y < 58 and not (x < 6 and y < 55):
        return mix(GREY, (40, 40, 40), 0.35)
    return GREY


FOLDER_RAMPS = [
    (MANILA_DARK, MANILA_LIGHT, 120),
    ((0, 0, 0), (255, 255, 255), 64),
    ((84, 59, 14), (120, 84, 20), 16),
    ((170, 180, 200), (245, 245, 240), 16),
    ((40, 40, 40), (150, 150, 150), 39),
]


# ---- material badge, 32 x 32 ----------------------------------------------

BADGE_BLUE = (70, 150, 255)


def badge(x, y):
    # A ball on a small chequered tile: drawn over a thumbnail's corner, it
    # marks the entry as a material.
    b = ball(x, y, 16.0, 16.0, 13.5, BADGE_BLUE)
    if b is not None:
        return b
    if rounded_rect(x, y, 1, 1, 31, 31, 5):
        if not rounded_rect(x, y, 2, 2, 30, 30, 4):
            return (30, 24, 20)
        return (235, 235, 235) if (int(x // 4) + int(y // 4)) % 2 else (160, 160, 160)
    return None


BADGE_RAMPS = [
    ((17, 37, 64), BADGE_BLUE, 36),
    (BADGE_BLUE, (255, 255, 255), 16),
    ((30, 24, 20), (30, 24, 20), 1),
    ((160, 160, 160), (235, 235, 235), 10),
]


# ---- about picture, 100 x 135 ---------------------------------------------

BRICK, MORTAR = (170, 70, 45), (200, 190, 170)
TILE_A, TILE_B = (70, 150, 90), (110, 190, 120)
BALL_GOLD = (240, 180, 60)


def brick_wall(x, y, left, top):
    u, v = x - left, y - top
    row = int(v // 8)
    shift = 8 if row % 2 else 0
    if v % 8 < 1.2 or (u + shift) % 16 < 1.2:
        return MORTAR
    grain = ((int(u + shift) // 16) * 7 + row * 3) % 5 / 16.0
    return mix(BRICK, (110, 40, 25), grain + v % 8 / 24.0)


def about(x, y):
    # A texture swatch with its mip levels stacked beside it, and the ball of
    # the material made from it, with a drop shadow under each.
    if rounded_rect(x, y, 4, 4, 68, 68, 3):
        if not rounded_rect(x, y, 5, 5, 67, 67, 2):
            return (25, 20, 20)
        return brick_wall(x, y, 5, 5)
    for left, top, side in ((72, 4, 24), (72, 32, 12), (72, 48, 6), (72, 58, 3)):
        if left <= x < left + side and top <= y < top + side:
            u, v = (x - left) * 64.0 / side, (y - top) * 64.0 / side
            return brick_wall(u + 5, v + 5, 5, 5)
    b = ball(x, y, 50.0, 100.0, 30.0, BALL_GOLD)
    if b is not None:
        return b
    # Chequered floor under the ball.
    if 8 <= x < 92 and 118 <= y < 133:
        t = (int((x - 50) / (6 + (y - 118) * 0.4) + 20) + int((y - 118) / 4)) % 2
        return mix(TILE_A if t else TILE_B, (20, 40, 25), 0.4 * (1 - (y - 118) / 15.0))
    return None


ABOUT_RAMPS = [
    ((110, 40, 25), BRICK, 40),
    ((100, 95, 85), MORTAR, 16),
    ((60, 45, 15), BALL_GOLD, 64),
    (BALL_GOLD, (255, 255, 255), 24),
    ((20, 40, 25), TILE_B, 48),
    (BRICK, MORTAR, 16),  # the antialiased edges between bricks and mortar
    ((0, 0, 0), (255, 255, 255), 47),
]


def c_array(name, values, per_line):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + ",".join(str(v) for v in values[i:i + per_line]) + ",")
    return "const uint8_t %s[%d] = {\n%s\n};\n" % (name, len(values), "\n".join(lines))


def picture(name, width, height, shade, palette_size, ramps, transparent):
    palette = make_palette(palette_size, ramps, transparent)
    rows = render(width, height, shade, palette, transparent)
    pixels = [i for row in reversed(rows) for i in row]  # bottom row first
    entries = [v for r, g, b in palette for v in (b, g, r, 0)]
    text = c_array("k%sPixels" % name, pixels, 32)
    text += c_array("k%sPalette" % name, entries, 32)
    return text


def main(out_path):
    body = "".join([
        picture("About", 100, 135, about, 256, ABOUT_RAMPS, 178),
        picture("Badge", 32, 32, badge, 64, BADGE_RAMPS, 36),
        picture("Folder", 64, 64, folder, 256, FOLDER_RAMPS, None),
    ])
    text = ("// The built-in pictures as palette-indexed data, bottom row first.\n"
            "// Generated by resources/make_pictures.py; edit the script, not this file.\n"
            "#include \"shell/pictures.h\"\n\n"
            "namespace tesk {\nnamespace {\n\n" + body + "\n}  // namespace\n\n"
            "const PictureData kAboutPictureData{100, 135, kAboutPixels, kAboutPalette, 256, 178};\n"
            "const PictureData kMaterialBadgeData{32, 32, kBadgePixels, kBadgePalette, 64, 36};\n"
            "const PictureData kFolderPictureData{64, 64, kFolderPixels, kFolderPalette, 256, kNoTransparentIndex};\n\n"
            "}  // namespace tesk\n")
    with open(out_path, "w", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "shell", "pictures_data.cpp"))
