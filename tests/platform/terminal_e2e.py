"""The terminal platform in a real terminal (tmux): what the screen shows,
which key words tmux's keys arrive as, the start-up failure, and that the
terminal is given back after quitting, signals, stops and resizes.

    terminal_e2e.py TEREVOX PROBE GROUP
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from tmux_harness import Tmux, require_tmux, wait_until  # noqa: E402

os.environ.setdefault("LANG", "C.UTF-8")
os.environ.setdefault("XDG_STATE_HOME", "/nonexistent/terevox-test-state")  # no history written
TEREVOX, PROBE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
FAILURE_BYTES = b"\n\rYour Computer does not support the 8x8 Mode!\n\r\0Program terminated.\n\r"
FAILURE_TEXT = "Your Computer does not support the 8x8 Mode!"
TOO_SMALL = "at least 80 x 24"
END_KEY = "8600"  # F12 ends the probe
WORK = tempfile.mkdtemp(prefix="tvx-term-")


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""


def key_words(path):
    return read(path).split()


# ---------------------------------------------------------------------------

def test_layout_and_keys():
    keys = os.path.join(WORK, "keys")
    # LINES and COLUMNS as a shell may leave them behind: the window's own
    # size counts.
    with Tmux([PROBE, keys, END_KEY], cols=80, rows=50, env={"LINES": "24", "COLUMNS": "80"}) as t:
        t.wait_for("Terevox terminal probe")
        s = t.screen()
        # The frame, the glyph row, the message box with its button, and a
        # row below 23 on the 50-row window.
        assert s[1][2] == "\u2554" and s[1][77] == "\u2557" and s[22][2] == "\u255a", s[1]
        assert s[4][4:25] == "\u2591\u2592\u2593\u2588 \u2500\u2502\u250c\u2510\u2514\u2518\u253c \u25a0\u25ba\u00b7\u03b1\u263a\u2302\u00e9\u00fc", s[4]
        assert s[8][20] == "\u250c" and s[15][59] == "\u2518", (s[8], s[15])
        assert s[13][36:42] == "\u2502 OK \u2502", s[13]
        assert s[30][4:24] == "row 30, below row 23", s[30]
        # Colours: VGA red (4) is ANSI red, VGA blue (1) ANSI blue, yellow 14
        # the bright yellow.
        attr = t.screen_with_attributes().split("\n")
        assert "\x1b[31mK" in attr[13], repr(attr[13])
        assert "\x1b[93mrow 30" in attr[30], repr(attr[30])
        assert "\x1b[44m" in attr[1], repr(attr[1])

        cases = [
            ("F2", "3C00"), ("F3", "3D00"), ("F4", "3E00"), ("F10", "4400"),
            ("Up", "48E0"), ("Down", "50E0"), ("KP+", "4E2B"), ("KP-", "4A2D"),
            ("M-KP+", "4E00"), ("M-KP-", "4A00"), ("KPEnter", "E00D"), ("Enter", "1C0D"),
            ("BSpace", "0E08"), ("Escape", "011B"), ("M-m", "3200"), ("M-t", "1400"),
            ("M-r", "1300"), ("M-o", "1800"), ("M-l", "2600"), ("M-k", "2500"),
            ("k", "256B"), ("Space", "3920"), ("Home", "47E0"), ("DC", "53E0"),
        ]
        expected = []
        for name, word in cases:
            t.send(name)
            expected.append(word)
            # One at a time: Escape and the Alt keys depend on the wait.
            wait_until(f"{name} -> {word}", lambda: len(key_words(keys)) >= len(expected))
        t.type("\u00e9")
        expected.append("0082")
        wait_until("UTF-8 letter", lambda: len(key_words(keys)) >= len(expected))
        t.wait_for(f"count {len(expected)}")
        got = key_words(keys)
        names = [c[0] for c in cases] + ["e-acute"]
        bad = [(n, w, g) for n, w, g in zip(names, expected, got) if w != g]
        assert len(got) == len(expected), got
        assert not bad, f"wrong key words (key, expected, got): {bad}"
        t.send("F12")
        assert t.wait_exit() == 0


def cursor_of(t):
    out = t.tmux("display-message", "-p", "#{cursor_flag} #{cursor_x} #{cursor_y}").stdout.split()
    return int(out[0]), int(out[1]), int(out[2])


def test_cursor_shown_only_for_the_text_field_shape():
    for extra, visible in (([], 0), (["--cursor"], 1)):
        keys = os.path.join(WORK, "keys-cursor")
        with Tmux([PROBE, keys, END_KEY] + extra, cols=80, rows=50) as t:
            t.wait_for("Terevox terminal probe")
            flag, x, y = wait_until("cursor state", lambda: cursor_of(t) if cursor_of(t)[0] == visible else None)
            if visible:
                assert (x, y) == (10, 18), (x, y)
            t.send("F12")
            assert t.wait_exit() == 0


def look_at(t, row, text):
    """(foreground, background, bold) of the cell where text starts in row."""
    col = t.screen()[row].index(text)
    return t.cells()[row][col][1:]


def test_colours_with_16_and_with_8_colours():
    # Black on grey (the probe's title), red on grey (the hot K), yellow on
    # blue: bright colours as such, or as bold with 8 colours.
    expected = {
        "tmux-256color": [(30, 47, False), (31, 47, False), (93, 44, False)],
        "xterm": [(30, 47, False), (31, 47, False), (33, 44, True)],
        # Direct colour: the bright colours by their value.
        "xterm-direct": [(30, 47, False), (31, 47, False), (("rgb", 255, 255, 85), 44, False)],
    }
    for term, want in expected.items():
        keys = os.path.join(WORK, "keys-colours")
        with Tmux([PROBE, keys, END_KEY], cols=80, rows=50, term=term) as t:
            t.wait_for("Terevox terminal probe")
            got = [look_at(t, 2, "Terevox terminal probe"), look_at(t, 13, "K"), look_at(t, 30, "row 30")]
            assert got == want, (term, got)
            t.send("F12")
            assert t.wait_exit() == 0


def new_window(before, after):
    """(left, top, right, bottom) of the double frame that after shows and
    before did not."""
    for top, line in enumerate(after):
        for left, ch in enumerate(line):
            if ch == "\u2554" and before[top][left] != ch:
                right = line.index("\u2557", left)
                bottom = next(r for r in range(top + 1, len(after)) if after[r][left] == "\u255a")
                return left, top, right, bottom
    raise AssertionError("no new window:\n" + "\n".join(after))


def check_shadow(t, before, window):
    """The row under the window and the column right of it, moved by one
    cell, keep the characters they had, in dark grey on black."""
    left, top, right, bottom = window
    cells = t.cells()
    shadow = [(c, bottom + 1) for c in range(left + 1, right + 2)] + [(right + 1, r) for r in range(top + 1, bottom + 1)]
    wrong = [(c, r, before[r][c], cells[r][c]) for c, r in shadow
             if cells[r][c][0] != before[r][c] or cells[r][c][1:] != (30, 40, True)]
    assert not wrong, f"shadow cells (column, row, before, now): {wrong[:8]}"
    assert any(before[r][c] != " " for c, r in shadow), "nothing under the shadow to keep"


def test_eight_colours_shadows_and_focus():
    # 8 colours: dark grey is bold black, white bold grey. (xterm-color's
    # op, ESC [ m, also ends the bold.)
    for term in ("xterm", "xterm-color"):
        with Tmux([TEREVOX], cols=80, rows=50, term=term, cwd=WORK) as t:
            t.wait_for("ready...")
            t.settle()
            main = t.screen()
            t.send("F3")
            t.wait_for(">>> inputfile")
            t.settle()
            window = t.screen()
            check_shadow(t, main, new_window(main, window))
            t.type("no-such-file")
            t.send("Enter")
            t.wait_for("-=[ERROR]=-")
            t.settle()
            check_shadow(t, window, new_window(window, t.screen()))
            t.send("Escape")
            wait_until("the error box closed", lambda: not any("-=[ERROR]=-" in line for line in t.screen()))
            t.send("Escape")
            wait_until("the file window closed", lambda: t.screen() == main)
            # The focused mode line is white, the other one black.
            t.send("M-m")
            t.wait_for("(\u25a0) hole file")
            t.settle()
            focused, other = look_at(t, 6, "(\u25a0) hole file"), look_at(t, 7, "( ) special block")
            assert focused == (37, 47, True) and other == (30, 47, False), (term, focused, other)
            t.send("Enter", "F10")
            assert t.wait_exit() == 0


def bytes_sent(t, log, key, shown):
    """The number of bytes the program sends for key, until shown is seen."""
    t.tmux("pipe-pane", "-o", f"cat >> {log}")
    time.sleep(0.2)
    t.send(key)
    t.wait_for(shown)
    wait_until("pane output logged", lambda: os.path.exists(log) and os.path.getsize(log) > 0)
    time.sleep(0.3)
    t.tmux("pipe-pane")
    return os.path.getsize(log)


def test_page_3_in_24_bit_colours_and_back():
    """The probe's page 3 (F5): half blocks in 24-bit colours where the
    terminal takes them, else the nearest of 256, else their text colours;
    its plain cells in the terminal's own colours; one changed line sends
    little; page 0 comes back cell for cell."""
    cases = [
        # (TERM, COLORTERM, first and last half block as (fg, bg), the plain "p")
        ("tmux-256color", "truecolor", [(("rgb", 0, 0, 255), ("rgb", 0, 0, 0)),
                                        (("rgb", 240, 0, 15), ("rgb", 0, 240, 0))], (("256", 11), ("256", 4))),
        ("tmux-256color", "", [(("256", 21), ("256", 16)), (("256", 196), ("256", 46))], (("256", 11), ("256", 4))),
        ("xterm", "", [(34, 40), (31, 42)], (33, 44)),
    ]
    for term, colorterm, blocks, plain in cases:
        log = os.path.join(WORK, f"pane-page3-{term}-{colorterm}")
        with Tmux(["sh", "-c", f"COLORTERM={colorterm} exec {PROBE} {os.devnull} {END_KEY}"],
                  cols=80, rows=50, term=term) as t:
            t.wait_for("Terevox terminal probe")
            page0 = t.settle().split("\n")
            t.send("F5")
            t.wait_for("page 3")
            t.settle()
            cells = t.cells()
            got = [cells[2][0][1:3], cells[2][15][1:3]]
            assert cells[2][0][0] == "\u2580" and got == blocks, (term, colorterm, got)
            assert cells[3][0][1:3] == plain, (term, colorterm, cells[3][0])
            # Repainted whole after the too-small notice.
            t.resize(60, 20)
            t.wait_for(TOO_SMALL)
            t.resize(80, 50)
            # (How a terminal stores erased cells differs: characters and
            # their colours count.)
            def inked(rows):
                return [(r, c, cell) for r, row in enumerate(rows) for c, cell in enumerate(row) if cell[0] != " "]
            wait_until("page 3 after the notice", lambda: inked(t.cells()) == inked(cells))
            size = bytes_sent(t, log, "a", "1E61")
            print(f"{term} {colorterm or '-'}: one changed line of page 3: {size} bytes sent")
            assert size < 200, f"{size} bytes for one changed line"
            t.send("F5")
            t.wait_for("Terevox terminal probe")
            # Page 0 as it was, but for the line that shows the keys read.
            wait_until("page 0 back", lambda: [line for n, line in enumerate(t.screen_with_attributes().split("\n"))
                                               if n != 18] == [line for n, line in enumerate(page0) if n != 18])
            t.send("F12")
            assert t.wait_exit() == 0


def test_page_3_bright_over_dark_in_8_and_16_colours():
    # Bright yellow over brown: with 8 colours bold brown on brown, a pair of
    # its own.
    for term, want in (("xterm", (33, 43, True)), ("xterm-16color", (93, 43, False))):
        with Tmux([PROBE, os.devnull, END_KEY], cols=80, rows=50, term=term) as t:
            t.wait_for("Terevox terminal probe")
            t.send("F5")
            t.wait_for("page 3")
            cell = t.cells()[2][20]
            assert cell[0] == "\u2580" and cell[1:] == want, (term, cell)
            t.send("F12")
            assert t.wait_exit() == 0


def test_presenting_sends_only_changes():
    keys = os.path.join(WORK, "keys-bytes")
    log = os.path.join(WORK, "pane-bytes")
    with Tmux([PROBE, keys, END_KEY], cols=80, rows=50) as t:
        t.wait_for("Terevox terminal probe")
        t.send("a")
        t.wait_for("count 1")
        size = bytes_sent(t, log, "b", "count 2")
        print(f"one key that changes one line: {size} bytes sent")
        assert size < 400, f"{size} bytes for one changed line"
        t.send("F12")
        assert t.wait_exit() == 0


def test_failure_on_small_or_no_terminal():
    """Each refusal: the exact bytes on standard output, status 36, and on
    standard error why, with the way to the command line."""
    def errors(path):
        lines = read(path).splitlines()
        assert len(lines) == 1 and lines[0].endswith(". Try 'terevox --help'."), lines
        return lines[0][: -len(". Try 'terevox --help'.")]

    # Not a terminal at all.
    out, err = os.path.join(WORK, "failure-out"), os.path.join(WORK, "failure-err")
    with open(out, "wb") as f, open(err, "wb") as e:
        r = subprocess.run([TEREVOX], stdin=subprocess.DEVNULL, stdout=f, stderr=e, timeout=20)
    assert r.returncode == 36, r.returncode
    assert open(out, "rb").read() == FAILURE_BYTES, open(out, "rb").read()
    assert errors(err) == "terevox: standard input is not a terminal"

    # The terminal library is loaded when the screen starts: one that cannot
    # be loaded (not a shared object, found first) is named.
    broken = os.path.join(WORK, "broken-libraries")
    os.makedirs(broken, exist_ok=True)
    with open(os.path.join(broken, "libncursesw.so.6"), "w") as f:
        f.write("not a shared object\n")
    no_curses = f"cannot load the terminal library: {broken}/libncursesw.so.6: "

    # In a terminal: (window size, TERM, how standard output goes, the reason,
    # more of the environment). (The pane's command outlives the program a
    # little, so that tmux is set up before the pane ends.)
    cases = [
        ((80, 50), "tmux-256color", "> {out}", "standard output is not a terminal", ""),
        ((79, 50), "tmux-256color", "", "needs a terminal of at least 80 x 24 (this one is 79 x 50)", ""),
        ((80, 23), "tmux-256color", "", "needs a terminal of at least 80 x 24 (this one is 80 x 23)", ""),
        ((80, 50), "dumb", "", "terminal type 'dumb' cannot address the cursor", ""),
        ((80, 50), "no-such-terminal", "", "terminal type 'no-such-terminal' is not known", ""),
        ((80, 50), "tmux-256color", "", no_curses, f"LD_LIBRARY_PATH={broken}"),
    ]
    for n, ((cols, rows), term, redirect, reason, env) in enumerate(cases):
        out, err = os.path.join(WORK, f"failure-out-{n}"), os.path.join(WORK, f"failure-err-{n}")
        command = f"{env} TERM={term} {TEREVOX} {redirect.format(out=out)} 2> {err}; s=$?; sleep 1; exit $s"
        with Tmux(["sh", "-c", command], cols=cols, rows=rows) as t:
            if not redirect:
                t.wait_for(FAILURE_TEXT)
            assert t.wait_exit() == 36, (cols, rows, term)
            if redirect:
                assert open(out, "rb").read() == FAILURE_BYTES
            else:
                assert any("Program terminated." in line for line in t.screen()), t.screen()
        if reason == no_curses:
            assert errors(err).startswith(f"terevox: {reason}"), read(err)
        else:
            assert errors(err) == f"terevox: {reason}", (cols, rows, term)


# ---------------------------------------------------------------------------
# An interactive shell in the pane, as a user has it: the program runs in
# the foreground under job control, the shell prompt comes back after it.

class Shell:
    def __init__(self, cols=80, rows=50):
        self.t = Tmux(["bash", "--norc", "--noprofile", "-i"], cols=cols, rows=rows,
                      cwd=WORK, env={"PS1": "$ ", "TERM": "tmux-256color", "HISTFILE": "/dev/null"})
        self.n = 0

    def __enter__(self):
        self.t.__enter__()
        self.t.wait_for("$")
        return self

    def __exit__(self, *exc):
        self.t.__exit__(*exc)

    def run(self, command):
        self.t.type(command)
        self.t.send("Enter")

    def stty(self, name):
        """stty -a of the pane's terminal, as the shell sees it now."""
        self.n += 1
        path, command, done = stty_command(name, self.n)
        self.run(command)
        try:
            self.t.wait_for(done)
        except AssertionError as e:
            raise AssertionError(f"the shell did not run `stty -a`: {e}") from None
        return stty_result(path)

    def program_pid(self, name):
        """The pid of the program started from the shell in the pane."""
        return program_pid(self.t.pane_pid(), name)


