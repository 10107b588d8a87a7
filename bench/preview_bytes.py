#!/usr/bin/env python3
"""Bytes the terminal receives for one step on the preview (F5): terevox runs
in a pseudo-terminal of 80 x 50 on a raw 1024 x 1024 picture (and a 4096 x
4096 one), the preview is opened and maxsize raised to the picture's width
on it, then keypad + is pressed once on blocksize / X and every byte
written until the screen is quiet again is counted, with the time from the
key to the step's last byte.

    bench/preview_bytes.py build/terevox [DIR]
"""
import os
import pty
import select
import signal
import struct
import sys
import tempfile
import termios
import fcntl
import time

KP_PLUS = b"\x1bOk"   # keypad + in application keypad mode (xterm)
F5 = b"\x1b[15~"
ENTER = b"\r"
F3 = b"\x1bOR"
F10 = b"\x1b[21~"
TAB = b"\t"
SHIFT_TAB = b"\x1b[Z"
ALT_PLUS = b"\x1b="


def drain(fd, quiet=0.5, limit=20.0, timing=None):
    """Everything the program writes until it has been quiet for `quiet` s;
    `timing` (a list) gets the seconds from the call to the last byte."""
    data = bytearray()
    start = time.time()
    deadline = start + limit
    while time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk  # in place: the set-up sends tens of megabytes
        if timing is not None:
            timing[:] = [time.time() - start]
    return bytes(data)


def measure(terevox, picture, side, colorterm):
    pid, fd = pty.fork()
    if pid == 0:
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        if colorterm:
            env["COLORTERM"] = colorterm
        else:
            env.pop("COLORTERM", None)
        os.execve(terevox, [terevox], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 80, 0, 0))
    os.kill(pid, signal.SIGWINCH)
    drain(fd, quiet=1.0)  # start-up, including the keyboard protocol query's wait
    os.write(fd, F3)
    drain(fd)
    os.write(fd, picture.encode() + ENTER)
    drain(fd)
    os.write(fd, F5)
    opened = drain(fd)
    # Shift+Tab chooses maxsize; Alt with the main keyboard's + steps it by
    # ten from 320, + by one. Each step redraws the whole picture.
    tens, ones = divmod(side - 320, 10)
    os.write(fd, SHIFT_TAB + ALT_PLUS * tens + b"+" * ones + TAB)
    drain(fd, quiet=2.0, limit=240.0)
    # Back on the main screen, which is drawn whole, the value shows.
    os.write(fd, b"\x1b")
    if f"{side:05d}".encode() not in drain(fd):
        raise SystemExit(f"maxsize did not reach {side}")
    os.write(fd, F5)
    drain(fd)
    timing = []
    os.write(fd, KP_PLUS)
    step = drain(fd, timing=timing)
    os.write(fd, b"\x1b")
    drain(fd)
    os.write(fd, F10)
    drain(fd)
    os.waitpid(pid, 0)
    os.close(fd)
    return len(opened), len(step), timing[0] if timing else 0.0


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    terevox = os.path.abspath(sys.argv[1])
    workdir = tempfile.mkdtemp(prefix="tvx-bench-preview-", dir=sys.argv[2] if len(sys.argv) > 2 else None)
    try:
        for side in (1024, 4096):
            name = f"pic{side}.raw"
            with open(os.path.join(workdir, name), "wb") as f:
                row = bytes((x * 7) & 0xFF for x in range(side))
                for y in range(side):
                    f.write(row[y % 256:] + row[:y % 256])
            os.chdir(workdir)
            for colorterm in ("truecolor", ""):
                opened, step, seconds = measure(terevox, name, side, colorterm)
                depth = "24-bit" if colorterm else "256-colour"
                print(f"{side} x {side} raw, {depth}: opening the preview {opened} bytes, "
                      f"one keypad + step {step} bytes, its last byte after {seconds * 1000:.1f} ms", flush=True)
    finally:
        for n in os.listdir(workdir):
            os.remove(os.path.join(workdir, n))
        os.rmdir(workdir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
