#!/usr/bin/env python3
"""Draws the Korvel logo mark and logo as PNG files (standard library only)."""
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


if __name__ == "__main__":
    folder = sys.argv[1]
    render(144, folder + "/logo_mark.png")
    render(256, folder + "/logo.png")
