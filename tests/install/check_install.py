#!/usr/bin/env python3
"""`cmake --install` into a scratch prefix: exactly the files a user gets,
and the installed program runs from there. And the --version text: the
commit line appears only for the top of a Git checkout.

usage: check_install.py CMAKE BUILD_DIR VERSION SOURCE_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

CMAKE, BUILD, VERSION, SOURCE = sys.argv[1:5]
EXPECTED = {
    "bin/terevox",
    "share/man/man1/terevox.1",
    "share/bash-completion/completions/terevox",
    "share/zsh/site-functions/_terevox",
    "share/doc/terevox/README.md",
    "share/doc/terevox/copyright",
    "share/doc/terevox/changelog",
    "lib/cmake/Terevox/TerevoxConfig.cmake",
    "lib/cmake/Terevox/TerevoxConfigVersion.cmake",
    "lib/cmake/Terevox/TerevoxListing.cmake",
    "lib/cmake/Terevox/TerevoxTargets.cmake",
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
    # The imported target's location, named after the build type.
    installed = {f for f in installed if not re.fullmatch(r"lib/cmake/Terevox/TerevoxTargets-\w+\.cmake", f)}
    for f in sorted(EXPECTED - installed):
        failures.append(f"not installed: {f}")
    for f in sorted(installed - EXPECTED):
        failures.append(f"installed but not expected: {f}")
    manual = os.path.join(prefix, "share/man/man1/terevox.1")
    if os.path.exists(manual) and f'"Terevox {VERSION}"' not in open(manual, encoding="utf-8").read():
        failures.append(f"the manual page's .TH line does not name Terevox {VERSION}")
    binary = os.path.join(prefix, "bin", "terevox")
    if not os.access(binary, os.X_OK):
        failures.append("bin/terevox is not executable")
    else:
        r = subprocess.run([binary, "--version"], capture_output=True, text=True)
        lines = r.stdout.splitlines()
        if r.returncode != 0 or not lines or lines[0] != f"terevox {VERSION}":
            failures.append(f"--version of the installed program: status {r.returncode}, {r.stdout!r}")
        # The GNU form: the copyright, the licence and the warranty last.
        if lines[-4:] != ["Copyright (C) The Terevox developers.",
                          "License MIT: <https://opensource.org/licenses/MIT>.",
                          "This is free software: you are free to change and redistribute it.",
                          "There is NO WARRANTY, to the extent permitted by law."]:
            failures.append(f"--version does not end with the copyright, licence and warranty: {r.stdout!r}")
        if any(re.search(r"\b(19|20)\d\d\b|:\d\d:\d\d", line) for line in lines):
            failures.append(f"--version shows a date or time, which changes with each build: {r.stdout!r}")


def version_text(source_dir, scratch):
    """The --version text that cmake/build_version.cmake makes for a tree."""
    out = os.path.join(scratch, "build_version.h")
    cmake_dir = os.path.join(SOURCE, "cmake")
    r = subprocess.run([CMAKE, f"-DSOURCE_DIR={source_dir}", "-DVERSION=9.8.7",
                        f"-DTEMPLATE={cmake_dir}/build_version.h.in", f"-DOUTPUT={out}",
                        "-P", f"{cmake_dir}/build_version.cmake"], capture_output=True, text=True)
    if r.returncode != 0:
        failures.append(f"build_version.cmake failed: {r.stderr}")
        return ""
    return "\n".join(re.findall(r'^\s*"(.*)\\n"', open(out).read(), re.M))


with tempfile.TemporaryDirectory() as scratch:
    plain = os.path.join(scratch, "unpacked")
    os.mkdir(plain)
    text = version_text(plain, scratch)
    if not text.startswith("terevox 9.8.7") or "Git" in text:
        failures.append(f"--version of a tree that is no checkout: {text!r}")
    git = subprocess.run(["git", "-C", SOURCE, "rev-parse", "HEAD"], capture_output=True, text=True)
    if git.returncode == 0:
        text = version_text(SOURCE, scratch)
        if f"Git commit {git.stdout.strip()[:12]}" not in text:
            failures.append(f"--version of the checkout does not name commit {git.stdout.strip()[:12]}: {text!r}")
        # A folder inside the checkout is not the project's checkout.
        text = version_text(os.path.join(SOURCE, "docs"), scratch)
        if "Git" in text:
            failures.append(f"--version names a commit of an enclosing repository: {text!r}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
