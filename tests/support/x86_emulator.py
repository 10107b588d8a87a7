#!/usr/bin/env python3
"""A 16-bit real-mode x86 machine for the tests of generated 8086 code.

Runs one near routine of a flat binary (nasm -f bin) through Unicorn
(Debian's python3-unicorn) and reports what it did: registers, memory,
instruction and store counts, port writes. A VGA window may be routed to
four plane buffers chosen by the sequencer's map mask (port 3C4h index 2,
data 3C5h), as unchained mode X draws.

The machine: 1 MiB of memory, zero-filled. The binary is loaded at
CS:ORG (CS 1000h, ORG 0 unless told). SS:SP is 9000h:FFF0h; a near return
address is pushed before the entry, and the run ends when the routine
returns to it (`ret`) -- or fails after --max-instructions, on an interrupt
or on a fault. Registers not set start at 0 (DS and ES at CS).

Command line (the C++ tests call this; every number may be 0x-hex):

  x86_emulator.py --check
      exit 0 when Unicorn can be loaded, 77 (a skip for ctest) otherwise.
  x86_emulator.py --self-test
      assembles small programs with nasm and checks the machine on them.
  x86_emulator.py run CODE.bin [--org N] [--entry N] [--cs SEG]
        [--set REG=N]... [--load SEG:OFF=FILE]... [--fill SEG:OFF:LEN=BYTE]...
        [--planes SEG] [--load-planes PREFIX] [--dump SEG:OFF:LEN=FILE]...
        [--dump-planes PREFIX]
        [--max-instructions N]
      --entry  offset (in CS) of the routine to call; default ORG.
      --set    ax bx cx dx si di bp sp ds es ss flags (16 bits each).
      --load   copies FILE's bytes to SEG:OFF; --fill fills LEN bytes.
      --planes routes every store into SEG's 64 KiB window to the planes
               that the map mask selects (all four at the start); reads of
               that window see ordinary memory, not the planes;
               --load-planes fills them from PREFIX0 .. PREFIX3 first.
      --dump   writes LEN bytes from SEG:OFF to FILE after the run;
               --dump-planes writes PREFIX0 .. PREFIX3 (64 KiB each).
    Standard output: one "name value" line each, values in decimal:
      ax .. flags, ip       the registers after the run
      instructions N        instructions executed (the final ret included)
      stores N              memory writes outside the stack segment (a word
                            store is one write)
      stack_writes N        writes inside SS's 64 KiB
      out PORT VALUE SIZE   one line per port write, in order
    Exit 0 after a return; 1 with a message on stderr otherwise.

From Python (tests/support on sys.path, then reexec_for_unicorn(__file__)
first thing in the script): `Machine(code, org=0, cs=1000h)`, then .set(), .load(), .planes_at(),
.call(entry) -> Result; .read(seg, off, n); .planes (four bytearrays).

Debian installs Unicorn for /usr/bin/python3 only; a python3 earlier on
PATH without it (pyenv, a venv) hands over to /usr/bin/python3.
"""
import os
import sys

try:
    import unicorn
    from unicorn import x86_const as X
except ImportError:  # another interpreter first on PATH
    unicorn = None


def reexec_for_unicorn(script):
    """Runs `script` again under /usr/bin/python3 when this interpreter has
    no Unicorn and that one may (returns only when it cannot)."""
    if unicorn is None and os.path.exists("/usr/bin/python3") and not os.environ.get("X86_EMULATOR_REEXEC") and \
            os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.environ["X86_EMULATOR_REEXEC"] = "1"
        os.execv("/usr/bin/python3", ["/usr/bin/python3", os.path.abspath(script)] + sys.argv[1:])

REGISTERS = ("ax", "bx", "cx", "dx", "si", "di", "bp", "sp", "ds", "es", "ss", "flags")
CODE_SEGMENT = 0x1000
STACK_SEGMENT = 0x9000
STACK_POINTER = 0xFFF0
RETURN_IP = 0xFFFF  # never executed: the run stops when IP reaches it
MEMORY = 1 << 20
SEQUENCER_INDEX, SEQUENCER_DATA, MAP_MASK = 0x3C4, 0x3C5, 2


def _reg(name):
    return getattr(X, "UC_X86_REG_" + ("EFLAGS" if name == "flags" else name.upper()))


class Result:
    def __init__(self, registers, instructions, stores, stack_writes, port_writes):
        self.registers = registers          # name -> value, REGISTERS + "ip"
        self.instructions = instructions
        self.stores = stores
        self.stack_writes = stack_writes
        self.port_writes = port_writes      # [(port, value, size)]


class EmulatorError(Exception):
    pass


