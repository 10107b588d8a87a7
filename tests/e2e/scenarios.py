"""What the end-to-end scripts share: a failure that carries the screen, the
batch listing to compare with, and the command line that runs one named
scenario in a scratch directory (ctest gets 0, 1, or 77 when tmux is
missing)."""
import os
import shutil
import subprocess
import sys
import tempfile

from tmux_harness import Failure, require_tmux


class Skipped(Exception):
    """A scenario that this machine cannot run (ctest counts it as skipped)."""


def check(cond, what, t=None):
    if not cond:
        screen = "\n".join(t.screen()) if t is not None else ""
        raise Failure(what + ("\n--- screen ---\n" + screen if screen else ""))


def batch_listing(terevox, workdir, args, output, env, timeout):
    """Runs the batch command line with `args` and returns the bytes of
    `output` (relative to workdir), the listing it wrote."""
    r = subprocess.run([terevox, *args], cwd=workdir, env={**os.environ, **env},
                       capture_output=True, timeout=timeout)
    check(r.returncode == 0, f"batch {args} failed: {r.returncode} {r.stderr!r}")
    with open(os.path.join(workdir, output), "rb") as f:
        return f.read()


def run(scenarios, prefix, setup=None):
    """python3 SCRIPT TEREVOX SCENARIO"""
    if len(sys.argv) != 3 or sys.argv[2] not in scenarios:
        print(f"usage: {sys.argv[0]} TEREVOX {'|'.join(scenarios)}", file=sys.stderr)
        return 2
    require_tmux()
    terevox = os.path.abspath(sys.argv[1])
    workdir = tempfile.mkdtemp(prefix=prefix)
    try:
        if setup is not None:
            setup(workdir)
        scenarios[sys.argv[2]](terevox, workdir)
    except Failure as e:
        print(f"FAIL {sys.argv[2]}: {e}", file=sys.stderr)
        return 1
    except Skipped as e:
        print(f"skipped {sys.argv[2]}: {e}", file=sys.stderr)
        return 77
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print(f"ok {sys.argv[2]}")
    return 0
