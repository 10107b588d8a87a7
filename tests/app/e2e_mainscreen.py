"""The main screen and the file windows in a real terminal: the real program
in tmux, keys with send-keys, the screen read back with capture-pane, and the
listing that F2 writes compared byte for byte with the batch command line's.

    python3 e2e_mainscreen.py TEREVOX SCENARIO
"""
import os
import shutil
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from scenarios import Skipped, batch_listing as run_batch, check, run  # noqa: E402
from main_screen import TEXTS  # noqa: E402
from tmux_harness import Tmux, wait_until  # noqa: E402

EPOCH = "1709632800"  # 5 March 2024: both listings carry the same date
TIMEOUT = 60.0         # a loaded 2-core machine runs several of these at once
MARK = "\u25a0"        # "■"
ENV = {"SOURCE_DATE_EPOCH": EPOCH, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}


def at(t, col, row, length, screen=None):
    rows = screen if screen is not None else t.screen()
    line = rows[row] if row < len(rows) else ""
    return line[col:col + length].ljust(length)


def wait_text(t, col, row, text, timeout=TIMEOUT):
    wait_until(f"{text!r} at column {col}, row {row}", lambda: at(t, col, row, len(text)) == text, timeout, t)


def wait_gone(t, text):
    wait_until(f"{text!r} to go away", lambda: not any(text in line for line in t.screen()), TIMEOUT, t)


def cursor_visible(t):
    return t.tmux("display-message", "-p", "#{cursor_flag}").stdout.strip() == "1"


def start(terevox, workdir, cols=80, rows=50):
    t = Tmux([terevox], cols=cols, rows=rows, cwd=workdir, env=ENV)
    t.__enter__()
    try:
        wait_text(t, 71, 22, "ready...")
    except Exception:
        t.__exit__(None, None, None)
        raise
    return t


def open_window(t, key, title):
    t.send(key)
    wait_text(t, 7, 6, title)


def type_name(t, name):
    """Types into the open window's field and waits until all of it shows."""
    t.type(name)
    wait_text(t, 11, 11, name[:58])


def choose(t, key, title, name):
    open_window(t, key, title)
    type_name(t, name)
    t.send("Enter")
    wait_gone(t, title.strip())


def error_box(t, message):
    t.wait_for(message, timeout=TIMEOUT)
    check(at(t, 26, 10, 28) == "        -=[ERROR]=-         ", "error title", t)
    check(at(t, 27, 14, 9) == "extcode: ", "error line", t)
    t.send("Enter")
    wait_gone(t, "-=[ERROR]=-")


def console_text(t):
    """The pane with its history: tmux's own notice of the ended pane may
    have scrolled the program's last line off the screen."""
    return t.tmux("capture-pane", "-p", "-S", "-1000").stdout


def quit_program(t):
    t.send("F10")
    return t.wait_exit(timeout=TIMEOUT)


# ---------------------------------------------------------------- scenarios

def first_screen_checks(t, rows):
    s = t.screen()
    # The image's texts as start-up leaves them: the default choices marked,
    # every remark ticked.
    expected = []
    for (col, row), text in TEXTS.items():
        if (col, row) in ((37, 6), (67, 6)):
            text = text[0] + MARK + text[2:]
        if text.startswith("[ ] "):
            text = "[X] " + text[4:]
        expected.append((col, row, text))
    expected += [
        (2, 1, "Terevox, version Dec 15 1997"),
        (1, 22, "[F2]-Start [F3]-InputFile [F4]-OutputFile [F10]-Quit"),
        (69, 22, "  ready..."),
        (0, 0, "\u250c"), (79, 0, "\u2510"), (0, 23, "\u2514"), (79, 23, "\u2518"),
    ]
    for row, value in zip(range(13, 19), ["00032", "00032", "00001", "00005", "00005", "00320"]):
        expected.append((54, row, value + " byte"))
    for col, row, text in expected:
        got = at(t, col, row, len(text), s)
        check(got == text, f"{text!r} at {col},{row}: {got!r}", t)
    check(at(t, 15, 5, 19, s).strip() == "" and at(t, 15, 9, 19, s).strip() == "", "empty file fields", t)
    check(at(t, 13, 15, 21, s).strip() == "", "empty label field", t)
    check(not cursor_visible(t), "cursor hidden on the main screen", t)
    for row in range(24, rows):
        check(s[row].strip() == "", f"row {row} blank", t)


