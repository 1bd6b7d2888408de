#!/usr/bin/env python3
"""Draws the Korvel logo mark and logo as PNG files, and the desktop icons
(hicolor PNGs at the usual sizes and the same mark as SVG), with the standard
library only."""
import struct
import sys
import zlib


def inside_round_rect(x, y, size, radius):
    cx = min(max(x, radius), size - radius)
    cy = min(max(y, radius), size - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_arrow(x, y, s):
    # A downward arrow over a tray, in unit coordinates of the mark.
    u, v = x / s, y / s
    shaft = 0.44 <= u <= 0.56 and 0.20 <= v <= 0.55
    head = v >= 0.45 and v <= 0.68 and abs(u - 0.5) <= (0.68 - v) * 1.05
    tray = 0.74 <= v <= 0.82 and 0.24 <= u <= 0.76
    return shaft or head or tray


def render(size, path, sample=3):
    big = size * sample
    radius = big * 0.22
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(sample):
                for sx in range(sample):
                    x = px * sample + sx + 0.5
                    y = py * sample + sy + 0.5
                    if not inside_round_rect(x, y, big, radius):
                        continue
                    t = (x + y) / (2 * big)
                    if inside_arrow(x, y, big):
                        colour = (255, 255, 255)
                    else:
                        colour = (int(0x3D + (0x6A - 0x3D) * t), int(0x8B + (0x5C - 0x8B) * t), int(0xFD + (0xFF - 0xFD) * t))
                    acc[0] += colour[0]
                    acc[1] += colour[1]
                    acc[2] += colour[2]
                    acc[3] += 255
            n = sample * sample
            alpha = acc[3] / n
            if alpha > 0:
                row += bytes([int(acc[0] / (acc[3] / 255)), int(acc[1] / (acc[3] / 255)), int(acc[2] / (acc[3] / 255)), int(alpha)])
            else:
                row += bytes([0, 0, 0, 0])
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def svg():
    # The same shapes as inside_round_rect and inside_arrow on a 1x1 square.
    head = " ".join("%g,%g" % p for p in ((0.5 - 0.23 * 1.05, 0.45), (0.5 + 0.23 * 1.05, 0.45), (0.5, 0.68)))
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 1 1">\n'
        '  <defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">'
        '<stop offset="0" stop-color="#3D8BFD"/><stop offset="1" stop-color="#6A5CFF"/></linearGradient></defs>\n'
        '  <rect width="1" height="1" rx="0.22" fill="url(#g)"/>\n'
        '  <g fill="#FFFFFF">\n'
        '    <rect x="0.44" y="0.20" width="0.12" height="0.35"/>\n'
        '    <polygon points="%s"/>\n'
        '    <rect x="0.24" y="0.74" width="0.52" height="0.08"/>\n'
        '  </g>\n'
        '</svg>\n' % head)


if __name__ == "__main__":
    folder = sys.argv[1]
    render(144, folder + "/logo_mark.png")
    render(256, folder + "/logo.png")
    # The desktop's icons: icons/<size>.png and icons/scalable.svg.
    import os
    os.makedirs(folder + "/icons", exist_ok=True)
    for size in ICON_SIZES:
        render(size, "%s/icons/%d.png" % (folder, size))
    with open(folder + "/icons/scalable.svg", "w") as out:
        out.write(svg())
