#!/usr/bin/env python3
"""tools/setup on a machine that lacks packages, seen through shims: a fake
dpkg-query that knows only the packages it is told are installed, a fake id
for root or not, and fake sudo and apt-get that record how they were called.
PATH holds nothing else, so a real sudo or apt-get cannot be reached.

usage: setup_test.py SOURCE_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = sys.argv[1]
SETUP = os.path.join(SOURCE, "tools", "setup")


def groups():
    """{group: [package...]} as tools/packages.txt lists them."""
    result = {}
    for line in open(os.path.join(SOURCE, "tools", "packages.txt")):
        line = line.split("#")[0]
        if ":" in line:
            group, names = line.split(":", 1)
            result.setdefault(group.strip(), []).extend(names.split())
    return result


GROUPS = groups()
# The machine the setup has to work on: Debian with the compiler, CMake,
# ncurses, GoogleTest and libpng, but none of the rest.
FRESH = {"cmake", "g++", "make", "pkg-config", "libncurses-dev", "ncurses-base", "libgtest-dev",
         "python3", "tmux", "ncurses-term", "procps", "bash", "xxd", "binutils", "file", "groff-base"}
EVERYTHING = {p for names in GROUPS.values() for p in names}


def run(args, installed, root=True, sudo=True):
    with tempfile.TemporaryDirectory() as shims:
        calls = os.path.join(shims, "calls")
        with open(os.path.join(shims, "installed"), "w") as f:
            f.write("".join(p + "\n" for p in installed))
        scripts = {
            "dpkg-query": f'#!/bin/bash\n'
                          f'for p; do :; done\n'
                          f'grep -qxF -- "$p" {shims}/installed && printf "install ok installed" || exit 1\n',
            "id": f'#!/bin/bash\necho {0 if root else 1000}\n',
            "apt-get": f'#!/bin/bash\necho "apt-get $*" >>{calls}\n',
        }
        if sudo:
            scripts["sudo"] = f'#!/bin/bash\necho -n "sudo " >>{calls}\n"$@"\n'
        for name, text in scripts.items():
            with open(os.path.join(shims, name), "w") as f:
                f.write(text)
            os.chmod(os.path.join(shims, name), 0o755)
        for tool in ("bash", "dirname", "grep", "sed"):
            os.symlink(shutil.which(tool), os.path.join(shims, tool))
        r = subprocess.run([SETUP] + args, capture_output=True, text=True,
                           env={"PATH": shims, "LANG": "C.UTF-8"})
        recorded = open(calls).read().splitlines() if os.path.exists(calls) else []
        return r, recorded


def missing(group_names, installed):
    return [p for g in group_names for p in GROUPS[g] if p not in installed]


failures = []
fresh_build = missing(["build"], FRESH)
fresh_tests = missing(["build", "test"], FRESH)
if fresh_build != ["libspng-dev", "libgif-dev", "liblz4-dev"]:
    failures.append(f"the fresh machine lacks {fresh_build} for the build, not libspng-dev, libgif-dev and liblz4-dev")
for p in ("libspng-dev", "libgif-dev", "liblz4-dev", "nasm", "cc65", "python3-pil", "bash-completion", "zsh"):
    if p not in fresh_tests:
        failures.append(f"{p} is not in the build or test group")

# (arguments, installed, root, sudo) -> exit status, what it prints, what it runs
cases = [
    (["--dry-run"], FRESH, True, True, 0,
     [f"missing: {' '.join(fresh_build)}",
      f"would run: apt-get update && apt-get install -y {' '.join(fresh_build)}"], []),
    (["--tests", "--dry-run"], FRESH, False, True, 0,
     [f"missing: {' '.join(fresh_tests)}",
      f"would run: sudo apt-get update && sudo apt-get install -y {' '.join(fresh_tests)}"], []),
    (["--all", "--dry-run"], EVERYTHING, False, False, 0, ["tools/setup: nothing to install"], []),
    (["--tests"], FRESH, True, True, 0, [f"tools/setup: installing {' '.join(fresh_tests)}"],
     ["apt-get update", f"apt-get install -y {' '.join(fresh_tests)}"]),
    (["--tests"], FRESH, False, True, 0, [f"tools/setup: installing {' '.join(fresh_tests)}"],
     ["sudo apt-get update", f"sudo apt-get install -y {' '.join(fresh_tests)}"]),
    ([], EVERYTHING, False, False, 0, [], []),
    ([], FRESH, False, False, 1, [], []),
    (["--bogus"], EVERYTHING, True, True, 2, [], []),
]
for args, installed, root, sudo, status, out, calls in cases:
    r, recorded = run(args, installed, root, sudo)
    what = f"tools/setup {' '.join(args)} ({'root' if root else 'user'}{'' if sudo else ', no sudo'})"
    if r.returncode != status:
        failures.append(f"{what}: status {r.returncode}, not {status}; {r.stderr!r}")
    if r.stdout.splitlines() != out:
        failures.append(f"{what}: printed {r.stdout!r}, not {out!r}")
    if recorded != calls:
        failures.append(f"{what}: ran {recorded}, not {calls}")

# Neither root nor sudo: the message names every missing package.
r, _ = run([], FRESH, root=False, sudo=False)
if not all(p in r.stderr for p in fresh_build) or "sudo" not in r.stderr:
    failures.append(f"without root and sudo: {r.stderr!r} does not name {fresh_build} and say why")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
