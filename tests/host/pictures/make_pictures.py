#!/usr/bin/env python3
"""Makes the pictures that both builds of the demo must read alike, into this script's folder.

The JPEG files come from cjpeg (libjpeg-turbo's programs) and ImageMagick's convert, the PNG files
from this script alone. The files are kept in the repository, so this is run only to make them
anew, with `python3 make_pictures.py [path of ImageMagick's convert]`.
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CONVERT = sys.argv[1] if len(sys.argv) > 1 else "convert"


def plasma(x, y, channel):
    """0 to 1: waves of a few sizes, bent, so that neighbouring pixels differ everywhere."""
    phase = 2.1 * channel
    value = (math.sin(0.23 * x + 1.7 * math.sin(0.13 * y + phase))
             + math.sin(0.31 * math.hypot(x - 21 + 5 * channel, y - 17))
             + 0.6 * math.sin(0.9 * x + phase) * math.cos(0.7 * y - phase))
    return (value + 2.6) / 5.2


def clamp(value, top):
    return max(0, min(top, round(value * top)))


# --- JPEG ---

JPEG_SIZE = (64, 48)


def rgb_source(bar):
    """A PPM of the plasma, its last three columns saturated blue where `bar`."""
    width, height = JPEG_SIZE
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            if bar and x >= width - 3:
                pixels += bytes((0, 0, 255))
            else:
                pixels += bytes(clamp(plasma(x, y, c), 255) for c in range(3))
    return b"P6 %d %d 255\n" % (width, height) + pixels


def cjpeg(source, *options):
    return subprocess.run(["cjpeg", *options], input=source, stdout=subprocess.PIPE,
                          check=True).stdout


def converted(source, *options):
    with tempfile.TemporaryDirectory() as folder:
        ppm, jpeg = os.path.join(folder, "in.ppm"), os.path.join(folder, "out.jpg")
        with open(ppm, "wb") as file:
            file.write(source)
        subprocess.run([CONVERT, ppm, *options, jpeg], check=True)
        with open(jpeg, "rb") as file:
            return file.read()


def marker_at(jpeg, code):
    """Where the first marker of this code stands, walking the segments before the first scan."""
    at = 2
    while jpeg[at + 1] != code:
        at += 2 + struct.unpack(">H", jpeg[at + 2:at + 4])[0]
    return at


def cut_and_closed(jpeg):
    """Cut in the middle of the scan's data, where no 0xFF ends it, and ended with EOI."""
    cut = marker_at(jpeg, 0xDA) + (len(jpeg) - marker_at(jpeg, 0xDA)) // 2
    while jpeg[cut - 1] == 0xFF:
        cut -= 1
    return jpeg[:cut] + b"\xff\xd9"


def before_frame(jpeg, inserted):
    at = marker_at(jpeg, 0xC0)
    return jpeg[:at] + inserted + jpeg[at:]


# --- PNG ---

PNG_SIZE = (32, 24)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(
        ">I", zlib.crc32(kind + data))


def paeth(left, up, up_left):
    guess = left + up - up_left
    return min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
               (abs(guess - up_left), 2, up_left))[2]


def filtered(rows, step):
    """Rows of bytes, each behind its filter type; the five types take turns, row by row, so that
    each one's undoing is read. `step` is the bytes of a pixel."""
    raw, above = b"", bytes(len(rows[0]))
    for y, row in enumerate(rows):
        kind = y % 5
        out = bytearray([kind])
        for i, byte in enumerate(row):
            left = row[i - step] if i >= step else 0
            up_left = above[i - step] if i >= step else 0
            guess = (0, left, above[i], (left + above[i]) // 2,
                     paeth(left, above[i], up_left))[kind]
            out.append((byte - guess) & 0xFF)
        raw += bytes(out)
        above = row
    return raw


def png(colour_type, depth, rows, extra=b"", interlaced=False, level=9, size=PNG_SIZE):
    """Rows of samples, each a list, into a PNG; with `interlaced`, in Adam7's seven passes."""
    width, height = size
    sample = ">H" if depth == 16 else "B"
    channels = len(rows[0]) // width
    step = channels * depth // 8

    def packed(row):
        return b"".join(struct.pack(sample, value) for value in row)

    if interlaced:
        raw = b""
        for x0, y0, dx, dy in ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4),
                               (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)):
            raw += filtered([packed([value for x in range(x0, width, dx)
                                     for value in rows[y][channels * x:channels * (x + 1)]])
                             for y in range(y0, height, dy)], step)
    else:
        raw = filtered([packed(row) for row in rows], step)
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, int(interlaced))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra
            + chunk(b"IDAT", zlib.compress(raw, level)) + chunk(b"IEND", b""))