class Machine:
    def __init__(self, code, org=0, cs=CODE_SEGMENT):
        if unicorn is None:
            raise EmulatorError("Unicorn is not installed (Debian: python3-unicorn)")
        self.uc = unicorn.Uc(unicorn.UC_ARCH_X86, unicorn.UC_MODE_16)
        self.uc.mem_map(0, MEMORY)
        self.cs, self.org = cs, org
        self.load(cs, org, code)
        self.values = {"ds": cs, "es": cs, "ss": STACK_SEGMENT, "sp": STACK_POINTER}
        self.plane_segment = None
        self.planes = [bytearray(0x10000) for _ in range(4)]
        self.map_mask = 0x0F
        self.sequencer_index = 0

    @staticmethod
    def linear(segment, offset):
        return ((segment << 4) + offset) % MEMORY

    def set(self, **registers):
        for name, value in registers.items():
            if name not in REGISTERS:
                raise EmulatorError("no register " + name)
            self.values[name] = value & 0xFFFF

    def load(self, segment, offset, data):
        self.uc.mem_write(self.linear(segment, offset), bytes(data))

    def read(self, segment, offset, length):
        return bytes(self.uc.mem_read(self.linear(segment, offset), length))

    def planes_at(self, segment):
        self.plane_segment = segment

    def _port_out(self, port, value, size):
        self.port_writes.append((port, value, size))
        if size == 2 and port == SEQUENCER_INDEX:  # out dx, ax: index, then data
            self.sequencer_index = value & 0xFF
            port, value = SEQUENCER_DATA, value >> 8
        if port == SEQUENCER_INDEX:
            self.sequencer_index = value & 0xFF
        elif port == SEQUENCER_DATA and self.sequencer_index == MAP_MASK:
            self.map_mask = value & 0x0F

    def _write(self, address, size, value):
        stack = self.linear(self.values["ss"], 0)
        if stack <= address < stack + 0x10000:
            self.stack_writes += 1
            return
        self.stores += 1
        if self.plane_segment is None:
            return
        window = self.linear(self.plane_segment, 0)
        for i in range(size):
            offset = address + i - window
            if 0 <= offset < 0x10000:
                for plane in range(4):
                    if self.map_mask >> plane & 1:
                        self.planes[plane][offset] = (value >> (8 * i)) & 0xFF

    def call(self, entry=None, max_instructions=1_000_000):
        """Calls the near routine at CS:entry; returns a Result."""
        entry = self.org if entry is None else entry
        uc = self.uc
        self.stores = self.stack_writes = 0
        self.port_writes = []
        counted = [0]
        faults = []
        for name, value in self.values.items():
            uc.reg_write(_reg(name), value)
        uc.reg_write(X.UC_X86_REG_CS, self.cs)
        sp = (self.values["sp"] - 2) & 0xFFFF
        uc.mem_write(self.linear(self.values["ss"], sp), RETURN_IP.to_bytes(2, "little"))
        uc.reg_write(X.UC_X86_REG_SP, sp)
        hooks = [
            uc.hook_add(unicorn.UC_HOOK_CODE, lambda u, a, s, d: counted.__setitem__(0, counted[0] + 1)),
            uc.hook_add(unicorn.UC_HOOK_MEM_WRITE, lambda u, acc, a, s, v, d: self._write(a, s, v)),
            uc.hook_add(unicorn.UC_HOOK_INSN, lambda u, p, s, v, d: self._port_out(p, v, s), None, 1, 0,
                        X.UC_X86_INS_OUT),
            uc.hook_add(unicorn.UC_HOOK_INSN, lambda u, p, s, d: 0, None, 1, 0, X.UC_X86_INS_IN),
            uc.hook_add(unicorn.UC_HOOK_INTR, lambda u, n, d: (faults.append("interrupt %d" % n), u.emu_stop())),
        ]
        try:
            uc.emu_start(self.linear(self.cs, entry), self.linear(self.cs, RETURN_IP), count=max_instructions)
        except unicorn.UcError as e:
            faults.append(str(e))
        finally:
            for h in hooks:
                uc.hook_del(h)
        registers = {name: uc.reg_read(_reg(name)) & 0xFFFF for name in REGISTERS}
        registers["ip"] = uc.reg_read(X.UC_X86_REG_IP)
        if faults:
            raise EmulatorError("stopped at %04X: %s" % (registers["ip"], faults[0]))
        if registers["ip"] != RETURN_IP:
            raise EmulatorError("no return after %d instructions (IP %04X)" % (counted[0], registers["ip"]))
        return Result(registers, counted[0], self.stores, self.stack_writes, self.port_writes)


def _number(text):
    return int(text, 0)


def _place(text):
    """SEG:OFF[:LEN]=VALUE -> (seg, off, [len,] value)"""
    where, _, value = text.partition("=")
    parts = [_number(p) for p in where.split(":")]
    return parts + [value]


