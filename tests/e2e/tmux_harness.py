"""Drive a program in a real terminal: a private tmux server, one window of a
given size, keys in with send-keys, the screen out with capture-pane.

    with Tmux(["./terevox"], cols=80, rows=50) as t:
        t.wait_for("ready...")
        t.send("F3")
        t.type("pic.raw")          # literal text
        status = t.wait_exit()
"""
import os
import shlex
import subprocess
import tempfile
import time


class Tmux:
    def __init__(self, argv, cols=80, rows=50, cwd=None, env=None, term="tmux-256color"):
        self.dir = tempfile.mkdtemp(prefix="tvx-tmux-")
        self.socket = os.path.join(self.dir, "sock")
        self.status_file = os.path.join(self.dir, "status")
        self.argv = argv
        self.cols, self.rows = cols, rows
        self.cwd = cwd or os.getcwd()
        self.env = dict(env or {})
        self.term = term

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *args],
                              check=check, capture_output=True, text=True)

    def __enter__(self):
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
        return self

    def __exit__(self, *exc):
        self.tmux("kill-server", check=False)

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

    def wait_for(self, text, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if any(text in line for line in self.screen()):
                return
            time.sleep(0.05)
        raise AssertionError(f"{text!r} not on screen:\n" + "\n".join(self.screen()))

    def wait_exit(self, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(self.status_file):
                with open(self.status_file) as f:
                    s = f.read().strip()
                if s:
                    return int(s)
            time.sleep(0.05)
        raise AssertionError("program did not end:\n" + "\n".join(self.screen()))

    def pane_pid(self):
        return int(self.tmux("display-message", "-p", "#{pane_pid}").stdout.strip())