def scenario_first_screen(terevox, workdir):
    t = start(terevox, workdir)
    try:
        first_screen_checks(t, 50)
        # Keys without meaning change nothing; F2 without an input does nothing.
        before = t.screen()
        t.send("F2", "Enter", "m", "5", "Up", "F5", "Escape")
        # A key right behind Esc would read as Alt with that key.
        time.sleep(1.0)
        t.send("F3")
        wait_text(t, 7, 6, "  >>> inputfile")
        check(cursor_visible(t), "cursor shows in the field", t)
        t.send("Escape")
        wait_gone(t, ">>> inputfile")
        check(t.screen() == before, "screen unchanged", t)
        check(quit_program(t) == 0, "exit status 0", t)
        check("output:" not in console_text(t), "nothing on the console without output", t)
    finally:
        t.__exit__(None, None, None)


def scenario_first_screen_24(terevox, workdir):
    t = start(terevox, workdir, rows=24)
    try:
        first_screen_checks(t, 24)
        check(quit_program(t) == 0, "exit status 0", t)
    finally:
        t.__exit__(None, None, None)


def batch_listing(terevox, workdir, args):
    return run_batch(terevox, workdir, [*args, "batch.asm"], "batch.asm", ENV, TIMEOUT)


def scenario_convert(terevox, workdir):
    data = bytes((i * 37 + 11) & 0xFF for i in range(1000))
    with open(os.path.join(workdir, "pic data.raw"), "wb") as f:
        f.write(data)
    with open(os.path.join(workdir, "SPRITE.ASM"), "wb") as f:
        f.write(b"an old listing that F4 leaves alone")
    t = start(terevox, workdir)
    try:
        choose(t, "F3", "  >>> inputfile", "pic data.raw")
        wait_text(t, 15, 5, "pic data.raw   ")
        check(at(t, 15, 6, 19) == "1000 byte".ljust(19), "input size", t)
        choose(t, "F4", "  >>> outputfile", "SPRITE.ASM")
        wait_text(t, 15, 9, "SPRITE  .ASM   ")
        check(at(t, 15, 10, 19) == "35 byte".ljust(19), "output's size shown", t)
        check(os.path.getsize(os.path.join(workdir, "SPRITE.ASM")) == 35, "file left intact at F4")
        t.send("F2")

        def run_done():
            size = os.path.getsize(os.path.join(workdir, "SPRITE.ASM"))
            return size and at(t, 15, 10, 19) == f"{size} byte".ljust(19) and at(t, 69, 22, 10) == "  ready..."
        wait_until("the output size after the run", run_done, TIMEOUT, t)
        status = quit_program(t)
        check(status == 0, f"exit status {status}", t)
        check("output: SPRITE.ASM\n" in console_text(t), "console line", t)
        with open(os.path.join(workdir, "SPRITE.ASM"), "rb") as f:
            listing = f.read()
        expected = batch_listing(terevox, workdir, ["pic data.raw"])
        check(listing == expected, f"listing differs from the batch listing:\n{listing[:400]!r}\n{expected[:400]!r}")
    finally:
        t.__exit__(None, None, None)