def stty_command(name, n):
    """(file, command line, what only running it prints) of a `stty -a`:
    the command line as typed does not show the marker."""
    path = os.path.join(WORK, f"{name}-{n}")
    return path, f"stty -a > {path}; echo stty-$((0+{n}))-done", f"stty-{n}-done"


def stty_result(path):
    # Bytes left in the shell's input mangle the command line: stty is not
    # found, though the redirection may have made its file.
    text = read(path)
    if not text:
        raise AssertionError(f"the shell did not run `stty -a`: {os.path.basename(path)} is missing or empty "
                             "(bytes left in the shell's input mangled its command line?)")
    return text


def program_pid(root, name):
    """The pid of the process called name below the process root."""
    def parent(pid):
        try:
            with open(f"/proc/{pid}/stat") as f:
                return int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            return 0

    def find():
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    argv0 = f.read().split(b"\0")[0]
            except OSError:
                continue
            if os.path.basename(argv0) != name.encode():
                continue
            p = int(entry)
            while p > 1:
                p = parent(p)
                if p == root:
                    return int(entry)
        return None
    return wait_until(f"pid of {name}", find)


def process_state(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def programs():
    """(command, text its screen shows, keys that quit it)"""
    keys = os.path.join(WORK, "keys-shell")
    return [
        (f"{PROBE} {keys} {END_KEY}", "Terevox terminal probe", ["F12"], os.path.basename(PROBE)),
        (TEREVOX, "ready...", ["F10"], os.path.basename(TEREVOX)),
    ]


def test_quitting_gives_the_terminal_back():
    for command, text, quit_keys, _ in programs():
        with Shell() as sh:
            sh.run("echo before-marker")
            sh.t.wait_for("before-marker")
            before = sh.stty("before")
            sh.run(command)
            sh.t.wait_for(text)
            sh.t.send(*quit_keys)
            sh.t.wait_for("$ ")
            after = sh.stty("after")
            assert after == before, f"{command}: stty differs\n{before}\n---\n{after}"
            # The normal screen is back with what it showed before.
            assert any("before-marker" in line for line in sh.t.screen()), sh.t.screen()


def test_ending_signals_give_the_terminal_back():
    # Every ending signal against the probe; SIGTERM against terevox too.
    cases = [(programs()[0], sig) for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT,
                                              signal.SIGSEGV, signal.SIGBUS, signal.SIGABRT, signal.SIGFPE)]
    cases.append((programs()[1], signal.SIGTERM))
    with Shell() as sh:
        sh.run("ulimit -c 0")
        before = sh.stty("before")
        for (command, text, _, name), sig in cases:
            # Through sh: bash drops the rest of a command line whose job died
            # of SIGINT.
            sh.run("clear; sh -c '" + command + "; echo exit-status-$?'")
            sh.t.wait_for(text)
            os.kill(sh.program_pid(name), sig)
            # The process ends as that signal ends it.
            sh.t.wait_for(f"exit-status-{128 + sig}")
            after = sh.stty("after")
            assert after == before, f"{command}: stty differs after {signal.Signals(sig).name}"
            sh.run("echo usable-$((20+22))")
            sh.t.wait_for("usable-42")


