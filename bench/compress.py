#!/usr/bin/env python3
"""Packed listings (--compress) on a 320 x 200 sprite sheet (the sheet of
bench/sprite_code.py, 8 bits a pixel) and on a font (96 glyphs of 8 x 16
drawn from DejaVu Sans Mono, 1 bit a pixel, 1536 bytes): the bytes of the
streams terevox lists (their length words included), whole-file in pieces
of 32 KiB and, for the sheet, one stream per 16 x 16 sprite, against
gzip -9 and lz4 -12 of the same bytes (frames with their headers; python3-
lz4's block at level 12 when the lz4 command is missing). Then the size of
the --decompressor routine, assembled by nasm, and the instructions the
x86 emulator of the tests executes per unpacked byte over every stream (a
rep string instruction counts once per byte it moves, as Unicorn steps it).

    bench/compress.py build/terevox

Needs nasm, gzip, python3-unicorn and python3-pil (Debian's, for
/usr/bin/python3).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
sys.path.insert(0, HERE)
import x86_emulator  # noqa: E402

x86_emulator.reexec_for_unicorn(__file__)
import sprite_code  # noqa: E402

FONT_TTF = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
DATA_SEGMENT, OUT_SEGMENT = 0x2000, 0x7000


def font():
    """96 glyphs (32 to 127), each 16 rows of one byte, the left pixel in bit 7."""
    from PIL import Image, ImageDraw, ImageFont
    face = ImageFont.truetype(FONT_TTF, 13)
    out = bytearray()
    for code in range(32, 128):
        cell = Image.new("L", (8, 16), 0)
        ImageDraw.Draw(cell).text((0, 1), chr(code), fill=255, font=face)
        for y in range(16):
            out.append(sum(0x80 >> x for x in range(8) if cell.getpixel((x, y)) >= 128))
    return bytes(out)


def other_tools(raw):
    """gzip -9 and lz4 -12 sizes of `raw`."""
    gz = len(subprocess.run(["gzip", "-9", "-n", "-c"], input=raw, capture_output=True, check=True).stdout)
    if shutil.which("lz4"):
        lz = len(subprocess.run(["lz4", "-12", "-c"], input=raw, capture_output=True, check=True).stdout)
        return gz, lz, "lz4 -12"
    import lz4.block
    return gz, len(lz4.block.compress(raw, mode="high_compression", compression=12, store_size=False)), "lz4 block"


def unpack_all(routine, streams):
    """Runs the routine over every stream; the instructions and bytes written."""
    m = x86_emulator.Machine(routine)
    m.load(DATA_SEGMENT, 0, streams)
    at = instructions = written = 0
    while at < len(streams):
        length = streams[at] | streams[at + 1] << 8
        m.set(ds=DATA_SEGMENT + (at >> 4), si=at & 15, es=OUT_SEGMENT, di=0)
        r = m.call(0, max_instructions=50_000_000)
        instructions += r.instructions
        written += r.registers["di"] or 0x10000
        at += 2 + length
    return instructions, written


def measure(terevox, d, fmt, source, args, raw):
    listing, binary = os.path.join(d, "l.asm"), os.path.join(d, "l.bin")
    subprocess.run([terevox, "--syntax=nasm", "--label=gfx", "--compress=" + fmt, "--decompressor"] + args +
                   [source, listing], check=True)
    subprocess.run(["nasm", "-f", "bin", "-o", binary, listing], check=True)
    with open(listing, encoding="latin-1") as f:
        routine_bytes = int(re.search(r"; (\d+) bytes", f.read()).group(1))
    with open(binary, "rb") as f:
        code = f.read()
    streams, routine = code[:len(code) - routine_bytes], code[len(code) - routine_bytes:]
    block = "-mblock" in args
    if block:  # the tile table after the streams
        streams = streams[:len(streams) - 2 * sprite_code.ACROSS * sprite_code.BANDS]
    instructions, written = unpack_all(routine, streams)
    assert written == len(raw), (written, len(raw))
    return len(streams), routine_bytes, instructions / max(written, 1)


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    terevox = argv[1]
    sheet = sprite_code.sheet()
    glyphs = font()
    sprite_args = ["-mblock", "--blocksize-x=16", "--blocksize-y=16", "--blockspace=0",
                   "--blocknumber-x=%d" % sprite_code.ACROSS, "--blocknumber-y=%d" % sprite_code.BANDS,
                   "--maxsize=320", "--tile-labels"]
    with tempfile.TemporaryDirectory() as d:
        files = {}
        for name, data in (("sheet.bin", sheet), ("font.bin", glyphs)):
            files[name] = os.path.join(d, name)
            with open(files[name], "wb") as f:
                f.write(data)
        picture = os.path.join(d, "sheet.bmp")
        with open(picture, "wb") as f:
            f.write(sprite_code.bmp(sheet))
        # Each sprite's bytes in block order: what the block streams unpack to.
        c = sprite_code.CELL
        sprites = b"".join(sheet[(k // sprite_code.ACROSS * c + y) * sprite_code.WIDTH +
                                 k % sprite_code.ACROSS * c:][:c]
                           for k in range(sprite_code.ACROSS * sprite_code.BANDS) for y in range(c))
        inputs = (("sheet 320x200, whole", files["sheet.bin"], [], sheet),
                  ("sheet, 240 sprites", picture, sprite_args, sprites),
                  ("font 96 x 8x16", files["font.bin"], [], glyphs))
        for title, source, args, raw in inputs:
            gz, lz, lz_name = other_tools(raw)
            print("%s: %d bytes; gzip -9 %d, %s %d" % (title, len(raw), gz, lz_name, lz))
            for fmt in ("packbits", "lz4"):
                size, routine, per_byte = measure(terevox, d, fmt, source, args, raw)
                print("  %-8s streams %6d bytes (%5.1f %%)  decoder %3d bytes  %.2f instructions a byte" %
                      (fmt, size, 100.0 * size / len(raw), routine, per_byte))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
