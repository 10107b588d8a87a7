"""F5's preview in a real terminal: an option stepped on the preview moves
the grid line, and the main screen comes back cell for cell as it was but
for the new value; the command line's --preview=- draws half blocks.

    python3 e2e_preview.py TEREVOX SCENARIO
"""
import fcntl
import os
import pty
import re
import struct
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from scenarios import Failure, check, run  # noqa: E402
from tmux_harness import Tmux  # noqa: E402

TIMEOUT = 60.0  # a loaded 2-core machine runs several of these at once
HALF_BLOCK = "\u2580"
SGR = re.compile(r"\x1b\[[0-9;]*m")
ENV = {"TERM": "tmux-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}


def wait_until(t, predicate, what, timeout=TIMEOUT):
    deadline = time.time() + timeout
    while time.time() < deadline:
        cells = t.cells()
        try:
            if predicate(t.screen(), cells):
                return cells
        except IndexError:
            pass
        time.sleep(0.05)
    raise Failure(f"timed out waiting for {what}:\n" + "\n".join(t.screen()))


def stable_cells(t):
    """The pane once two captures in a row agree: nothing is being drawn."""
    last = t.cells()
    while True:
        time.sleep(0.1)
        now = t.cells()
        if now == last:
            return now
        last = now


def make_input(workdir):
    # 320 x 200 bytes of a diagonal ramp: every block differs from its gaps.
    data = bytes((x + y) & 0xFF for y in range(200) for x in range(320))
    with open(os.path.join(workdir, "pic.raw"), "wb") as f:
        f.write(data)


def take_input(t):
    """pic.raw as the input file (F3)."""
    t.wait_for("ready...", timeout=TIMEOUT)
    t.send("F3")
    t.wait_for(">>> inputfile", timeout=TIMEOUT)
    t.type("pic.raw")
    t.send("Enter")
    wait_until(t, lambda s, c: ".raw" in s[5][15:30], "the input name in row 5")


def scenario_live(terevox, workdir):
    with Tmux([terevox], cols=80, rows=50, cwd=workdir, env=dict(ENV, COLORTERM="truecolor")) as t:
        take_input(t)
        before = stable_cells(t)

        t.send("F5")
        wait_until(t, lambda s, c: s[0].startswith(" 5 x 5 blocks of 32 x 32, gap 1, maxsize 320")
                   and s[1].startswith(" block 0: x 0 y 0") and HALF_BLOCK * 80 in s[2], "the preview")
        # Pixel (1, 2) lies inside block 0 (VGA colour 3 in full), pixel
        # (32, 0) in the gap after it (colour 32, 0 0 255, at half brightness).
        cells = t.cells()
        check(cells[3][1][1] == ("rgb", 0, 170, 170), f"a block pixel in full colour: {cells[3][1]}", t)
        check(cells[2][32][1] == ("rgb", 0, 0, 127), f"a gap pixel dimmed: {cells[2][32]}", t)
        t.send("KP+")
        wait_until(t, lambda s, c: s[0].startswith(" 5 x 5 blocks of 33 x 32,") and "blocksize / X -> 00033" in s[1],
                   "blocksize / X stepped on the preview")
        t.send("Tab", "+", "+", "M-KP+")
        wait_until(t, lambda s, c: s[0].startswith(" 5 x 5 blocks of 33 x 44,"), "blocksize / Y stepped by 1, 1, 10")
        t.send("Right", "Down", "z")
        wait_until(t, lambda s, c: s[1].startswith(" block 6: x 34 y 45") and s[0].rstrip().endswith("zoom 1:2"),
                   "the cursor moved and the zoom changed")

        t.send("Escape")
        expected = [(col, row) for row in (13, 14) for col in range(54, 59)
                    if before[row][col][0] != ("00033", "00044")[row - 13][col - 54]]

        def changed(cells):
            return [(col, row) for row in range(50) for col in range(80) if before[row][col] != cells[row][col]]
        try:
            wait_until(t, lambda s, c: changed(c) == expected, "the main screen, changed in the two values only")
        except Failure:
            raise Failure(f"cells changed besides the two values: {changed(t.cells())[:20]}")
        t.send("F10")
        check(t.wait_exit(timeout=TIMEOUT) == 0, "exit status", t)


def leave_and_quit(t):
    # F10 goes only once Esc has been taken: bytes of both in one read are
    # ESC ESC [ 2 1 ~, Alt+F10, as a terminal sends it.
    t.send("Escape")
    wait_until(t, lambda s, c: not s[0].startswith(" 5 x 5 blocks"), "the preview left")
    t.send("F10")
    check(t.wait_exit(timeout=TIMEOUT) == 0, "exit status", t)


def open_preview(t):
    take_input(t)
    t.send("F5")
    wait_until(t, lambda s, c: s[0].startswith(" 5 x 5 blocks of 32 x 32"), "the preview")


def scenario_text_colours(terevox, workdir):
    # Row 3, column 5: light grey (VGA 7) above dark grey (VGA 8). The bright
    # one can only be a foreground: the lower half block, dark grey in front.
    for term, want in (("xterm-16color", ("\u2584", 90, 47, False)), ("xterm", ("\u2584", 30, 47, True))):
        with Tmux([terevox], cols=80, rows=50, cwd=workdir, env=dict(ENV, TERM=term), term=term) as t:
            open_preview(t)
            cells = stable_cells(t)
            check(cells[3][5] == want, f"{term}: light grey over dark grey: {cells[3][5]}", t)
            leave_and_quit(t)


def scenario_grow(terevox, workdir):
    # Opened at 80 x 24, the preview shows 21 rows of pixels above its key
    # line; the window grown to 80 x 50 shows all 47 at once, before any key.
    with Tmux([terevox], cols=80, rows=24, cwd=workdir, env=dict(ENV, COLORTERM="truecolor")) as t:
        open_preview(t)
        wait_until(t, lambda s, c: HALF_BLOCK * 80 in s[22] and "Esc back" in s[23],
                   "the preview's last row and its key line at 80 x 24")
        t.resize(80, 50)
        wait_until(t, lambda s, c: HALF_BLOCK * 80 in s[48] and "Esc back" in s[49],
                   "the preview laid out again down to row 48, the key line below")
        leave_and_quit(t)


def run_on_pty(argv, cwd, env, cols, rows):
    """Runs argv on a pseudo-terminal of cols x rows; returns its exit status
    and every byte it wrote."""
    pid, fd = pty.fork()
    if pid == 0:
        # The size is set on the child's side before it runs, so that it is
        # there when the program asks.
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        os.chdir(cwd)
        os.execve(argv[0], argv, {**os.environ, **env})
    out = b""
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # the child closed the terminal
            break
        if not chunk:
            break
        out += chunk
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return os.waitstatus_to_exitcode(status), out


# Terminals and what --preview=- draws on each: the colour codes (a
# pattern every line of the view has), or the refusal where there are none.
COMMAND_LINE_TERMINALS = [
    ({"TERM": "tmux-256color", "COLORTERM": "truecolor"}, r"\x1b\[38;2;.*\x1b\[48;2;"),
    ({"TERM": "xterm-256color", "COLORTERM": ""}, r"\x1b\[38;5;.*\x1b\[48;5;"),
    ({"TERM": "xterm", "COLORTERM": ""}, r"\x1b\[(3|9)[0-7]m.*\x1b\[(4[0-7]|10[0-7])m"),
    ({"TERM": "vt100", "COLORTERM": ""}, None),
    ({"TERM": "dumb", "COLORTERM": ""}, None),
]


def scenario_command_line(terevox, workdir):
    for terminal, colours in COMMAND_LINE_TERMINALS:
        env = dict(ENV, **terminal)
        status, out = run_on_pty([terevox, "--blockspace=4", "--preview=-", "pic.raw"], workdir, env, 80, 60)
        text = out.decode().replace("\r\n", "\n")
        name = terminal["TERM"]
        if colours is None:
            # Half blocks without colours would show nothing: refused, and
            # not a colour code written.
            check(status == 1, f"{name}: exit status {status}: {text[:200]!r}")
            check(text == f"terevox: cannot draw the preview of 'pic.raw': the terminal '{name}' shows no colours "
                  "(--preview=FILE.png writes it as a PNG)\n", f"{name}: the refusal: {text!r}")
            continue
        check(status == 0, f"{name}: exit status {status}: {text[:200]!r}")
        lines = text.split("\n")
        grid = "5 x 5 blocks of 32 x 32, gap 4, maxsize 320"
        check(lines[0] in (grid, grid + " (colours are approximate)"), f"{name}: the grid line first: {lines[0]!r}")
        # 320 pixels into 80 columns: every fourth pixel, 200 lines in 25 rows of two.
        rows = [SGR.sub("", line) for line in lines[1:] if line]
        check(len(rows) == 25 and all(r == HALF_BLOCK * 80 for r in rows), f"{name}: 25 rows of 80 half blocks: {rows[:2]}")
        check(all(re.search(colours, line) for line in lines[1:26]), f"{name}: colours as {colours}: {lines[1][:80]!r}")


SCENARIOS = {"live": scenario_live, "command_line": scenario_command_line, "text_colours": scenario_text_colours,
             "grow": scenario_grow}

if __name__ == "__main__":
    sys.exit(run(SCENARIOS, "tvx-e2e-preview-", make_input))