def test_resize_and_back_keeps_the_screen():
    for command, text, quit_keys, _ in programs():
        with Shell() as sh:
            sh.run(command)
            sh.t.wait_for(text)
            sh.t.settle()
            full = sh.t.screen()
            sh.t.resize(60, 20)
            sh.t.wait_for(TOO_SMALL)
            small = [line for line in sh.t.screen() if line.strip()]
            assert len(small) == 1, small
            sh.t.resize(80, 50)
            sh.t.wait_for(text)
            wait_until("the same screen after the resize", lambda: sh.t.screen() == full)
            sh.t.send(*quit_keys)
            sh.t.wait_for("$ ")


def test_keys_typed_on_the_notice_change_nothing():
    # With the block options focused, keypad + and Enter would change a
    # value and leave the panel; on the notice they are dropped with a bell.
    log = os.path.join(WORK, "pane-notice")
    with Tmux([TEREVOX], cols=80, rows=50, cwd=WORK) as t:
        t.wait_for("ready...")
        unfocused = t.settle()
        t.send("M-o")
        wait_until("the block options focused", lambda: t.screen_with_attributes() != unfocused)
        focused = t.settle()
        t.resize(70, 30)
        t.wait_for(TOO_SMALL)
        t.tmux("pipe-pane", "-o", f"cat >> {log}")
        t.send("KP+", "KP+", "Enter")
        wait_until("a bell", lambda: "\a" in read(log))
        t.tmux("pipe-pane")
        t.resize(80, 50)
        wait_until("the focused panel as it was", lambda: t.screen_with_attributes() == focused)
        # Keys count again: Enter leaves the panel.
        t.send("Enter")
        wait_until("the panel left", lambda: t.screen_with_attributes() != focused)
        t.send("F10")
        assert t.wait_exit() == 0


