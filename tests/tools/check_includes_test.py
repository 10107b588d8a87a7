#!/usr/bin/env python3
"""tools/check_includes.py on small trees: each case a layering fault or a
circle that must be reported, or a clean tree that must pass.

usage: check_includes_test.py CHECK_INCLUDES_PY"""
import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]

# base <- engine <- cli; headless beside the platform layer's own target.
TARGETS = {"terevox_base": [], "terevox_engine": ["terevox_base"], "terevox_cli": ["terevox_engine"],
           "terevox_platform": ["terevox_base"], "terevox_headless": ["terevox_base"]}
SOURCES = {"terevox_base": ["base/a.cpp"], "terevox_engine": ["engine/e.cpp", "engine/f.cpp", "engine/r.cpp"],
           "terevox_cli": ["cli/c.cpp"], "terevox_platform": ["platform/t.cpp"],
           "terevox_headless": ["platform/headless.cpp"]}
CLEAN = {
    "base/a.h": "", "base/a.cpp": '#include "base/a.h"\n',
    "engine/e.h": '#include "base/a.h"\n', "engine/e.cpp": '#include "engine/e.h"\n#include "engine/f.h"\n',
    "engine/f.h": "", "engine/f.cpp": '#include "engine/f.h"\n#include <vector>\n#include "generated.h"\n',
    "engine/deep/g.h": '#include "base/a.h"\n',
    "cli/c.cpp": '#include "engine/e.h"\n#include "base/a.h"\n#include "engine/deep/g.h"\n',
    "platform/t.h": "", "platform/t.cpp": '#include "platform/t.h"\n',
    "platform/headless.h": "", "platform/headless.cpp": '#include "platform/headless.h"\n',
}

# (what, files changed or added, the line expected in the report or None)
CASES = [
    ("a clean tree", {}, None),
    ("an include that runs upward", {"base/a.cpp": '#include "engine/f.h"\n'},
     "src/base/a.cpp: includes engine/f.h of terevox_engine, which terevox_base does not link"),
    ("upward from a header", {"engine/f.h": '#include "cli/d.h"\n', "cli/d.h": ""},
     "src/engine/f.h: includes cli/d.h of terevox_cli, which terevox_engine does not link"),
    ("from a folder inside a layer", {"engine/deep/g.h": '#include "platform/t.h"\n'},
     "src/engine/deep/g.h: includes platform/t.h of terevox_platform, which terevox_engine does not link"),
    ("a second target in the layer's folder",
     {"platform/headless.cpp": '#include "platform/headless.h"\n#include "platform/t.h"\n'},
     "src/platform/headless.cpp: includes platform/t.h of terevox_platform, which terevox_headless does not link"),
    ("two units that include each other", {"engine/f.cpp": '#include "engine/f.h"\n#include "engine/e.h"\n'},
     "include circle: src/engine/e <-> src/engine/f"),
    ("a header that includes itself through another",
     {"engine/f.h": '#include "engine/deep/g.h"\n', "engine/deep/g.h": '#include "engine/f.h"\n'},
     "include circle: src/engine/deep/g.h <-> src/engine/f.h"),
    ("a circle through a header without a source file",
     {"engine/x.h": '#include "engine/f.h"\n', "engine/e.cpp": '#include "engine/x.h"\n',
      "engine/f.cpp": '#include "engine/e.h"\n'},
     "include circle: src/engine/e <-> src/engine/f"),
    ("an internal header that includes the unit including it",
     {"engine/x.h": '#include "engine/e.h"\n', "engine/e.cpp": '#include "engine/e.h"\n#include "engine/x.h"\n'},
     None),
    ("a helper whose header names the types of the unit using it",
     {"engine/r.h": '#include "engine/e.h"\n', "engine/r.cpp": '#include "engine/r.h"\n',
      "engine/e.cpp": '#include "engine/e.h"\n#include "engine/r.h"\n'},
     None),
]

failures = []
for what, changes, expected in CASES:
    with tempfile.TemporaryDirectory() as top:
        src = os.path.join(top, "src")
        for name, text in {**CLEAN, **changes}.items():
            os.makedirs(os.path.dirname(os.path.join(src, name)), exist_ok=True)
            with open(os.path.join(src, name), "w") as f:
                f.write(text)
        listing = os.path.join(top, "targets.txt")
        with open(listing, "w") as f:
            for target, links in TARGETS.items():
                f.write(f"target {target}\n")
                f.writelines(f"link {l}\n" for l in links)
                f.writelines(f"source {os.path.join(src, s)}\n" for s in SOURCES[target])
        r = subprocess.run([sys.executable, CHECK, listing, src], capture_output=True, text=True)
        report = r.stdout.splitlines()
        if expected is None and (r.returncode != 0 or report):
            failures.append(f"{what}: status {r.returncode}, {report}")
        if expected is not None and (r.returncode != 1 or report != [expected]):
            failures.append(f"{what}: status {r.returncode}, {report}, not [{expected!r}]")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