def _run(argv):
    import argparse
    p = argparse.ArgumentParser(prog="x86_emulator.py run")
    p.add_argument("code")
    p.add_argument("--org", type=_number, default=0)
    p.add_argument("--entry", type=_number)
    p.add_argument("--cs", type=_number, default=CODE_SEGMENT)
    p.add_argument("--set", action="append", default=[])
    p.add_argument("--load", action="append", default=[])
    p.add_argument("--fill", action="append", default=[])
    p.add_argument("--planes", type=_number)
    p.add_argument("--dump", action="append", default=[])
    p.add_argument("--load-planes")
    p.add_argument("--dump-planes")
    p.add_argument("--max-instructions", type=_number, default=1_000_000)
    a = p.parse_args(argv)
    with open(a.code, "rb") as f:
        m = Machine(f.read(), a.org, a.cs)
    for item in a.set:
        name, _, value = item.partition("=")
        m.set(**{name.lower(): _number(value)})
    for item in a.fill:
        seg, off, length, value = _place(item)
        m.load(seg, off, bytes([_number(value)]) * length)
    for item in a.load:
        seg, off, path = _place(item)
        with open(path, "rb") as f:
            m.load(seg, off, f.read())
    if a.planes is not None:
        m.planes_at(a.planes)
    if a.load_planes:
        for i in range(4):
            with open("%s%d" % (a.load_planes, i), "rb") as f:
                data = f.read(0x10000)
            m.planes[i][:len(data)] = data
    r = m.call(a.entry, a.max_instructions)
    for item in a.dump:
        seg, off, length, path = _place(item)
        with open(path, "wb") as f:
            f.write(m.read(seg, off, length))
    if a.dump_planes:
        for i, plane in enumerate(m.planes):
            with open("%s%d" % (a.dump_planes, i), "wb") as f:
                f.write(plane)
    lines = ["%s %d" % (name, value) for name, value in r.registers.items()]
    lines += ["instructions %d" % r.instructions, "stores %d" % r.stores, "stack_writes %d" % r.stack_writes]
    lines += ["out %d %d %d" % w for w in r.port_writes]
    print("\n".join(lines))


def _assemble(source):
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory() as d:
        src, out = os.path.join(d, "t.asm"), os.path.join(d, "t.bin")
        with open(src, "w") as f:
            f.write("bits 16\n" + source)
        subprocess.run(["nasm", "-f", "bin", "-o", out, src], check=True)
        with open(out, "rb") as f:
            return f.read()


def _self_test():
    def check(what, got, want):
        if got != want:
            raise SystemExit("self-test: %s: %r, expected %r" % (what, got, want))

    # Stores through ES:DI, registers kept and set, counts.
    m = Machine(_assemble("mov byte [es:di+1], 7\nmov word [es:di+3], 0x0605\npush bx\npop bx\nmov ax, 1234\nret\n"))
    m.set(es=0x2000, di=0x10, bx=0xBEEF)
    m.load(0x2000, 0x10, b"\xAA" * 6)
    r = m.call()
    check("memory", m.read(0x2000, 0x10, 6), b"\xAA\x07\xAA\x05\x06\xAA")
    check("instructions", r.instructions, 6)
    check("stores", (r.stores, r.stack_writes), (2, 1))
    check("registers", (r.registers["ax"], r.registers["bx"], r.registers["di"], r.registers["sp"]),
          (1234, 0xBEEF, 0x10, STACK_POINTER))
    # Map mask by byte and by word writes; each store reaches its planes.
    m = Machine(_assemble("mov dx, 0x3c4\nmov ax, 0x0302\nout dx, ax\nmov byte [es:di], 9\n"
                          "mov al, 2\nout dx, al\ninc dx\nmov al, 4\nout dx, al\nmov word [es:di+1], 0x0201\nret\n"))
    m.set(es=0xA000, di=5)
    m.planes_at(0xA000)
    r = m.call()
    check("planes", [bytes(p[5:8]) for p in m.planes],
          [b"\x09\0\0", b"\x09\0\0", b"\0\x01\x02", b"\0\0\0"])
    check("ports", r.port_writes, [(0x3C4, 0x0302, 2), (0x3C4, 2, 1), (0x3C5, 4, 1)])
    # A routine that never returns is stopped.
    try:
        Machine(_assemble("jmp $\n")).call(max_instructions=100)
        raise SystemExit("self-test: an endless loop returned")
    except EmulatorError:
        pass
    print("x86_emulator self-test passed")


def main(argv):
    if argv[:1] == ["--check"]:
        return 0 if unicorn is not None else 77
    if unicorn is None:
        print("x86_emulator.py: Unicorn is not installed (Debian: python3-unicorn)", file=sys.stderr)
        return 77
    try:
        if argv[:1] == ["--self-test"]:
            _self_test()
        elif argv[:1] == ["run"]:
            _run(argv[1:])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except EmulatorError as e:
        print("x86_emulator.py: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    reexec_for_unicorn(__file__)
    sys.exit(main(sys.argv[1:]))