def test_stop_and_continue():
    for command, text, quit_keys, name in programs():
        with Shell() as sh:
            sh.run("echo before-marker")
            before = sh.stty("before")
            sh.run(command)
            sh.t.wait_for(text)
            sh.t.settle()
            full = sh.t.screen()
            pid = sh.program_pid(name)
            os.kill(pid, signal.SIGTSTP)
            wait_until("stopped", lambda: process_state(pid) == "T")
            sh.t.wait_for("Stopped")
            assert sh.stty("stopped") == before, "stty differs while stopped"
            assert any("before-marker" in line for line in sh.t.screen())
            sh.run("fg")
            sh.t.wait_for(text)
            wait_until("the screen redrawn after fg", lambda: sh.t.screen() == full)
            sh.t.send(*quit_keys)
            sh.t.wait_for("$ ")
            assert sh.stty("after") == before



# ---------------------------------------------------------------------------
# The kitty keyboard protocol, against a stand-in terminal on a pty that
# answers the protocol query or only the device attributes query.

class FakeTerminal:
    """job_control: the pty is the controlling terminal of the session, as an
    interactive shell needs it."""
    def __init__(self, argv, cols=80, rows=50, term="xterm-256color", env=None, job_control=False):
        import fcntl
        import struct
        import termios
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        env = dict(os.environ, TERM=term, **(env or {}))
        take_terminal = (lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0)) if job_control else None
        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=env,
                                     start_new_session=True, preexec_fn=take_terminal)
        os.close(slave)
        self.output = b""

    def pump(self, until, timeout=30.0, since=0):
        """Reads what the program sends until `until` has come after the
        offset `since`."""
        import select
        deadline = time.time() + timeout
        while until not in self.output[since:]:
            left = deadline - time.time()
            if left <= 0:
                raise AssertionError(f"{until!r} not sent; got {self.output[-300:]!r}")
            r, _, _ = select.select([self.master], [], [], left)
            if r:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    data = b""
                if not data:
                    raise AssertionError(f"{until!r} not sent before the end")
                self.output += data

    def send(self, data):
        os.write(self.master, data)

    def finish(self):
        import select
        try:
            status = self.proc.wait(timeout=30)
        finally:
            while select.select([self.master], [], [], 0.1)[0]:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    break
                if not data:
                    break
                self.output += data
            os.close(self.master)
        return status


