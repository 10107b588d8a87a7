#!/usr/bin/env python3
"""The manual page and both shell completions against `terevox --help`.

Every option that --help lists must have its own entry in the manual's
OPTIONS section and be offered by the bash and zsh completions, with the
values it lists (--mode=whole|block) as the completions' choices; nothing
may be documented or offered that --help does not list. Every key of the
full-screen program's help window (F1) must be in the manual's keys table.
The manual must render without a groff warning.

usage: check_docs.py TEREVOX SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

TEREVOX, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
MANUAL = os.path.join(SOURCE, "docs", "terevox.1")
BASH = os.path.join(SOURCE, "completions", "terevox.bash")
ZSH = os.path.join(SOURCE, "completions", "_terevox")

failures = []


def fail(text):
    failures.append(text)


class Option:
    def __init__(self, long, short, argument):
        self.long, self.short = long, short
        self.takes_value = argument is not None
        # "whole|block" (also "[=a|b]", or one literal value such as "16"):
        # the values a completion offers; a FILE takes a file name.
        arg = (argument or "").strip("[]=")
        self.values = arg.split("|") if re.fullmatch(r"[a-z0-9][\w.-]*(\|[\w.-]+)*", arg) else []
        self.files = "FILE" in arg

    def names(self):
        return [n for n in (self.short, self.long) if n]


def help_options():
    """The options of --help: lines that start, indented, with -x or --xx."""
    out = subprocess.run([TEREVOX, "--help"], capture_output=True, text=True, check=True).stdout
    pattern = re.compile(r"^\s+(?:(-[A-Za-z0-9])(?:,\s+|\s|$))?(--[A-Za-z0-9][\w-]*)?(?:([= ]|\[=)(\S+))?")
    options = []
    for line in out.splitlines():
        m = pattern.match(line)
        if not m or not (m.group(1) or m.group(2)):
            continue
        argument = None
        if m.group(3) and m.group(3).strip():
            argument = m.group(3) + m.group(4)
        elif m.group(3) == " " and m.group(4) and m.group(4).isupper():  # "-j N"
            argument = m.group(4)
        options.append(Option(m.group(2), m.group(1), argument))
    if not any(o.long == "--help" for o in options):
        fail("cannot find the options in the output of --help")
    for o in options:
        if o.takes_value and not o.values:
            o.values = refused_value_choices(o)
    return options


def refused_value_choices(option):
    """The choices a usage error names for a bad value: "invalid mode 'x'
    (whole or block)" gives whole, block; "(a number 0-9999)" gives none."""
    name = option.long or option.short
    with tempfile.TemporaryDirectory() as cwd:
        r = subprocess.run([TEREVOX, f"{name}=\x01" if option.long else name, "\x01", "missing-input", "out"],
                           capture_output=True, text=True, cwd=cwd)
    if r.returncode != 2:
        return []
    m = re.search(r"\(([^()]*)\)\s*$", r.stderr.splitlines()[0] if r.stderr else "")
    words = re.split(r", | or ", m.group(1)) if m else []
    return words if len(words) >= 2 and all(re.fullmatch(r"[\w.-]+", w) for w in words) else []


def words(text):
    return set(re.findall(r"(?<![\w-])-{1,2}[A-Za-z0-9][\w-]*", text))


def manual_entries():
    """Entries of the OPTIONS section: tag text (options) -> body text."""
    text = open(MANUAL, encoding="utf-8").read()
    plain = re.sub(r"\\f(\[[^]]*\]|.)", "", text).replace("\\-", "-").replace('"', "")
    m = re.search(r"^\.SH OPTIONS\n(.*?)^\.SH ", plain, re.S | re.M)
    if not m:
        fail("the manual page has no OPTIONS section")
        return {}
    entries = {}
    for part in m.group(1).split("\n.TP\n")[1:]:
        tag, _, body = part.partition("\n")
        tag = re.sub(r"^\.[A-Z]+ ", "", tag).replace(" ", "")
        entries[tag] = body
    return entries


