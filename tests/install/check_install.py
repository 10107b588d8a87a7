#!/usr/bin/env python3
"""`cmake --install` into a scratch prefix: exactly the files a user gets,
and the installed program runs from there.

usage: check_install.py CMAKE BUILD_DIR VERSION
"""
import os
import re
import subprocess
import sys
import tempfile

CMAKE, BUILD, VERSION = sys.argv[1:4]
EXPECTED = {
    "bin/terevox",
    "share/man/man1/terevox.1",
    "share/bash-completion/completions/terevox",
    "share/zsh/site-functions/_terevox",
    "share/doc/terevox/README.md",
    "share/doc/terevox/docs/main-screen.png",
    "share/doc/terevox/docs/panel.png",
}

failures = []
with tempfile.TemporaryDirectory() as prefix:
    r = subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"cmake --install failed:\n{r.stdout}{r.stderr}")
    installed = set()
    for root, _, files in os.walk(prefix):
        installed |= {os.path.relpath(os.path.join(root, f), prefix) for f in files}
    for f in sorted(EXPECTED - installed):
        failures.append(f"not installed: {f}")
    for f in sorted(installed - EXPECTED):
        failures.append(f"installed but not expected: {f}")
    binary = os.path.join(prefix, "bin", "terevox")
    if not os.access(binary, os.X_OK):
        failures.append("bin/terevox is not executable")
    else:
        r = subprocess.run([binary, "--version"], capture_output=True, text=True)
        lines = r.stdout.splitlines()
        if r.returncode != 0 or not lines or lines[0] != f"terevox {VERSION}":
            failures.append(f"--version of the installed program: status {r.returncode}, {r.stdout!r}")
        if any(re.search(r"\b(19|20)\d\d\b|:\d\d:\d\d", line) for line in lines):
            failures.append(f"--version shows a date or time, which changes with each build: {r.stdout!r}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