def test_kitty_protocol_pushed_only_when_answered():
    # The first frame comes before any answer; a protocol answer that comes
    # later still switches the protocol on.
    for answers in (True, False):
        keys = os.path.join(WORK, f"keys-kitty-{answers}")
        term = FakeTerminal([PROBE, keys, END_KEY])
        term.pump(b"\x1b[?u\x1b[c")
        term.pump("Terevox terminal probe".encode())
        term.send((b"\x1b[?0u" if answers else b"") + b"\x1b[?62;22c")
        if answers:
            term.pump(b"\x1b[>1u")
            # Keypad Enter, keypad Up, Alt+M in the protocol's form.
            term.send(b"\x1b[57414u\x1b[57419u\x1b[109;3u\x1b[24~")
        else:
            term.send(b"\x1bOM\x1bOA\x1bm\x1b[24~")
        assert term.finish() == 0
        out = term.output
        assert (b"\x1b[>1u" in out) == answers, (answers, out[-200:])
        assert (b"\x1b[<u" in out) == answers, (answers, out[-200:])
        if answers:
            # Popped on the alternate screen, before going back to the normal one.
            assert out.rindex(b"\x1b[<u") < out.rindex(b"\x1b[?1049l"), out[-200:]
            assert out.index(b"\x1b[>1u") > out.index(b"\x1b[?1049h")
            assert key_words(keys) == ["E00D", "4800", "3200", "8600"], key_words(keys)
        else:
            assert key_words(keys) == ["E00D", "48E0", "3200", "8600"], key_words(keys)


