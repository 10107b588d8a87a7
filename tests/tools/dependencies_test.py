#!/usr/bin/env python3
"""Configuring with a library hidden: CMake stops with the Debian package to
install, and without GoogleTest the program alone still configures, tests off.

usage: dependencies_test.py CMAKE SOURCE_DIR"""
import os
import subprocess
import sys
import tempfile

CMAKE, SOURCE = sys.argv[1], sys.argv[2]

# (what is hidden, extra arguments, environment, configures?, expected in the output)
CASES = [
    ("libspng", [], {"PKG_CONFIG_LIBDIR": "/nonexistent"}, False, "install the Debian package libspng-dev"),
    ("GoogleTest, tests asked for", ["-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON", "-DTEREVOX_TESTS=ON"], {}, False,
     "install the Debian package libgtest-dev (tools/setup --tests"),
    ("GoogleTest, tests not asked for", ["-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"], {}, True,
     "No tests: GoogleTest or Python 3 not found"),
]

failures = []
for what, args, env, configures, expected in CASES:
    with tempfile.TemporaryDirectory() as build:
        r = subprocess.run([CMAKE, "-S", SOURCE, "-B", build, "-DTEREVOX_BENCH=OFF"] + args,
                           capture_output=True, text=True, env={**os.environ, **env})
        output = " ".join((r.stdout + r.stderr).split())
        if (r.returncode == 0) != configures:
            failures.append(f"{what}: status {r.returncode}: {output[-600:]}")
        if expected not in output:
            failures.append(f"{what}: no {expected!r} in: {output[-600:]}")
        if configures:
            cache = open(os.path.join(build, "CMakeCache.txt")).read()
            if "TEREVOX_TESTS:BOOL=OFF" not in cache:
                failures.append(f"{what}: the tests are not off")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
