"""Time from start to the first full frame of the full-screen program on a
pseudo-terminal, once with a terminal that never answers the start-up
queries and once with one that answers them at once. Prints the figures; it
checks nothing.

    python3 bench/first_frame.py build/terevox [RUNS]
"""
import fcntl
import os
import select
import statistics
import struct
import subprocess
import sys
import termios
import time

MARK = b"ready..."            # the last text of the main screen's first frame
QUERY = b"\x1b[c"             # the device attributes request ends the queries
ANSWER = b"\x1b[?62;22c"


def first_frame(terevox, answers):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 80, 0, 0))
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
    start = time.perf_counter()
    proc = subprocess.Popen([terevox], stdin=slave, stdout=slave, stderr=slave, env=env,
                            start_new_session=True)
    os.close(slave)
    out, answered, took = b"", False, None
    while took is None:
        if not select.select([master], [], [], 5.0)[0]:
            raise SystemExit("no first frame within 5 s")
        out += os.read(master, 65536)
        if answers and not answered and QUERY in out:
            os.write(master, ANSWER)
            answered = True
        if MARK in out:
            took = time.perf_counter() - start
    os.write(master, b"\x1b[21~")  # F10
    proc.wait(timeout=10)
    try:
        while select.select([master], [], [], 0.05)[0] and os.read(master, 65536):
            pass
    except OSError:
        pass
    os.close(master)
    return took * 1000


def main():
    terevox = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    for answers, name in ((False, "never answers"), (True, "answers at once")):
        times = [first_frame(terevox, answers) for _ in range(runs)]
        print(f"first frame, terminal that {name}: median {statistics.median(times):.1f} ms, "
              f"max {max(times):.1f} ms ({runs} runs)")


if __name__ == "__main__":
    main()