def test_bytes_sent_on_quitting():
    """What goes to the terminal after the last frame, in this order: the
    keyboard protocol popped, the keypad mode off, the user's own cursor
    shape (CSI 0 SP q) where the terminal has cursor shapes, the cursor
    shown, the normal screen back."""
    rmkx, shape = b"\x1b[?1l\x1b>", b"\x1b[0 q"
    cases = [
        # (TERM, probe arguments, protocol answered, the bytes in order)
        ("xterm-256color", ["--cursor"], True, [b"\x1b[<u", rmkx, shape, b"\x1b[?1049l"]),
        ("xterm", [], False, [rmkx, shape, b"\x1b[?12l\x1b[?25h", b"\x1b[?1049l"]),
        ("screen", [], False, [rmkx, b"\x1b[34h\x1b[?25h", b"\x1b[?1049l"]),
    ]
    for term_type, extra, kitty, want in cases:
        term = FakeTerminal([PROBE, os.devnull, END_KEY] + extra, term=term_type)
        term.pump("Terevox terminal probe".encode())
        term.send((b"\x1b[?0u" if kitty else b"") + b"\x1b[?62;22c")
        if kitty:
            term.pump(b"\x1b[>1u")
        if extra:
            term.pump(b"\x1b[4 q")  # the text field's underline
        drawn = len(term.output)
        term.send(b"\x1b[24~")
        assert term.finish() == 0
        tail = term.output[drawn:]
        at = 0
        for piece in want:
            found = tail.find(piece, at)
            assert found >= 0, (term_type, piece, tail)
            at = found + len(piece)
        # No fixed shape (Se's steady block) instead of the user's own.
        assert b" q" not in tail.replace(shape, b""), (term_type, tail)
        assert tail.endswith(b"probe done\r\n"), (term_type, tail)


# ---------------------------------------------------------------------------
# The answer to the keyboard protocol query is on its way when the program is
# ended or stopped right after its first frame: it must not reach the shell.

LATE = 0.03  # how long after the signal the stand-in terminal answers
ANSWER = b"\x1b[?0u\x1b[?62;22c"  # the protocol's flags, then the device attributes


class LateShell:
    """An interactive shell with job control on a stand-in terminal that
    answers the program's queries only when told to."""
    def __init__(self):
        self.term = FakeTerminal(["bash", "--norc", "--noprofile", "-i"], job_control=True,
                                 env={"PS1": "$ ", "HISTFILE": "/dev/null"})
        self.n = 0

    def __enter__(self):
        self.term.pump(b"$ ")
        self.run("ulimit -c 0")
        return self

    def __exit__(self, *exc):
        self.term.proc.kill()
        self.term.finish()

    def run(self, command):
        """Types a command line; returns where the output after it starts."""
        mark = len(self.term.output)
        self.term.send(command.encode() + b"\r")
        return mark

    def stty(self, name):
        self.n += 1
        path, command, done = stty_command(name, self.n)
        mark = self.run(command)
        try:
            self.term.pump(done.encode(), since=mark)
        except AssertionError as e:
            raise AssertionError(f"the shell did not run `stty -a`: {e}") from None
        return stty_result(path)

    def start_probe(self, command):
        """Runs the command line and waits for the probe's first frame and
        its query; the query stays unanswered."""
        mark = self.run(command)
        self.term.pump(b"\x1b[?u\x1b[c", since=mark)
        self.term.pump(b"Terevox terminal probe", since=mark)
        return program_pid(self.term.proc.pid, os.path.basename(PROBE))

    def end_then_answer(self, pid, end):
        """end: a signal, or the bytes of the key that quits."""
        if isinstance(end, bytes):
            self.term.send(end)
        else:
            os.kill(pid, end)
        time.sleep(LATE)
        self.term.send(ANSWER)


def test_late_answer_on_ending():
    # (how the program ends, its exit status)
    cases = [(sig, 128 + sig) for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT)]
    cases.append((b"\x1b[24~", 0))  # the quit key, read at once
    with LateShell() as sh:
        before = sh.stty("late-before")
        for n, (end, status) in enumerate(cases):
            name = "F12" if isinstance(end, bytes) else signal.Signals(end).name
            typed = os.path.join(WORK, f"late-typed-{n}")
            # What the shell reads next, typed after the program ended.
            mark = len(sh.term.output)
            pid = sh.start_probe(f"sh -c '{PROBE} {os.devnull} {END_KEY}; echo exit-status-$?'; "
                                 f"IFS= read -r line; printf %s \"$line\" > {typed}; echo typed-$((0+{n}))-done")
            sh.end_then_answer(pid, end)
            sh.term.pump(f"exit-status-{status}".encode(), since=mark)
            sh.term.send(b"next-line\r")
            sh.term.pump(f"typed-{n}-done".encode(), since=mark)
            assert read(typed) == "next-line", f"{name}: the shell read {read(typed)!r}"
            assert sh.stty("late-after") == before, f"stty differs after {name}"


