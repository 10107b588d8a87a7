"""F5's preview in a real terminal: an option stepped on the preview moves
the grid line, and the main screen comes back cell for cell as it was but
for the new value; the command line's --preview=- draws half blocks.

    python3 e2e_preview.py TEREVOX SCENARIO
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from scenarios import Failure, check, run  # noqa: E402
from tmux_harness import Tmux  # noqa: E402

TIMEOUT = 60.0  # a loaded 2-core machine runs several of these at once
HALF_BLOCK = "\u2580"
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


def make_input(workdir):
    # 320 x 200 bytes of a diagonal ramp: every block differs from its gaps.
    data = bytes((x + y) & 0xFF for y in range(200) for x in range(320))
    with open(os.path.join(workdir, "pic.raw"), "wb") as f:
        f.write(data)


def scenario_live(terevox, workdir):
    with Tmux([terevox], cols=80, rows=50, cwd=workdir, env=dict(ENV, COLORTERM="truecolor")) as t:
        t.wait_for("ready...", timeout=TIMEOUT)
        t.send("F3")
        t.wait_for(">>> inputfile", timeout=TIMEOUT)
        t.type("pic.raw")
        t.send("Enter")
        wait_until(t, lambda s, c: ".raw" in s[5][15:30], "the input name in row 5")
        before = t.cells()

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
        after = wait_until(t, lambda s, c: "ready..." in s[22], "the main screen again")
        check("00033" in t.screen()[13] and "00044" in t.screen()[14], "the new values on the main screen", t)
        changed = [(col, row) for row in range(50) for col in range(80) if before[row][col] != after[row][col]]
        expected = [(col, row) for row in (13, 14) for col in range(54, 59)
                    if before[row][col][0] != ("00033", "00044")[row - 13][col - 54]]
        check(changed == expected, f"cells changed besides the two values: {changed}", t)
        t.send("F10")
        check(t.wait_exit(timeout=TIMEOUT) == 0, "exit status", t)


def scenario_command_line(terevox, workdir):
    env = dict(ENV, COLORTERM="truecolor")
    with Tmux([terevox, "--blockspace=4", "--preview=-", "pic.raw"], cols=80, rows=60, cwd=workdir, env=env) as t:
        check(t.wait_exit(timeout=TIMEOUT) == 0, "exit status", t)
        # The whole output, scrolled-off lines too (the pane may have started smaller).
        lines = t.tmux("capture-pane", "-p", "-S", "-", "-N").stdout.split("\n")
        first = lines.index("5 x 5 blocks of 32 x 32, gap 4, maxsize 320")
        # 320 pixels into 80 columns: every fourth pixel, 200 lines in 25 rows of two.
        rows = [r for r in lines[first + 1:] if r and not r.startswith("Pane is dead")]
        check(len(rows) == 25 and all(r == HALF_BLOCK * 80 for r in rows), "25 rows of 80 half blocks", t)
        coloured = t.tmux("capture-pane", "-p", "-e", "-S", "-", "-N").stdout
        check("\x1b[38;2;" in coloured and "\x1b[48;2;" in coloured, "24-bit colours", t)


SCENARIOS = {"live": scenario_live, "command_line": scenario_command_line}

if __name__ == "__main__":
    sys.exit(run(SCENARIOS, "tvx-e2e-preview-", make_input))
