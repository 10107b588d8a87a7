#!/usr/bin/env python3
"""Fault injection: runs one terevox scenario once cleanly under the fault
shim to count its calls of each kind, then again once for every N of every
kind (up to a cap, spread over the range past it) with the N-th call failing.
Each faulted run must end as a clean run does (a recoverable failure: the
same output) or with exit status 1 and one line on standard error naming the
file; either way the old output stays byte-identical unless the run
succeeded, and no temporary file is left. A scenario that fails by itself
(a listing with a bad line at its end) reaches the clean-up: each faulted
run must fail as the clean one did, and a temporary file it could not
remove must be named in its message (it is then the only one left).
Prints the table of calls and runs.

usage: fault_run.py BINARY SHIM SCENARIO
"""
import concurrent.futures
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

CAP = 300  # runs per call kind at most
# Recoverable: the run must succeed all the same.
MUST_SUCCEED = {"pthread_create", "statvfs"}
OLD = b"the old output\n"


def png(width, height):
    """An 8-bit palette PNG with a pattern over 16 colours."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes((x * 3 + y) % 16 for x in range(width)) for y in range(height))
    palette = b"".join(bytes((i * 16, 255 - i * 16, (i * 40) % 256)) for i in range(16))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)) +
            chunk(b"PLTE", palette) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def counting(n):
    return bytes(i % 251 for i in range(n))


def listing_of(binary, data, work):
    """A listing of `data` as the program writes it, for --decode to read."""
    src, out = os.path.join(work, "src.bin"), os.path.join(work, "src.asm")
    with open(src, "wb") as f:
        f.write(data)
    subprocess.run([binary, src, out], check=True, env=dict(os.environ, SOURCE_DATE_EPOCH="1709640000"))
    with open(out, "rb") as f:
        return f.read()


# name: (input file name, its bytes given the binary and a work dir, the
# arguments given the input and output paths, the output's name)
SCENARIOS = {
    "listing": ("in.bin", lambda b, w: counting(300_000), lambda i, o: [i, o], "out.asm"),
    # The ordered writer, buffer after buffer.
    "listing_one_thread": ("in.bin", lambda b, w: counting(300_000), lambda i, o: ["--jobs=1", i, o], "out.asm"),
    "decode": ("in.asm", lambda b, w: listing_of(b, counting(300_000), w), lambda i, o: ["--decode", i, o],
               "out.bin"),
    "picture": ("in.png", lambda b, w: png(96, 64), lambda i, o: ["--mode=block", "--blocksize-x=16",
                                                                   "--blocksize-y=16", i, o], "out.asm"),
    "preview": ("in.bin", lambda b, w: counting(200_000), lambda i, o: ["--preview=" + o, i], "out.png"),
    # Refused after most of its bytes are written: the temporary file goes.
    "decode_refused": ("in.asm", lambda b, w: listing_of(b, counting(300_000), w) + b"\r\n  DB 300\r\n",
                       lambda i, o: ["--decode", i, o], "out.bin"),
}
# The scenarios that fail by themselves, with their message.
REFUSED = {"decode_refused": "value 300 does not fit in DB"}


def run(binary, shim, dir_, args, fault=None, report=None):
    env = dict(os.environ, SOURCE_DATE_EPOCH="1709640000", LD_PRELOAD=shim)
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0").lstrip(":")
    env.pop("FAULT_CALL", None)
    env.pop("FAULT_AT", None)
    if fault:
        env["FAULT_CALL"], env["FAULT_AT"] = fault[0], str(fault[1])
    if report:
        env["FAULT_REPORT"] = report
    try:
        p = subprocess.run([binary] + args, cwd=dir_, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=60)
        return p.returncode, p.stderr.decode(errors="replace")
    except subprocess.TimeoutExpired:
        return None, "hung"


def spread(count):
    if count <= CAP:
        return list(range(1, count + 1))
    # The first and last calls, where set-up and commit happen, and a spread
    # of the middle.
    ends = list(range(1, CAP // 3 + 1)) + list(range(count - CAP // 3 + 1, count + 1))
    middle = CAP - len(ends)
    step = (count - 2 * (CAP // 3)) / (middle + 1)
    return sorted(set(ends + [CAP // 3 + int(step * (k + 1)) for k in range(middle)]))


def main():
    binary, shim, name = sys.argv[1], sys.argv[2], sys.argv[3]
    # NAME_tmpfs: the same on a tmpfs, where outputs are written through
    # mapped windows (mmap, ftruncate).
    base = None
    if name.endswith("_tmpfs"):
        name, base = name[: -len("_tmpfs")], "/dev/shm"
        if not os.access(base, os.W_OK):
            print(f"skipped: no {base} to write to")
            return 77
    in_name, make_input, make_args, out_name = SCENARIOS[name]
    root = tempfile.mkdtemp(prefix="tvx-fault-", dir=base)
    try:
        data = make_input(binary, root)
        source = os.path.join(root, in_name)
        with open(source, "wb") as f:
            f.write(data)

        def fresh(tag):
            d = os.path.join(root, tag)
            os.mkdir(d)
            os.link(source, os.path.join(d, in_name))
            with open(os.path.join(d, out_name), "wb") as f:
                f.write(OLD)
            return d

        clean = fresh("clean")
        report = os.path.join(root, "counts")
        status, err = run(binary, shim, clean, make_args(in_name, out_name), report=report)
        refused = REFUSED.get(name)
        if refused and status == 1 and refused in err:
            status = 0
        if status != 0:
            if "ASan runtime" in err or "interceptor" in err:
                print("skipped: the sanitizer runtime does not take a preloaded library here")
                return 77
            print(f"the clean run failed: {status} {err}")
            return 1
        with open(os.path.join(clean, out_name), "rb") as f:
            expected = f.read()
        counts = {}
        with open(report) as f:
            for line in f:
                kind, n = line.split()
                counts[kind] = int(n)

        def one(fault):
            d = fresh(f"{fault[0]}-{fault[1]}")
            status, err = run(binary, shim, d, make_args(in_name, out_name), fault=fault)
            problems = []
            with open(os.path.join(d, out_name), "rb") as f:
                got = f.read()
            left = sorted(set(os.listdir(d)) - {in_name, out_name})
            # Left only where its removal failed, and then named.
            named = [n for n in left if f"/{n}' is left: cannot remove it" in err]
            if fault[0] == "unlink" and len(left) == 1 and named:
                left = []
            if left:
                problems.append(f"left {left}")
            if refused and status == 0:
                problems.append("exit 0 where the listing is refused")
            elif refused and fault[0] in MUST_SUCCEED and refused not in err:
                problems.append(f"not refused as the clean run was: {err.strip()}")
            elif status == 0:
                if got != expected:
                    problems.append(f"exit 0 with a wrong output ({len(got)} bytes, not {len(expected)})")
                if err:
                    problems.append(f"exit 0 with a message: {err.strip()}")
            elif status == 1 and (fault[0] not in MUST_SUCCEED or refused):
                lines = err.splitlines()
                if len(lines) != 1 or not lines[0].startswith("terevox: "):
                    problems.append(f"not one message line: {err!r}")
                elif f"'{in_name}'" not in err and f"'{out_name}'" not in err:
                    problems.append(f"the message names no file: {err.strip()}")
                if got != OLD:
                    problems.append(f"the old output changed ({len(got)} bytes)")
            else:
                problems.append(f"exit {status}: {err.strip()[-300:]}")
            shutil.rmtree(d, ignore_errors=True)
            return fault, status, problems

        faults = [(kind, n) for kind, count in counts.items() for n in spread(count)]
        jobs = max(1, min(4, os.cpu_count() or 1))
        results = {}
        failures = []
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            for fault, status, problems in pool.map(one, faults):
                ok, failed = results.get(fault[0], (0, 0))
                results[fault[0]] = (ok + (status == 0), failed + (status != 0))
                if problems:
                    failures.append((fault, problems))
        print(f"{name}: {len(faults)} faulted runs")
        print(f"{'call':16} {'calls':>6} {'runs':>6} {'succeeded':>10} {'refused':>8}")
        for kind, count in counts.items():
            ok, failed = results.get(kind, (0, 0))
            print(f"{kind:16} {count:6} {ok + failed:6} {ok:10} {failed:8}")
        for (kind, n), problems in failures:
            print(f"FAULT {kind} #{n}: {'; '.join(problems)}")
        return 1 if failures else 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