def scenario_errors(terevox, workdir):
    os.mkdir(os.path.join(workdir, "adir"))
    with open(os.path.join(workdir, "in.bin"), "wb") as f:
        f.write(b"\x01\x02\x03")
    t = start(terevox, workdir)
    try:
        # Enter in an empty field.
        open_window(t, "F3", "  >>> inputfile")
        t.send("Enter")
        error_box(t, "ERROR: can't open file.")
        wait_text(t, 7, 6, "  >>> inputfile")
        check(at(t, 11, 11, 58).strip() == "", "field still empty", t)
        # A missing file: the window stays open with its text.
        type_name(t, "missing.bin")
        t.send("Enter")
        error_box(t, "ERROR: can't open file.")
        wait_text(t, 11, 11, "missing.bin")
        check(cursor_visible(t), "cursor back in the field", t)
        # A directory.
        t.send(*["BSpace"] * len("missing.bin"))
        wait_text(t, 11, 11, " " * 11)
        type_name(t, "adir")
        t.send("Enter")
        error_box(t, "ERROR: can't open file.")
        # Esc: nothing chosen.
        t.send("Escape")
        wait_gone(t, ">>> inputfile")
        check(at(t, 15, 5, 15).strip() == "", "no input shown", t)
        # F2 with an input but no output file.
        choose(t, "F3", "  >>> inputfile", "in.bin")
        wait_text(t, 15, 6, "3 byte")
        t.send("F2")
        error_box(t, "ERROR: can't create file.")
        wait_text(t, 69, 22, "  ready...")
        with open(os.path.join(workdir, "in.bin"), "rb") as f:
            check(f.read() == b"\x01\x02\x03", "input untouched")
        # The input refused as the output.
        open_window(t, "F4", "  >>> outputfile")
        type_name(t, "in.bin")
        t.send("Enter")
        error_box(t, "ERROR: can't create file.")
        t.send("Escape")
        wait_gone(t, ">>> outputfile")
        with open(os.path.join(workdir, "in.bin"), "rb") as f:
            check(f.read() == b"\x01\x02\x03", "input not cut")
        check(quit_program(t) == 0, "exit status 0", t)
    finally:
        t.__exit__(None, None, None)


def scenario_odd_names(terevox, workdir):
    # A name with a non-ASCII letter, a blank and quotes: typed in the
    # terminal's UTF-8, kept in code page 437, opened under its UTF-8 name.
    name = "\u00e4 b'c\".bin"
    with open(os.path.join(workdir, name), "wb") as f:
        f.write(bytes(range(40)))
    t = start(terevox, workdir)
    try:
        choose(t, "F3", "  >>> inputfile", name)
        wait_text(t, 15, 5, "\u00e4 b'c\"  .bin   ")
        check(at(t, 15, 6, 8) == "40 byte ", "input size", t)
        choose(t, "F4", "  >>> outputfile", "out.asm")
        t.send("F2")
        wait_until("the run's output size", lambda: at(t, 15, 10, 19).strip() not in ("", "0 byte"), TIMEOUT, t)
        wait_text(t, 69, 22, "  ready...")
        check(quit_program(t) == 0, "exit status 0", t)
        with open(os.path.join(workdir, "out.asm"), "rb") as f:
            listing = f.read()
        expected = batch_listing(terevox, workdir, [name])
        check(listing == expected, f"listing differs from the batch listing:\n{listing[:300]!r}\n{expected[:300]!r}")
        check(b"\x84 B'C\".BIN" in listing, "line 3 holds the name in code page 437, upper-cased")
    finally:
        t.__exit__(None, None, None)


def scenario_narrow(terevox, workdir):
    # The pane's command outlives the program a little, so that tmux is set
    # up before the pane ends.
    argv = ["sh", "-c", '"$0"; s=$?; sleep 1; exit $s', terevox]
    with Tmux(argv, cols=79, rows=50, cwd=workdir, env=ENV) as t:
        status = t.wait_exit(timeout=TIMEOUT)
        check(status == 36, f"exit status {status}", t)
        t.wait_for("Your Computer does not support the 8x8 Mode!", timeout=TIMEOUT)
        t.wait_for("Program terminated.", timeout=TIMEOUT)


def start_long_run(t):
    choose(t, "F3", "  >>> inputfile", "huge.bin")
    choose(t, "F4", "  >>> outputfile", "out.asm")
    wait_text(t, 15, 10, "15 byte")
    t.send("F2")
    wait_until("a percentage in the status row",
               lambda: at(t, 64, 22, 4).strip().endswith("%") and at(t, 64, 22, 3).strip().isdigit(), TIMEOUT, t)


def long_run_files(workdir):
    """A sparse 2 GiB input (an 11 GB listing takes seconds) and an old
    output."""
    # The run refuses a listing that has no room, before it starts.
    if shutil.disk_usage(workdir).free < 13 * 10**9:
        raise Skipped("the long run's 11.8 GB listing needs 13 GB free in the scratch directory")
    with open(os.path.join(workdir, "huge.bin"), "wb") as f:
        f.truncate(2 << 30)
    with open(os.path.join(workdir, "out.asm"), "wb") as f:
        f.write(b"the old listing")


