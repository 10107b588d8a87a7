"""Drive a program in a real terminal: a private tmux server, one window of a
given size, keys in with send-keys, the screen out with capture-pane.

    with Tmux(["./terevox"], cols=80, rows=50) as t:
        t.wait_for("ready...")
        t.send("F3")
        t.type("pic.raw")          # literal text
        status = t.wait_exit()
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time


class Failure(AssertionError):
    """A check of a scripted session that failed."""


def require_tmux():
    """Ends the script with 77, which ctest counts as skipped, when there is
    no tmux to run it in."""
    if shutil.which("tmux") is None:
        print("tmux not found: skipped", file=sys.stderr)
        sys.exit(77)


def wait_until(what, test, timeout=60.0, t=None):
    """Polls test() until it returns a true value and returns that value. An
    IndexError (a screen not drawn that far yet) counts as not yet. On timeout
    the failure names `what` and shows the screen of the session `t`."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            value = test()
        except IndexError:
            value = None
        if value:
            return value
        time.sleep(0.05)
    screen = "\n--- screen ---\n" + "\n".join(t.screen()) if t is not None else ""
    raise Failure(f"timed out waiting for {what}{screen}")


SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def parse_cells(captured):
    """capture-pane -e text -> rows of cells (character, fg, bg, bold). A
    colour is an SGR number (30-37, 90-97; 40-47, 100-107), ("256", n) or
    ("rgb", r, g, b), or None for the terminal's default. The attributes
    carry on from row to row."""
    rows = []
    fg, bg, bold = None, None, False
    for line in captured.split("\n"):
        cells = []
        pos = 0
        for m in SGR.finditer(line):
            cells.extend((ch, fg, bg, bold) for ch in line[pos:m.start()])
            pos = m.end()
            params = re.split(r"[;:]", m.group(1)) if m.group(1) else ["0"]
            i = 0
            while i < len(params):
                p = int(params[i] or 0)
                if p == 0:
                    fg, bg, bold = None, None, False
                elif p == 1:
                    bold = True
                elif p == 22:
                    bold = False
                elif 30 <= p <= 37 or 90 <= p <= 97:
                    fg = p
                elif 40 <= p <= 47 or 100 <= p <= 107:
                    bg = p
                elif p == 39:
                    fg = None
                elif p == 49:
                    bg = None
                elif p == 58 and i + 1 < len(params):  # underline colour
                    i += 2 if params[i + 1] == "5" else 4
                elif p in (38, 48) and i + 1 < len(params):
                    if params[i + 1] == "5":
                        colour = ("256", int(params[i + 2]))
                        i += 2
                    else:
                        colour = ("rgb",) + tuple(int(x) for x in params[i + 2:i + 5])
                        i += 4
                    if p == 38:
                        fg = colour
                    else:
                        bg = colour
                i += 1
        cells.extend((ch, fg, bg, bold) for ch in line[pos:])
        rows.append(cells)
    return rows


class Tmux:
    def __init__(self, argv, cols=80, rows=50, cwd=None, env=None, term="tmux-256color"):
        self.dir = None  # the server's socket and the status file, made on entering
        self.argv = argv
        self.cols, self.rows = cols, rows
        self.cwd = cwd or os.getcwd()
        self.env = dict(env or {})
        # The names the program remembers go nowhere: a test never writes
        # the user's own history, nor reads it.
        self.env.setdefault("XDG_STATE_HOME", "/nonexistent/terevox-test-state")
        self.term = term

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *args],
                              check=check, capture_output=True, text=True)

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="tvx-tmux-")
        self.socket = os.path.join(self.dir, "sock")
        self.status_file = os.path.join(self.dir, "status")
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        envs = " ".join(f"{k}={shlex.quote(v)}" for k, v in self.env.items())
        cmd = " ".join(shlex.quote(a) for a in self.argv)
        # The shell records the exit status; remain-on-exit keeps the last
        # screen for capture after the program ended.
        script = f"cd {shlex.quote(self.cwd)}; env {envs} {cmd}; echo $? > {shlex.quote(self.status_file)}"
        # One command list, so that the options hold before the program can
        # end (a program that exits at once would otherwise take the server
        # with it before remain-on-exit is set).
        self.tmux("start-server", ";",
                  "set-option", "-g", "remain-on-exit", "on", ";",
                  "set-option", "-g", "default-terminal", self.term, ";",
                  "set-option", "-g", "escape-time", "10", ";",
                  "new-session", "-d", "-x", str(self.cols), "-y", str(self.rows), "sh", "-c", script, ";",
                  "set-window-option", "-g", "window-size", "manual")
        self.tmux("resize-window", "-x", str(self.cols), "-y", str(self.rows), check=False)

    def __exit__(self, *exc):
        if self.dir is None:
            return
        self.tmux("kill-server", check=False)
        shutil.rmtree(self.dir, ignore_errors=True)
        self.dir = None

    def resize(self, cols, rows):
        self.cols, self.rows = cols, rows
        self.tmux("resize-window", "-x", str(cols), "-y", str(rows))

    def send(self, *keys):
        """tmux key names: F2, Enter, Escape, BSpace, Up, KP+, M-m ..."""
        for k in keys:
            self.tmux("send-keys", k)
            time.sleep(0.05)

    def type(self, text):
        self.tmux("send-keys", "-l", text)
        time.sleep(0.05)

    def screen(self):
        """The pane's text, one string per row (UTF-8)."""
        out = self.tmux("capture-pane", "-p", "-N").stdout
        lines = out.split("\n")
        return (lines + [""] * self.rows)[: self.rows]

    def screen_with_attributes(self):
        return self.tmux("capture-pane", "-p", "-e", "-N").stdout

    def cells(self):
        """The pane as rows of (character, fg, bg, bold) cells."""
        return parse_cells(self.screen_with_attributes())

    def settle(self, quiet=0.25, timeout=60.0):
        """Returns the pane (with attributes) once it has stayed the same for
        `quiet` seconds: what the program draws after the text waited for
        has been drawn, however slow the machine."""
        last, since = self.screen_with_attributes(), time.time()
        deadline = since + timeout
        while time.time() < deadline:
            time.sleep(0.05)
            now = self.screen_with_attributes()
            if now != last:
                last, since = now, time.time()
            elif time.time() - since >= quiet:
                return now
        raise Failure("timed out waiting for a quiet screen\n--- screen ---\n" + "\n".join(self.screen()))

    def wait_for(self, text, timeout=30.0):
        wait_until(f"{text!r} on screen", lambda: any(text in line for line in self.screen()), timeout, self)

    def exit_status(self):
        """The program's exit status once it has ended, else None."""
        try:
            with open(self.status_file) as f:
                s = f.read().strip()
        except FileNotFoundError:
            return None
        return int(s) if s else None

    def wait_exit(self, timeout=30.0):
        wait_until("the program's end", lambda: self.exit_status() is not None, timeout, self)
        return self.exit_status()

    def pane_pid(self):
        return int(self.tmux("display-message", "-p", "#{pane_pid}").stdout.strip())
