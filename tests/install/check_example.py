#!/usr/bin/env python3
"""examples/listing against an installed prefix: `cmake --install` the
build, configure the example with find_package(Terevox) there, with Make
and with Ninja where it is installed, build it and run what it built: the
listing terevox_add_listing made is the sheet's two tiles.

usage: check_example.py CMAKE BUILD_DIR EXAMPLE_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile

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


with tempfile.TemporaryDirectory() as scratch:
    prefix = os.path.join(scratch, "prefix")
    run([CMAKE, "--install", BUILD, "--prefix", prefix], "cmake --install")
    generators = ["Unix Makefiles"] + (["Ninja"] if shutil.which("ninja") else [])
    for generator in generators if not failures else []:
        build = os.path.join(scratch, generator.replace(" ", "_"))
        r = run([CMAKE, "-S", EXAMPLE, "-B", build, "-G", generator, f"-DCMAKE_PREFIX_PATH={prefix}"],
                f"configuring the example ({generator})")
        if r.returncode == 0:
            r = run([CMAKE, "--build", build], f"building the example ({generator})")
        if r.returncode == 0:
            shown = run([os.path.join(build, "show_tiles")], f"show_tiles ({generator})").stdout
            if shown != EXPECTED:
                failures.append(f"show_tiles ({generator}) shows\n{shown}not\n{EXPECTED}")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
