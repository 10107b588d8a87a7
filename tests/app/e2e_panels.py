"""The five option panels in a real terminal: keys through tmux, the panel
lines read back with capture-pane, and the listing that F2 writes compared
byte for byte with the batch command line's listing for the same options.

    python3 e2e_panels.py TEREVOX SCENARIO
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from scenarios import Failure, batch_listing as run_batch, check, run  # noqa: E402
from main_screen import text_at  # noqa: E402
from tmux_harness import Tmux, wait_until  # noqa: E402

EPOCH = "1709632800"  # 5 March 2024, so both listings carry the same date
TIMEOUT = 60.0         # generous: a loaded 2-core machine runs several of these at once
MARK = "\u25a0"        # code page 437 character 254


# ------------------------------------------------------------------ colours

class Screen:
    def __init__(self, t):
        self.rows = t.cells()
        self.text = t.screen()

    def fg(self, col, row):
        """The foreground as the terminal was told it, with the bold flag:
        compared only with other cells of the same screen, so the colour
        mapping does not matter."""
        _, fg, _, bold = self.rows[row][col]
        return fg, bold

    def line_fg(self, col, row, length):
        """The foreground shared by the cells, or None if they differ."""
        fgs = {self.fg(c, row) for c in range(col, col + length)}
        return fgs.pop() if len(fgs) == 1 else None

    def at(self, col, row, length):
        return self.text[row][col:col + length]

    # Reference cells of the main screen image: the outer frame's top-left
    # corner is white on light grey, the "Inputfile.:" label black on grey.
    def white(self):
        return self.fg(0, 0)

    def black(self):
        black = self.fg(3, 5)
        if black == self.white():
            raise Failure("white and black cells look alike: the colours were not captured")
        return black


# ----------------------------------------------------------------- sessions

def screen_until(t, predicate, what, timeout=TIMEOUT):
    """The first screen of which `predicate` holds."""
    def test():
        s = Screen(t)
        return s if predicate(s) else None
    return wait_until(what, test, timeout, t)


def cursor(t):
    out = t.tmux("display-message", "-p", "#{cursor_x} #{cursor_y} #{cursor_flag}").stdout.split()
    return int(out[0]), int(out[1]), out[2] == "1"


def make_input(workdir):
    # A small picture of varied bytes; the block grid reads past its end
    # too, which the listing shows as zero bytes.
    data = bytes((i * 7 + (i >> 8)) & 0xFF for i in range(6000))
    with open(os.path.join(workdir, "pic.raw"), "wb") as f:
        f.write(data)


def batch_listing(terevox, workdir, options):
    return run_batch(terevox, workdir, [*options, "pic.raw", "ref.asm"], "ref.asm",
                     {"SOURCE_DATE_EPOCH": EPOCH}, TIMEOUT)


def session(terevox, workdir, drive):
    """Starts terevox, chooses pic.raw and out.asm, lets `drive` work the
    panels, converts, quits, and returns the listing."""
    env = {"SOURCE_DATE_EPOCH": EPOCH, "TERM": "tmux-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
    with Tmux([terevox], cols=80, rows=50, cwd=workdir, env=env) as t:
        t.wait_for("ready...", timeout=TIMEOUT)
        t.send("F3")
        screen_until(t, lambda s: s.at(7, 6, 15) == "  >>> inputfile", "the input window")
        t.type("pic.raw")
        t.send("Enter")
        screen_until(t, lambda s: ".raw" in s.at(15, 5, 15), "the input name in row 5")
        t.send("F4")
        screen_until(t, lambda s: s.at(7, 6, 16) == "  >>> outputfile", "the output window")
        t.type("out.asm")
        t.send("Enter")
        screen_until(t, lambda s: ".asm" in s.at(15, 9, 15), "the output name in row 9")
        drive(t)
        before = Screen(t).at(15, 10, 19)
        t.send("F2")
        # The run reads no keys, so F10 is taken only after the listing is closed.
        screen_until(t, lambda s: s.at(15, 10, 19) != before and "ready..." in s.at(69, 22, 10),
                   "the new output size")
        t.send("F10")
        status = t.wait_exit(timeout=TIMEOUT)
        check(status == 0, f"exit status {status}", t)
    with open(os.path.join(workdir, "out.asm"), "rb") as f:
        return f.read()


def compare(terevox, workdir, listing, options):
    expected = batch_listing(terevox, workdir, options)
    if listing != expected:
        a, b = listing.split(b"\r\n"), expected.split(b"\r\n")
        for n, (x, y) in enumerate(zip(a, b)):
            if x != y:
                raise Failure(f"listing differs from batch {options} at line {n + 1}:\n {x!r}\n {y!r}")
        raise Failure(f"listing differs from batch {options} in length: {len(listing)} vs {len(expected)}")
    return expected


# ---------------------------------------------------------------- scenarios

MODE_LINES = [(37, row, text_at(37, row)) for row in (6, 7)]
TYPE_LINES = [(67, row, text_at(67, row)) for row in (6, 7, 8)]


def marked(text):
    return text[0] + MARK + text[2:]


def radio_ok(s, lines, chosen, focused):
    """Only the chosen line is marked; it is white while focused, all
    other lines (and the chosen one without focus) black."""
    for n, (col, row, text) in enumerate(lines):
        want = marked(text) if n == chosen else text
        if s.at(col, row, len(text)) != want:
            return False
        colour = s.white() if (n == chosen and focused) else s.black()
        if s.line_fg(col, row, len(text)) != colour:
            return False
    return True


def block_mode(t):
    t.send("M-m")
    screen_until(t, lambda s: radio_ok(s, MODE_LINES, 0, True), "the focused mode line")
    t.send("Down")
    screen_until(t, lambda s: radio_ok(s, MODE_LINES, 1, True), "block mode marked in white")
    t.send("Enter")
    screen_until(t, lambda s: radio_ok(s, MODE_LINES, 1, False), "block mode marked in black")


def scenario_mode_type(terevox, workdir):
    def drive(t):
        block_mode(t)
        t.send("M-t")
        screen_until(t, lambda s: radio_ok(s, TYPE_LINES, 0, True), "the focused type line")
        t.send("Up")
        screen_until(t, lambda s: radio_ok(s, TYPE_LINES, 2, True), "dword after Up from byte")
        # Keys of the main screen do nothing while the panel has the focus.
        t.send("F10", "Up")
        screen_until(t, lambda s: radio_ok(s, TYPE_LINES, 1, True), "word after a second Up")
        t.send("Enter")
        screen_until(t, lambda s: radio_ok(s, TYPE_LINES, 1, False), "word marked in black")

    listing = session(terevox, workdir, drive)
    compare(terevox, workdir, listing, ["--mode=block", "--type=word"])
    lines = listing.split(b"\r\n")
    label = lines.index(b" LABEL WORD")
    data = [n for n, line in enumerate(lines) if line.startswith(b" DB ")]
    check(data and data[0] > label, "DB lines follow the LABEL ... WORD line")
    check(not any(b"DW " in line for line in lines), "block mode writes no DW lines")


REMARKS = [text_at(67, row)[4:] for row in range(13, 18)]


def remarks_ok(s, switches, highlight):
    for n, name in enumerate(REMARKS):
        text = ("[X] " if switches[n] else "[ ] ") + name
        if s.at(67, 13 + n, len(text)) != text:
            return False
        if s.line_fg(67, 13 + n, len(text)) != (s.white() if n == highlight else s.black()):
            return False
    return True


def scenario_remarks(terevox, workdir):
    def drive(t):
        block_mode(t)
        on = [1, 1, 1, 1, 1]
        t.send("M-r")
        screen_until(t, lambda s: remarks_ok(s, on, 0), "blkinfo highlighted")
        # Up wraps to the last line; Space there, then down through the rest.
        t.send("Up", "Space")
        on[4] = 0
        screen_until(t, lambda s: remarks_ok(s, on, 4), "label switched off")
        for n in range(4):
            t.send("Down", "Space")
            on[n] = 0
            screen_until(t, lambda s, n=n: remarks_ok(s, on, n), f"{REMARKS[n]} switched off")
        # Space twice on one line gives it back.
        t.send("Space")
        screen_until(t, lambda s: remarks_ok(s, [0, 0, 0, 1, 0], 3), "filenam on again")
        t.send("Space", "Enter")
        screen_until(t, lambda s: remarks_ok(s, on, -1), "all five off, all black")

    listing = session(terevox, workdir, drive)
    compare(terevox, workdir, listing,
            ["--mode=block", "--no-blkinfo", "--no-filesize", "--no-date", "--no-filename", "--no-label"])
    check(b"\xfe" not in listing and b"LABEL" not in listing, "no remark line and no LABEL line")


SETTING_LABELS = [text_at(37, row) for row in range(13, 19)]


def settings_ok(s, values, highlight):
    red = s.fg(54, 13)
    for n, label in enumerate(SETTING_LABELS):
        if s.at(37, 13 + n, 16) != label:
            return False
        if s.line_fg(37, 13 + n, 16) != (s.white() if n == highlight else s.black()):
            return False
        if s.at(54, 13 + n, 5) != "%05d" % values[n] or s.line_fg(54, 13 + n, 5) != red:
            return False
    return red not in (s.white(), s.black())


def scenario_block_options(terevox, workdir):
    def drive(t):
        block_mode(t)
        v = [32, 32, 1, 5, 5, 320]
        t.send("M-o")
        screen_until(t, lambda s: settings_ok(s, v, 0), "blocksize / X highlighted")
        steps = [
            # (keys, option index afterwards, its value afterwards)
            (["KP+"], 0, 33),
            (["Down", "M-KP-"], 1, 22),
            (["Down", "KP-"], 2, 0),
            (["KP-"], 2, 0),            # stays at 0
            (["M-KP-"], 2, 0),
            (["Down", "M-KP+"], 3, 15),
            (["KP-"], 3, 14),
            (["Down", "M-KP-"], 4, 5),  # 5 - 10 is refused
            (["KP-"], 4, 4),
            (["Down"], 5, 320),
        ]
        for keys, index, value in steps:
            t.send(*keys)
            v[index] = value
            screen_until(t, lambda s, index=index: settings_ok(s, v, index), f"{keys} -> {v}")
        # Up by tens from 320 passes 9980 and stops at 9990, the first value
        # above 9989; there a step of 1 is refused as well.
        t.tmux("send-keys", "-N", "975", "M-KP+")
        v[5] = 9990
        screen_until(t, lambda s: settings_ok(s, v, 5), "maxsize at 09990")
        t.send("KP+", "KP-")
        v[5] = 9989
        screen_until(t, lambda s: settings_ok(s, v, 5), "maxsize at 09989 (KP+ refused at 9990)")
        # From 9989 one step of ten reaches 9999, and nothing goes beyond.
        t.send("M-KP+")
        v[5] = 9999
        screen_until(t, lambda s: settings_ok(s, v, 5), "maxsize at 09999")
        t.send("KP+", "M-KP+", "Down")
        screen_until(t, lambda s: settings_ok(s, v, 0), "still 09999; down from maxsize wraps to the first")
        t.send("Up", "Enter")
        screen_until(t, lambda s: settings_ok(s, v, -1), "all labels black")

    listing = session(terevox, workdir, drive)
    compare(terevox, workdir, listing,
            ["--mode=block", "--blocksize-x=33", "--blocksize-y=22", "--blockspace=0",
             "--blocknumber-x=14", "--blocknumber-y=4", "--maxsize=9999"])


def field_ok(s, name):
    cells = name + " " * (21 - len(name))
    return s.at(13, 15, 21) == cells


def scenario_label(terevox, workdir):
    def drive(t):
        t.send("M-l")
        screen_until(t, lambda s: field_ok(s, ""), "an empty label field")
        check(cursor(t) == (13, 15, True), f"cursor at the field's start: {cursor(t)}", t)
        typed = "ABCDEFGHIJKLMNOPQRSTUVWXY"
        t.type(typed)
        screen_until(t, lambda s: field_ok(s, typed[:20]) and cursor(t) == (33, 15, True),
                   "20 characters and the cursor at column 33")
        t.send("BSpace")
        screen_until(t, lambda s: field_ok(s, typed[:19]) and cursor(t) == (32, 15, True),
                   "Backspace reopens column 32")
        t.type("z")
        name = typed[:19] + "z"
        screen_until(t, lambda s: field_ok(s, name), "the last character retyped")
        # Main screen keys and Esc are not typed.
        t.send("Escape", "F2", "Tab", "Enter")
        screen_until(t, lambda s: not cursor(t)[2], "the cursor hidden after Enter")
        check(field_ok(Screen(t), name), "the name stays in the field", t)

    listing = session(terevox, workdir, drive)
    compare(terevox, workdir, listing, ["--label=ABCDEFGHIJKLMNOPQRSz"])
    check(b"\r\nABCDEFGHIJKLMNOPQRSz LABEL BYTE\r\n" in listing, "the LABEL line carries the name")


def scenario_label_again(terevox, workdir):
    def drive(t):
        t.send("M-l")
        t.type("first")
        t.send("Enter")
        screen_until(t, lambda s: field_ok(s, "first") and not cursor(t)[2], "the first name")
        # A second entry starts empty; Backspace on it stays empty.
        t.send("M-l", "BSpace")
        screen_until(t, lambda s: field_ok(s, "") and cursor(t) == (13, 15, True), "the name erased")
        t.type("spr 1")
        t.send("Enter")
        screen_until(t, lambda s: field_ok(s, "spr 1") and not cursor(t)[2], "the second name")

    listing = session(terevox, workdir, drive)
    compare(terevox, workdir, listing, ["--label=spr 1"])


SCENARIOS = {
    "mode_type": scenario_mode_type,
    "remarks": scenario_remarks,
    "block_options": scenario_block_options,
    "label": scenario_label,
    "label_again": scenario_label_again,
}


def main():
    return run(SCENARIOS, "tvx-panels-", setup=make_input)


if __name__ == "__main__":
    sys.exit(main())