def test_late_answer_on_stop():
    keys = os.path.join(WORK, "keys-late-stop")
    with LateShell() as sh:
        before = sh.stty("late-before")
        pid = sh.start_probe(f"{PROBE} {keys} {END_KEY}")
        sh.end_then_answer(pid, signal.SIGTSTP)
        sh.term.pump(b"Stopped")
        assert sh.stty("late-stopped") == before, "stty differs while stopped"
        # The answer was the program's: after fg it switches the protocol on.
        mark = sh.run("fg")
        sh.term.pump(b"\x1b[>1u", since=mark)
        sh.term.send(b"\x1b[24~")
        sh.term.pump(b"probe done", since=mark)
        assert key_words(keys) == [END_KEY], key_words(keys)
        assert sh.stty("late-after") == before, "stty differs after the end"


# ---------------------------------------------------------------------------
# The preview's frames at the byte level: every escape sequence whole, and
# nothing sent after the normal screen is back that moves the shell's cursor.

PREVIEW_KEYS = [b"z", b"\t", b"\x1b[Z", b"+", b"-", b"\x1bOk", b"\x1bOm", b"\x1bOA", b"\x1bOB",
                b"\x1bOC", b"\x1bOD", b"\x1b[5~", b"\x1b[6~", b"\x1bOH", b"\x1bOF"]
CURSOR_MOVES = b"HfABCDEFGd"


def sequences(out):
    """(start, end, broken) of every escape sequence in out; broken when a
    control character or another escape comes before its final byte."""
    found = []
    i = out.find(b"\x1b")
    while i >= 0:
        j = i + 1
        kind = out[j:j + 1]
        if kind == b"[":
            j += 1
            while j < len(out) and 0x20 <= out[j] <= 0x3F:
                j += 1
            broken = j >= len(out) or not 0x40 <= out[j] <= 0x7E
            found.append((i, j + 1, broken))
        elif kind == b"]":
            end = min((k for k in (out.find(b"\a", j), out.find(b"\x1b\\", j)) if k >= 0), default=len(out))
            found.append((i, end + 1, False))
        else:
            found.append((i, j + (2 if kind in b"()" else 1), kind == b""))
        i = out.find(b"\x1b", i + 1)
    return found


def check_sequences_whole(out, what):
    broken = [out[max(0, a - 20):b + 20] for a, b, bad in sequences(out) if bad]
    assert not broken, f"{what}: {len(broken)} escape sequences cut by others, e.g. {broken[:3]}"


def check_nothing_moves_after_leaving(out, what):
    """After the normal screen is back, only modes and resets: no text and no
    cursor move."""
    tail = out[out.rindex(b"\x1b[?1049l") + len(b"\x1b[?1049l"):]
    moves = [tail[a:b] for a, b, _ in sequences(tail) if tail[a + 1:a + 2] == b"[" and tail[b - 1:b] in CURSOR_MOVES]
    text = bytes(c for c in re.sub(rb"\x1b(\[[\x20-\x3f]*[\x40-\x7e]|[()].|.)", b"", tail) if c >= 0x20)
    assert not moves and not text, f"{what}: after the normal screen came back: {tail!r}"


class PreviewSession:
    """terevox on a stand-in terminal with a 320 x 200 raw file as input,
    its preview (F5) open."""
    def __init__(self, term="xterm-256color", colorterm="truecolor"):
        with open(os.path.join(WORK, "pic.raw"), "wb") as f:
            f.write(bytes((x + y) & 0xFF for y in range(200) for x in range(320)))
        self.term = FakeTerminal(["sh", "-c", f"cd {WORK} && exec {TEREVOX}"], term=term,
                                 env={"COLORTERM": colorterm})
        t = self.term
        t.pump(b"ready...")
        t.send(b"\x1b[?62;22c")  # the device attributes: no keyboard protocol
        mark = len(t.output)
        t.send(b"\x1bOR")  # F3
        t.pump(b">>> inputfile", since=mark)
        t.send(b"pic.raw\r\x1b[15~")  # the name, Enter, F5
        t.pump(b"blocks of 32 x 32", since=mark)

    def keys(self, data, chunk=240):
        """Sends data a piece at a time, reading what comes meanwhile."""
        import select
        for at in range(0, len(data), chunk):
            self.term.send(data[at:at + chunk])
            while select.select([self.term.master], [], [], 0.02)[0]:
                self.term.output += os.read(self.term.master, 65536)

    def quit(self):
        """Esc (alone: after a pause), then F10; the exit status and every byte."""
        import select
        self.keys(b"\x1b")
        time.sleep(0.3)
        self.term.send(b"\x1b[21~")
        deadline = time.time() + 60
        while self.term.proc.poll() is None and time.time() < deadline:
            if select.select([self.term.master], [], [], 0.05)[0]:
                try:
                    self.term.output += os.read(self.term.master, 65536)
                except OSError:
                    break
        return self.term.finish(), self.term.output


