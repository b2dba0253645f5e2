#!/usr/bin/env python3
"""Makes the game's generated content under game/base_p: the textures "Fizzor"
and "Background", the particle textures under textures/Particles, and the font
files under the names the resource description uses, copied from Debian's
DejaVu fonts. Standard library only: PNG files are written here with zlib.

Usage: make_content.py <base_p folder> [<font folder>]
"""
import math
import os
import random
import shutil
import struct
import sys
import zlib


def write_png(path, width, height, pixel):
    """Writes an 8-bit RGBA PNG; pixel(x, y) gives (r, g, b, a) with y down."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(c))) for c in pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png)
    os.replace(tmp, path)


def radial(size, profile):
    """A white disc whose alpha follows profile(d), d the distance from the centre
    in radii (0 to 1 inside)."""
    c = (size - 1) / 2.0

    def pixel(x, y):
        d = math.hypot(x - c, y - c) / (size / 2.0)
        return (255, 255, 255, 255 * profile(d)) if d < 1.0 else (255, 255, 255, 0)

    return pixel


def fizzor(d):
    # A bright ring around a softer core: tinted by the game colour when drawn.
    ring = math.exp(-((d - 0.8) / 0.1) ** 2)
    core = 0.55 * (1.0 - d * d)
    return min(1.0, ring + core)


def glow(d):
    return (1.0 - d) ** 2


def spark(d):
    return math.exp(-(d / 0.25) ** 2)


def star(size):
    c = (size - 1) / 2.0

    def pixel(x, y):
        dx, dy = abs(x - c) / c, abs(y - c) / c
        a = max(math.exp(-(dx / 0.08) ** 2) * (1 - dy), math.exp(-(dy / 0.08) ** 2) * (1 - dx))
        a = max(a, math.exp(-((dx * dx + dy * dy) / 0.05)))
        return (255, 255, 255, 255 * min(1.0, a))

    return pixel


def background(width, height):
    rng = random.Random(20261212)
    stars = {}
    for _ in range(400):
        stars[(rng.randrange(width), rng.randrange(height))] = rng.uniform(80, 255)

    def pixel(x, y):
        t = y / (height - 1)  # 0 at the top
        r = 8 + 20 * t
        g = 10 + 14 * t
        b = 40 + 50 * (1 - t) * t * 4 * 0.5 + 20 * t
        # A faint warm haze over the bottom edge, where the background effect burns.
        haze = math.exp(-(((x - width / 2) / (width * 0.45)) ** 2 + ((height - y) / (height * 0.25)) ** 2))
        r += 90 * haze
        g += 35 * haze
        s = stars.get((x, y))
        if s is not None:
            r = g = b = s
        return (r, g, b, 255)

    return pixel


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    base = sys.argv[1]
    fonts = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/fonts/truetype/dejavu"
    particles = os.path.join(base, "textures", "Particles")
    os.makedirs(particles, exist_ok=True)
    write_png(os.path.join(base, "textures", "Fizzor.png"), 64, 64, radial(64, fizzor))
    write_png(os.path.join(base, "textures", "Background.png"), 1024, 768, background(1024, 768))
    write_png(os.path.join(particles, "glow.png"), 32, 32, radial(32, glow))
    write_png(os.path.join(particles, "spark.png"), 16, 16, radial(16, spark))
    write_png(os.path.join(particles, "star.png"), 32, 32, star(32))

    font_dir = os.path.join(base, "font")
    os.makedirs(font_dir, exist_ok=True)
    for source, name in (("DejaVuSans.ttf", "arial.ttf"), ("DejaVuSans-Bold.ttf", "BauhausCTT-Regular.ttf")):
        shutil.copyfile(os.path.join(fonts, source), os.path.join(font_dir, name))


if __name__ == "__main__":
    main()
