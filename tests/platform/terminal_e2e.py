"""The terminal platform in a real terminal (tmux): what the screen shows,
which key words tmux's keys arrive as, the start-up failure, and that the
terminal is given back after quitting, signals, stops and resizes.

    terminal_e2e.py TEREVOX PROBE GROUP
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from tmux_harness import Tmux  # noqa: E402

os.environ.setdefault("LANG", "C.UTF-8")
TEREVOX, PROBE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
FAILURE_BYTES = b"\n\rYour Computer does not support the 8x8 Mode!\n\r\0Program terminated.\n\r"
FAILURE_TEXT = "Your Computer does not support the 8x8 Mode!"
TOO_SMALL = "at least 80 x 24"
END_KEY = "8600"  # F12 ends the probe
WORK = tempfile.mkdtemp(prefix="tvx-term-")


def wait_until(what, test, timeout=15.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = test()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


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


def colours_at(lines, row, text):
    """(foreground, background, bold) in effect where text starts in row of
    a capture-pane -e image: SGR numbers, 39/49 for the defaults. The
    attributes carry on from row to row."""
    import re
    fg, bg, bold = 39, 49, False
    before = "\n".join(lines[:row] + [lines[row][: lines[row].index(text)]])
    for m in re.finditer(r"\x1b\[([0-9;]*)m", before):
        for code in [int(c or 0) for c in m.group(1).split(";")]:
            if code == 0:
                fg, bg, bold = 39, 49, False
            elif code == 1:
                bold = True
            elif code == 22:
                bold = False
            elif 30 <= code <= 39 or 90 <= code <= 97:
                fg = code
            elif 40 <= code <= 49 or 100 <= code <= 107:
                bg = code
    return fg, bg, bold


def test_colours_with_16_and_with_8_colours():
    # Black on grey (the probe's title), red on grey (the hot K), yellow on
    # blue: bright colours as such, or as bold with 8 colours.
    expected = {
        "tmux-256color": [(30, 47, False), (31, 47, False), (93, 44, False)],
        "xterm": [(30, 47, False), (31, 47, False), (33, 44, True)],
    }
    for term, want in expected.items():
        keys = os.path.join(WORK, "keys-colours")
        with Tmux(["sh", "-c", f"TERM={term} exec {PROBE} {keys} {END_KEY}"], cols=80, rows=50) as t:
            t.wait_for("Terevox terminal probe")
            attr = t.screen_with_attributes().split("\n")
            got = [colours_at(attr, 2, "Terevox terminal probe"), colours_at(attr, 13, "K"),
                   colours_at(attr, 30, "row 30")]
            assert got == want, (term, got)
            t.send("F12")
            assert t.wait_exit() == 0


def test_presenting_sends_only_changes():
    keys = os.path.join(WORK, "keys-bytes")
    log = os.path.join(WORK, "pane-bytes")
    with Tmux([PROBE, keys, END_KEY], cols=80, rows=50) as t:
        t.wait_for("Terevox terminal probe")
        t.send("a")
        t.wait_for("count 1")
        t.tmux("pipe-pane", "-o", f"cat >> {log}")
        time.sleep(0.2)
        t.send("b")
        t.wait_for("count 2")
        wait_until("pane output logged", lambda: os.path.exists(log) and os.path.getsize(log) > 0)
        time.sleep(0.3)
        t.tmux("pipe-pane")
        size = os.path.getsize(log)
        print(f"one key that changes one line: {size} bytes sent")
        assert size < 400, f"{size} bytes for one changed line"
        t.send("F12")
        assert t.wait_exit() == 0


def test_failure_on_small_or_no_terminal():
    # Not a terminal: the exact bytes on standard output, status 36.
    out = os.path.join(WORK, "failure-out")
    with open(out, "wb") as f:
        r = subprocess.run([TEREVOX], stdin=subprocess.DEVNULL, stdout=f, timeout=20)
    assert r.returncode == 36, r.returncode
    assert open(out, "rb").read() == FAILURE_BYTES, open(out, "rb").read()
    # Standard output redirected while standard input is the terminal.
    out2 = os.path.join(WORK, "failure-out-tty")
    # (The pane's command outlives the program a little, so that tmux is
    # set up before the pane ends.)
    with Tmux(["sh", "-c", f"{TEREVOX} > {out2}; s=$?; sleep 1; exit $s"], cols=80, rows=50) as t:
        assert t.wait_exit() == 36
    assert open(out2, "rb").read() == FAILURE_BYTES
    # A window one column or one row too small.
    for cols, rows in ((79, 50), (80, 23)):
        with Tmux(["sh", "-c", f"{TEREVOX}; s=$?; sleep 1; exit $s"], cols=cols, rows=rows) as t:
            t.wait_for(FAILURE_TEXT)
            assert t.wait_exit() == 36, (cols, rows)
            s = t.screen()
            assert any("Program terminated." in line for line in s), s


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
        path = os.path.join(WORK, f"{name}-{self.n}")
        self.run(f"stty -a > {path}; echo stty-done-{self.n}")
        self.t.wait_for(f"stty-done-{self.n}")
        return read(path)

    def program_pid(self, name):
        """The pid of the program started from the shell in the pane."""
        pane = self.t.pane_pid()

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
                    if p == pane:
                        return int(entry)
            return None
        return wait_until(f"pid of {name}", find)

    def state(self, pid):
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
            time.sleep(0.2)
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


def test_keys_typed_while_too_small_arrive():
    keys = os.path.join(WORK, "keys-small")
    with Tmux([PROBE, keys, END_KEY], cols=80, rows=50) as t:
        t.wait_for("Terevox terminal probe")
        t.resize(70, 30)
        t.wait_for(TOO_SMALL)
        t.send("F3", "x", "M-o")
        time.sleep(0.3)
        t.resize(80, 30)
        t.wait_for("count 3")
        assert key_words(keys) == ["3D00", "2D78", "1800"], key_words(keys)
        t.send("F12")
        assert t.wait_exit() == 0


def test_stop_and_continue():
    for command, text, quit_keys, name in programs():
        with Shell() as sh:
            sh.run("echo before-marker")
            before = sh.stty("before")
            sh.run(command)
            sh.t.wait_for(text)
            time.sleep(0.2)
            full = sh.t.screen()
            pid = sh.program_pid(name)
            os.kill(pid, signal.SIGTSTP)
            wait_until("stopped", lambda: sh.state(pid) == "T")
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
    def __init__(self, argv, cols=80, rows=50):
        import fcntl
        import struct
        import termios
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        env = dict(os.environ, TERM="xterm-256color")
        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=env,
                                     start_new_session=True)
        os.close(slave)
        self.output = b""

    def pump(self, until, timeout=10.0):
        import select
        deadline = time.time() + timeout
        while until not in self.output:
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
            status = self.proc.wait(timeout=10)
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
    for answers in (True, False):
        keys = os.path.join(WORK, f"keys-kitty-{answers}")
        term = FakeTerminal([PROBE, keys, END_KEY])
        term.pump(b"\x1b[?u")
        term.pump(b"\x1b[c")
        term.send((b"\x1b[?0u" if answers else b"") + b"\x1b[?62;22c")
        term.pump("Terevox terminal probe".encode())
        if answers:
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


def test_cursor_underline_where_the_shape_can_be_chosen():
    # xterm-256color names Ss/Se: the text field cursor is an underline, and
    # the shape is reset on leaving.
    keys = os.path.join(WORK, "keys-cursor-style")
    term = FakeTerminal([PROBE, keys, END_KEY, "--cursor"])
    term.pump(b"\x1b[c")
    term.send(b"\x1b[?62;22c")
    term.pump(b"\x1b[4 q")
    term.send(b"\x1b[24~")
    assert term.finish() == 0
    out = term.output
    assert out.rindex(b"\x1b[2 q") > out.rindex(b"\x1b[4 q"), out[-200:]

GROUPS = {
    "layout_keys": [test_layout_and_keys, test_cursor_shown_only_for_the_text_field_shape,
                    test_colours_with_16_and_with_8_colours],
    "bytes": [test_presenting_sends_only_changes],
    "failure": [test_failure_on_small_or_no_terminal],
    "restore": [test_quitting_gives_the_terminal_back, test_ending_signals_give_the_terminal_back],
    "resize": [test_resize_and_back_keeps_the_screen, test_keys_typed_while_too_small_arrive],
    "stop": [test_stop_and_continue],
    "fake_terminal": [test_kitty_protocol_pushed_only_when_answered, test_cursor_underline_where_the_shape_can_be_chosen],
}

if __name__ == "__main__":
    failed = 0
    for test in GROUPS[sys.argv[3]]:
        try:
            test()
            print(f"ok   {test.__name__}")
        except Exception as e:  # report every test of the group
            failed += 1
            print(f"FAIL {test.__name__}: {e}")
    sys.exit(1 if failed else 0)