def check_old_output(workdir):
    with open(os.path.join(workdir, "out.asm"), "rb") as f:
        check(f.read() == b"the old listing", "old output intact")
    check(sorted(os.listdir(workdir)) == ["huge.bin", "out.asm"], f"files left: {sorted(os.listdir(workdir))}")


def scenario_term_during_run(terevox, workdir):
    # SIGTERM during a run: the temporary file goes, the old output stays,
    # the program ends of the signal.
    long_run_files(workdir)
    t = start(terevox, workdir)
    try:
        start_long_run(t)
        with open(f"/proc/{t.pane_pid()}/task/{t.pane_pid()}/children") as f:
            program = int(f.read().split()[0])
        os.kill(program, signal.SIGTERM)
        status = t.wait_exit(timeout=TIMEOUT)
        check(status == 128 + signal.SIGTERM, f"exit status {status}", t)
        check_old_output(workdir)
    finally:
        t.__exit__(None, None, None)


def scenario_cancel(terevox, workdir):
    # Esc cancels the run: the old output stays, nothing is left behind,
    # the status row is as before.
    long_run_files(workdir)
    t = start(terevox, workdir)
    try:
        start_long_run(t)
        check(at(t, 69, 22, 10) == "working...", "working... beside the percentage", t)
        t.send("Escape")
        wait_text(t, 69, 22, "  ready...")
        check(at(t, 53, 22, 16) == " " * 16, "the percentage is gone", t)
        check(at(t, 15, 10, 19) == "15 byte".ljust(19), "the old output's size", t)
        check_old_output(workdir)
        status = quit_program(t)
        check(status == 0, f"exit status {status}", t)
    finally:
        t.__exit__(None, None, None)


def mouse_flags(t):
    return t.tmux("display-message", "-p", "#{mouse_standard_flag}#{mouse_sgr_flag}").stdout.strip()


def click(t, col, row):
    """An SGR report of a left press and release at a 0-based cell, as
    xterm sends it; tmux hands it to the program, which asked for it."""
    report = f"\x1b[<0;{col + 1};{row + 1}M\x1b[<0;{col + 1};{row + 1}m".encode()
    t.tmux("send-keys", "-H", *[f"{b:02x}" for b in report])
    time.sleep(0.05)


def scenario_mouse(terevox, workdir):
    # Clicks through tmux: a key of the key bar, a main-screen box and a
    # line of its panel, a key of the preview's key line, [F10]. Mouse mode
    # is on while the program runs and off after it.
    t = start(terevox, workdir)
    try:
        check(mouse_flags(t) == "11", f"mouse reports asked for: {mouse_flags(t)!r}", t)
        click(t, 13, 22)  # [F3]
        wait_text(t, 7, 6, "  >>> inputfile")
        t.send("Escape")
        wait_gone(t, ">>> inputfile")
        time.sleep(1.0)  # a report right behind Esc would read as Alt with it
        click(t, 40, 4)   # the mode box opens its panel
        click(t, 40, 7)   # "special block converting"
        wait_text(t, 37, 7, "(" + MARK + ")")
        check(at(t, 37, 6, 3) == "( )", "hole file no longer marked", t)
        click(t, 5, 30)   # off the panel: left as Enter leaves it
        t.send("F5")
        wait_text(t, 71, 0, "zoom 1:1")
        click(t, 62, 49)  # "z" in the key line
        wait_text(t, 71, 0, "zoom 1:2")
        t.send("Escape")
        wait_text(t, 71, 22, "ready...")
        time.sleep(1.0)
        click(t, 45, 22)  # [F10]
        status = t.wait_exit(timeout=TIMEOUT)
        check(status == 0, f"exit status {status}", t)
        check(mouse_flags(t) == "00", f"mouse reports off after quitting: {mouse_flags(t)!r}", t)
    finally:
        t.__exit__(None, None, None)


SCENARIOS = {
    "mouse": scenario_mouse,
    "cancel": scenario_cancel,
    "term_during_run": scenario_term_during_run,
    "first_screen": scenario_first_screen,
    "first_screen_24": scenario_first_screen_24,
    "convert": scenario_convert,
    "errors": scenario_errors,
    "odd_names": scenario_odd_names,
    "narrow": scenario_narrow,
}


def main():
    return run(SCENARIOS, "tvx-e2e-main-")


if __name__ == "__main__":
    sys.exit(main())
