#!/usr/bin/env python3
"""examples/listing against an installed prefix: `cmake --install` the
build, configure the example with find_package(Terevox) there, with Make
and with Ninja where it is installed, build it and run what it built: the
listing terevox_add_listing made is the sheet's two tiles. Then the build
makes the listing again exactly when the picture or the recipe changes:
not when nothing changed, nor for another source of the program.

usage: check_example.py CMAKE BUILD_DIR EXAMPLE_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

CMAKE, BUILD, EXAMPLE = sys.argv[1:4]
# The sheet: 4-pixel colour bands that step one colour every two rows.
TILE_ROWS = [[(x // 4 + y // 2) % 4 for x in range(t * 8, t * 8 + 8)] for t in range(2) for y in range(8)]
EXPECTED = "".join("".join(" .+#"[v] for v in row) + "\n" for row in TILE_ROWS)

failures = []


def run(args, what):
    r = subprocess.run(args, capture_output=True, text=True)
    if r.returncode != 0:
        failures.append(f"{what}: status {r.returncode}\n{r.stdout}{r.stderr}")
    return r


def listing_identity(path):
    """The listing's file as the safe write leaves it: a new file (inode)
    whenever terevox wrote it."""
    st = os.stat(path)
    return (st.st_ino, st.st_mtime_ns)


def changed_now(path):
    """A change of `path` that every build tool sees: its time is now, past
    the listing's from the build before (the copy's files start in the
    past)."""
    os.utime(path)


def check_reruns(build, source, generator):
    listing = os.path.join(build, "tiles.h")
    steps = [
        ("nothing changed", None, False),
        ("another source of the program changed", "show_tiles.cpp", False),
        ("the picture changed", "sheet.png", True),
        ("nothing changed since", None, False),
        ("the recipe changed", "tiles.tvx", True),
    ]
    for what, changed, reruns in steps:
        before = listing_identity(listing)
        if changed:
            changed_now(os.path.join(source, changed))
        if run([CMAKE, "--build", build], f"rebuilding when {what} ({generator})").returncode != 0:
            return
        if (listing_identity(listing) != before) != reruns:
            failures.append(f"{generator}: when {what} the listing was {'not ' if reruns else ''}made again")


with tempfile.TemporaryDirectory() as scratch:
    prefix = os.path.join(scratch, "prefix")
    run([CMAKE, "--install", BUILD, "--prefix", prefix], "cmake --install")
    generators = ["Unix Makefiles"] + (["Ninja"] if shutil.which("ninja") else [])
    for generator in generators if not failures else []:
        name = generator.replace(" ", "_")
        # A copy of the example, whose files the checks below change.
        source = os.path.join(scratch, "source-" + name)
        shutil.copytree(EXAMPLE, source)
        past = time.time() - 1000
        for file in os.listdir(source):
            os.utime(os.path.join(source, file), (past, past))
        build = os.path.join(scratch, name)
        r = run([CMAKE, "-S", source, "-B", build, "-G", generator, f"-DCMAKE_PREFIX_PATH={prefix}"],
                f"configuring the example ({generator})")
        if r.returncode == 0:
            r = run([CMAKE, "--build", build], f"building the example ({generator})")
        if r.returncode == 0:
            shown = run([os.path.join(build, "show_tiles")], f"show_tiles ({generator})").stdout
            if shown != EXPECTED:
                failures.append(f"show_tiles ({generator}) shows\n{shown}not\n{EXPECTED}")
            check_reruns(build, source, generator)

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
