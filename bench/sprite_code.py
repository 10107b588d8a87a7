#!/usr/bin/env python3
"""Compiled sprites on a 320 x 200 sheet of 16 x 16 sprites (20 x 12 of
them, each a blob of colours on transparent colour 0): terevox writes the
routines (--sprite-code=13h and modex, nasm syntax), nasm assembles them,
and every routine runs once in the x86 emulator of the tests. Printed per
target: the code size per sprite, the emulated stores per opaque pixel (the
target: 1 or fewer) and the instructions per opaque pixel, with the time
terevox took.

    bench/sprite_code.py build/terevox

Needs nasm and python3-unicorn (Debian's, for /usr/bin/python3).
"""
import os
import random
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
import x86_emulator  # noqa: E402

x86_emulator.reexec_for_unicorn(__file__)

WIDTH, HEIGHT, CELL = 320, 200, 16
ACROSS, BANDS = WIDTH // CELL, HEIGHT // CELL


def sheet():
    rng = random.Random(1994)
    px = bytearray(WIDTH * HEIGHT)
    for band in range(BANDS):
        for col in range(ACROSS):
            rx, ry = rng.uniform(4, 8), rng.uniform(4, 8)
            base = rng.randrange(1, 240)
            for y in range(CELL):
                for x in range(CELL):
                    dx, dy = (x - 7.5) / rx, (y - 7.5) / ry
                    if dx * dx + dy * dy <= 1.0:
                        px[(band * CELL + y) * WIDTH + col * CELL + x] = base + rng.randrange(0, 16)
    return bytes(px)


def bmp(px):
    """An 8-bit BMP, rows bottom-up, a grey palette."""
    palette = b"".join(bytes([i, i, i, 0]) for i in range(256))
    rows = b"".join(px[y * WIDTH:(y + 1) * WIDTH] for y in reversed(range(HEIGHT)))
    offset = 14 + 40 + len(palette)
    head = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    return head + info + palette + rows


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    terevox = argv[1]
    px = sheet()
    opaque = [sum(1 for y in range(CELL) for x in range(CELL)
                  if px[(b // ACROSS * CELL + y) * WIDTH + b % ACROSS * CELL + x] != 0)
              for b in range(ACROSS * BANDS)]
    with tempfile.TemporaryDirectory() as d:
        picture = os.path.join(d, "sheet.bmp")
        with open(picture, "wb") as f:
            f.write(bmp(px))
        print("%d sprites of %d x %d, %d opaque pixels (%.1f a sprite)" %
              (len(opaque), CELL, CELL, sum(opaque), sum(opaque) / len(opaque)))
        for target, stride, segment in (("13h", 320, 0xA000), ("modex", 80, 0xA000)):
            listing, binary = os.path.join(d, "s.asm"), os.path.join(d, "s.bin")
            start = time.perf_counter()
            subprocess.run([terevox, "-mblock", "--blocksize-x=16", "--blocksize-y=16", "--blockspace=0",
                            "--blocknumber-x=%d" % ACROSS, "--blocknumber-y=%d" % BANDS, "--maxsize=320",
                            "--syntax=nasm", "--label=spr", "--tile-labels", "--tile-table=dd",
                            "--transparent=0", "--sprite-code=" + target, picture, listing], check=True)
            took = time.perf_counter() - start
            subprocess.run(["nasm", "-f", "bin", "-o", binary, listing], check=True)
            with open(binary, "rb") as f:
                code = f.read()
            count = len(opaque)
            table = len(code) - 4 * count
            entries = [struct.unpack_from("<I", code, table + 4 * k)[0] for k in range(count)]
            sizes = [(entries[k + 1] if k + 1 < count else table) - entries[k] for k in range(count)]
            m = x86_emulator.Machine(code, 0, 0x1000)
            if target == "modex":
                m.planes_at(segment)
            stores = instructions = 0
            for k, e in enumerate(entries):
                # A routine past 64 KiB is reached through a CS of its own.
                m.cs = 0x1000 + (e >> 4)
                m.set(es=segment, di=(k % ACROSS) * (CELL if target == "13h" else CELL // 4) +
                      (k // ACROSS) * CELL * stride)
                r = m.call(e & 0xF)
                stores += r.stores
                instructions += r.instructions
            total = sum(opaque)
            print("%-5s  code %6.1f bytes a sprite (%d in all, largest %d)  stores %.3f a pixel  "
                  "instructions %.3f a pixel  terevox %.3f s" %
                  (target, sum(sizes) / count, sum(sizes), max(sizes), stores / total, instructions / total, took))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