def check_manual(options):
    entries = manual_entries()
    documented = set()
    for tag in entries:
        documented |= words(tag)
    for o in options:
        tag = next((t for t in entries if o.long in words(t) or (not o.long and o.short in words(t))), None)
        if tag is None:
            fail(f"manual page: no OPTIONS entry for {o.long or o.short}")
            continue
        if o.short and o.short not in words(tag):
            fail(f"manual page: the entry for {o.long} lacks {o.short}")
        body_words = set(re.findall(r"[\w.-]+", tag + " " + entries[tag]))
        for v in o.values:
            if v not in body_words:
                fail(f"manual page: the entry for {o.long} does not name its value '{v}'")
    listed = {n for o in options for n in o.names()}
    for name in sorted(documented - listed):
        fail(f"manual page: {name} is documented but --help does not list it")


def check_keys():
    """The keys of the F1 window's table (kHelpRows in src/app) against the
    manual's keys table."""
    rows = []
    for root, _, files in os.walk(os.path.join(SOURCE, "src", "app")):
        for f in files:
            text = open(os.path.join(root, f), encoding="utf-8").read()
            m = re.search(r"kHelpRows\[\]\s*=\s*\{(.*?)\n\};", text, re.S)
            if m:
                rows += re.findall(r'\{\s*"([^"]+)"\s*,', m.group(1))
    if not rows:
        return  # no help window in this tree
    manual = open(MANUAL, encoding="utf-8").read()
    m = re.search(r"^\.TS\n(.*?)^\.TE", manual, re.S | re.M)
    table = set(re.findall(r"[\w+-]+", m.group(1).replace("\\-", "-"))) if m else set()
    for key in rows:
        for name in re.split(r" / |, ", key):
            if name not in table:
                fail(f"manual page: the key {name} of the help window (F1) is not in the keys table")


def check_groff():
    groff = shutil.which("groff")
    if not groff:
        fail("groff is missing: cannot check that the manual page renders")
        return
    r = subprocess.run([groff, "-t", "-man", "-Tutf8", "-ww", "-z", MANUAL], capture_output=True, text=True)
    if r.returncode != 0 or r.stderr:
        fail(f"manual page: groff -t -man -Tutf8 -ww warns:\n{r.stderr}")


def bash_complete(words_before, cur, cwd):
    """COMPREPLY of the bash completion for the words typed so far."""
    script = f"""
        source {BASH!r} || exit 3
        COMP_WORDS=(terevox "$@")
        COMP_CWORD=$(($# ))
        _terevox
        printf '%s\\n' "${{COMPREPLY[@]}}"
    """
    r = subprocess.run(["bash", "--norc", "-c", script, "bash", *words_before, cur],
                       capture_output=True, text=True, cwd=cwd)
    if r.returncode != 0 or r.stderr:
        fail(f"bash completion of {words_before + [cur]}: status {r.returncode}, {r.stderr.strip()}")
    return sorted(line for line in r.stdout.splitlines() if line)


def check_bash(options, cwd):
    if bash_complete([], "", cwd) == [] and failures:
        return
    expected = sorted((o.long + "=") if o.takes_value else o.long for o in options if o.long)
    got = bash_complete([], "--", cwd)
    for name in sorted(set(expected) - set(got)):
        fail(f"bash completion of '--' does not offer {name}")
    for name in sorted(set(got) - set(expected)):
        fail(f"bash completion of '--' offers {name}, which --help does not list so")
    # A lone "-" offers every option, short and long.
    everything = sorted(expected + [o.short for o in options if o.short])
    if sorted(bash_complete([], "-", cwd)) != everything:
        fail(f"bash completion of '-': {bash_complete([], '-', cwd)}, expected {everything}")
    for o in options:
        if o.short and bash_complete([], o.short, cwd) != [o.short]:
            fail(f"bash completion does not offer {o.short}")
        for name in o.names():
            if not o.takes_value or o.files:
                continue
            # "--mode=" reaches the function as "--mode" "="; "-m whole" as two words.
            forms = [([name], ""), ([name, "="], "")] if name.startswith("--") else [([name], "")]
            for before, cur in forms:
                got = bash_complete(before, cur, cwd)
                if got != sorted(o.values) and not (not o.values and got == []):
                    fail(f"bash completion of {before + [cur]}: {got}, expected {sorted(o.values)}")
    for o in options:
        for name in (o.names() if o.files else []):
            before = [name, "="] if name.startswith("--") else [name]
            if bash_complete(before, "in", cwd) != ["input.bin"]:
                fail(f"bash completion of {before + ['in']}: no file names")
    # Operands are file names, also after "--" and after a complete option.
    cases = [
        ([], "in", ["input.bin"]),
        (["--no-date", "input.bin"], "o", ["out dir"]),
        (["--"], "-", ["-dash.bin"]),
        (["--", "--m"], "", ["-dash.bin", "input.bin", "out dir"]),
        (["--mode", "=", "block"], "o", ["out dir"]),
    ]
    for before, cur, want in cases:
        got = bash_complete(before, cur, cwd)
        if got != want:
            fail(f"bash completion of {before + [cur]}: {got}, expected {want}")