def samples(channels, depth):
    """The plasma in 1 to 4 channels; grey is its first, alpha a wave of its own."""
    width, height = PNG_SIZE
    top = (1 << depth) - 1
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            colours = [plasma(x, y, c) for c in range(3 if channels >= 3 else 1)]
            if channels in (2, 4):
                colours.append(0.5 + 0.5 * math.cos(0.4 * x - 0.3 * y))
            row += [clamp(value, top) for value in colours]
        rows.append(row)
    return rows


def palette_png():
    """Indices of a palette of 64 colours, a few of them partly transparent under tRNS."""
    width, height = PNG_SIZE
    palette = b"".join(bytes(clamp(plasma(3 * i, 2 * i, c), 255) for c in range(3))
                       for i in range(64))
    alpha = bytes(255 - 40 * i for i in range(6))
    rows = [[int(63 * plasma(x, y, 0)) for x in range(width)] for y in range(height)]
    return png(3, 8, rows, chunk(b"PLTE", palette) + chunk(b"tRNS", alpha))


def rounding_tie():
    """48 x 24 pixels of noise, cut from 672 x 432 of random() at seed 1 at (120, 198). Encoded in
    layout 3 at quantiser scale 204, one coefficient of plane 0's block at (12, 0), over its step,
    is the largest float below one half: a rounding that adds one half and cuts makes it 1."""
    left, top, width, height = 120, 198, 48, 24
    generator = random.Random(1)
    pixels = [[int(256 * generator.random()) for _ in range(3 * 672)] for _ in range(top + height)]
    return png(2, 8, [row[3 * left:3 * (left + width)] for row in pixels[top:]],
               size=(width, height))


def changed_under_crc(file):
    """One sample byte of a stored (uncompressed) zlib stream changed and the IDAT CRC made
    anew, so that the stream still inflates and only its Adler-32 checksum is wrong."""
    at = file.index(b"IDAT")
    length = struct.unpack(">I", file[at - 4:at])[0]
    data = bytearray(file[at + 4:at + 4 + length])
    data[len(data) // 2] ^= 0x40
    return file[:at - 4] + chunk(b"IDAT", bytes(data)) + file[at + 8 + length:]


def main():
    plain, bar = rgb_source(False), rgb_source(True)
    baseline = cjpeg(plain)
    pictures = {
        "jpeg-420.jpg": baseline,
        "jpeg-422-bar.jpg": cjpeg(bar, "-sample", "2x1"),
        "jpeg-440.jpg": cjpeg(plain, "-sample", "1x2"),
        "jpeg-grey-progressive.jpg": cjpeg(plain, "-grayscale", "-progressive"),
        "jpeg-arithmetic.jpg": cjpeg(plain, "-arithmetic"),
        "jpeg-restarts.jpg": cjpeg(plain, "-restart", "1"),
        "jpeg-rgb.jpg": cjpeg(plain, "-rgb"),
        "jpeg-cmyk.jpg": converted(plain, "-colorspace", "CMYK"),
        "jpeg-cut-and-closed.jpg": cut_and_closed(baseline),
        # TEM stands alone, with no length.
        "jpeg-tem.jpg": before_frame(baseline, b"\xff\x01"),
        # Arithmetic-coding conditioning for DC table 0, of the default bounds 0 and 1.
        "jpeg-dac.jpg": before_frame(baseline, b"\xff\xcc\x00\x04\x00\x10"),
    }
    for name, (colour_type, channels) in {"grey": (0, 1), "rgb": (2, 3), "grey-alpha": (4, 2),
                                          "rgba": (6, 4)}.items():
        for depth in (8, 16):
            pictures["png-%s-%d.png" % (name, depth)] = png(colour_type, depth,
                                                            samples(channels, depth))
    pictures["png-palette-8.png"] = palette_png()
    pictures["png-rgba-16-adam7.png"] = png(6, 16, samples(4, 16), interlaced=True)
    pictures["png-rounding-tie.png"] = rounding_tie()
    pictures["png-changed-under-crc.png"] = changed_under_crc(
        png(2, 8, samples(3, 8), level=0))
    for name, data in pictures.items():
        with open(os.path.join(HERE, name), "wb") as file:
            file.write(data)


if __name__ == "__main__":
    main()