def test_quitting_from_the_preview_leaves_the_cursor():
    for colorterm in ("truecolor", ""):
        status, out = PreviewSession(colorterm=colorterm).quit()
        assert status == 0, status
        check_sequences_whole(out, colorterm)
        check_nothing_moves_after_leaving(out, colorterm or "256 colours")


def test_a_thousand_keys_on_the_preview_cut_no_sequence():
    session = PreviewSession()
    keys = b"".join(PREVIEW_KEYS[(n * 7 + n // 15) % len(PREVIEW_KEYS)] for n in range(1000))
    session.keys(keys)
    status, out = session.quit()
    assert status == 0, status
    check_sequences_whole(out, "1000 keys")
    check_nothing_moves_after_leaving(out, "1000 keys")


# ---------------------------------------------------------------------------
# The mouse: asked for where the terminal reports it, off on every way out.

MOUSE_ON, MOUSE_OFF = b"\x1b[?1000h\x1b[?1006h", b"\x1b[?1006l\x1b[?1000l"
CLICK_F10 = b"\x1b[<0;46;23M\x1b[<0;46;23m"  # [F10]-Quit, 1-based column and row


def test_mouse_reports_asked_for_and_switched_off():
    cases = [
        # (TERM, environment, asked for)
        ("xterm-256color", {}, True),
        ("screen", {}, True),
        ("xterm-256color", {"TEREVOX_MOUSE": "0"}, False),
        ("linux", {}, False),  # the old byte form only
        ("vt100", {}, False),
    ]
    for term_type, env, asked in cases:
        term = FakeTerminal([TEREVOX], term=term_type, env=env)
        term.pump(b"Terevox")
        term.send(b"\x1b[?62;22c")
        if asked:
            term.pump(MOUSE_ON)
            term.send(CLICK_F10)  # a click on the key bar quits
        else:
            time.sleep(0.3)
            term.send(b"\x1b[21~")  # F10
        assert term.finish() == 0, term_type
        out = term.output
        assert (MOUSE_ON in out) == asked, (term_type, env)
        if asked:
            assert out.rindex(MOUSE_OFF) > out.rindex(MOUSE_ON), term_type
            assert out.rindex(MOUSE_OFF) < out.rindex(b"\x1b[?1049l"), term_type


def test_mouse_off_after_sigterm_and_while_stopped():
    term = FakeTerminal([TEREVOX], job_control=True)
    term.pump(MOUSE_ON)
    term.send(b"\x1b[?62;22c")
    at = len(term.output)
    term.proc.send_signal(signal.SIGTSTP)
    # Off before the stop (here, with no shell to take the terminal, the
    # kernel may let the process go on at once), on again after it.
    term.pump(MOUSE_OFF, since=at)
    term.proc.send_signal(signal.SIGCONT)
    term.pump(MOUSE_ON, since=term.output.index(MOUSE_OFF, at))
    at = len(term.output)
    term.proc.send_signal(signal.SIGTERM)
    term.finish()
    assert MOUSE_OFF in term.output[at:], term.output[at:]
    assert term.output.rindex(MOUSE_OFF) > term.output.rindex(MOUSE_ON)


GROUPS = {
    "layout_keys": [test_layout_and_keys, test_cursor_shown_only_for_the_text_field_shape,
                    test_colours_with_16_and_with_8_colours, test_eight_colours_shadows_and_focus],
    "bytes": [test_presenting_sends_only_changes, test_page_3_in_24_bit_colours_and_back,
              test_page_3_bright_over_dark_in_8_and_16_colours],
    "failure": [test_failure_on_small_or_no_terminal],
    "restore": [test_quitting_gives_the_terminal_back, test_ending_signals_give_the_terminal_back],
    "resize": [test_resize_and_back_keeps_the_screen, test_keys_typed_on_the_notice_change_nothing],
    "stop": [test_stop_and_continue],
    "fake_terminal": [test_kitty_protocol_pushed_only_when_answered, test_bytes_sent_on_quitting],
    "late_answer": [test_late_answer_on_ending, test_late_answer_on_stop],
    "mouse": [test_mouse_reports_asked_for_and_switched_off, test_mouse_off_after_sigterm_and_while_stopped],
    "preview_bytes": [test_quitting_from_the_preview_leaves_the_cursor,
                      test_a_thousand_keys_on_the_preview_cut_no_sequence],
}

if __name__ == "__main__":
    failed = 0
    try:
        require_tmux()
        for test in GROUPS[sys.argv[3]]:
            try:
                test()
                print(f"ok   {test.__name__}")
            except Exception as e:  # report every test of the group
                failed += 1
                print(f"FAIL {test.__name__}: {e}")
    finally:
        shutil.rmtree(WORK, ignore_errors=True)
    sys.exit(1 if failed else 0)