def zsh_complete(zsh, lines, cwd):
    """line -> sorted candidates zsh offers for it."""
    helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "zsh_complete.zsh")
    try:
        r = subprocess.run([zsh, helper, os.path.dirname(ZSH), *lines], capture_output=True, text=True,
                           cwd=cwd, timeout=60)
    except subprocess.TimeoutExpired:
        fail("zsh completion: no answer within 60 s")
        return {}
    got, current = {}, None
    for line in r.stdout.splitlines():
        if line.startswith("== "):
            current = line[3:]
            got[current] = []
        elif current is not None:
            got[current].append(line.replace("\\", ""))
    return {k: sorted(v) for k, v in got.items()}


def check_zsh(options, cwd):
    text = open(ZSH, encoding="utf-8").read()
    specs = [line.strip() for line in text.splitlines() if line.strip().startswith(("'", "--", "-"))]
    offered = set()
    for spec in specs:
        offered |= {w.rstrip("=+") for w in re.findall(r"-{1,2}[A-Za-z0-9][\w-]*[=+]?", spec.split("[")[0])}
    listed = {n for o in options for n in o.names()}
    for o in options:
        for name in o.names():
            if name not in offered:
                fail(f"zsh completion does not offer {name}")
        spec = next((s for s in specs if o.long and re.search(re.escape(o.long) + r"(?![\w-])", s.split("[")[0])), "")
        choices = re.search(r":\(([^)]*)\)\s*'?$", spec)
        if o.values and (not choices or sorted(choices.group(1).split()) != sorted(o.values)):
            fail(f"zsh completion of {o.long}: choices {choices.group(1) if choices else None}, expected {o.values}")
        if spec and o.takes_value != bool(re.search(r"[=+]'?\s*\}?'?\[|[=+]\[", spec)):
            fail(f"zsh completion: {o.long} should{'' if o.takes_value else ' not'} take a value")
    for name in sorted(offered - listed):
        fail(f"zsh completion offers {name}, which --help does not list")
    zsh = shutil.which("zsh")
    if not zsh:
        print("note: no zsh here, the zsh completion was only read, not run")
        return
    r = subprocess.run([zsh, "-n", ZSH], capture_output=True, text=True)
    if r.returncode != 0:
        fail(f"zsh completion does not parse: {r.stderr}")
        return
    # What an interactive zsh offers on Tab.
    lines = {"terevox --": sorted(o.long for o in options if o.long),
             "terevox in": ["input.bin"],
             "terevox --no-date input.bin o": ["out dir"],
             "terevox -- -": ["-dash.bin"]}
    for o in options:
        for name in o.names():
            typed = f"terevox {name}=" if name.startswith("--") else f"terevox {name} "
            if o.values:
                lines[typed] = sorted(o.values)
            elif o.files:
                lines[typed + "in"] = ["input.bin"]
    got = zsh_complete(zsh, list(lines), cwd)
    for line, want in lines.items():
        if got.get(line) != want:
            fail(f"zsh completion of '{line}': {got.get(line)}, expected {want}")


def main():
    options = help_options()
    check_manual(options)
    check_keys()
    check_groff()
    with tempfile.TemporaryDirectory() as cwd:
        for name in ("input.bin", "-dash.bin"):
            open(os.path.join(cwd, name), "w").close()
        os.mkdir(os.path.join(cwd, "out dir"))
        check_bash(options, cwd)
        check_zsh(options, cwd)
    for f in failures:
        print("FAIL:", f)
    if failures:
        print("\nAn option of --help needs an entry in docs/terevox.1 (OPTIONS) and in both\n"
              "completions/terevox.bash and completions/_terevox; a key of the F1 window\n"
              "a row in the keys table of docs/terevox.1.")
    return 1 if failures else 0


sys.exit(main())
