#!/usr/bin/env python3
"""Checks the includes under src/ against the layers' link lines.

usage: check_includes.py [--layers-only] TARGETS_FILE SRC_DIR

TARGETS_FILE is written by cmake/layer_check.cmake: for every target built
from src/, its name, the project targets it links and its sources. A file
belongs to the target that compiles it; a header to the target that compiles
the source file of its name beside it, else to its folder's layer
(src/<layer>/..., any depth). Two faults are reported, each on one line:
  - a file includes a header of a target that its own target does not link,
    directly or through the targets it links (an include that runs upward or
    sideways, which may link today only by chance);
  - files include each other in a circle: headers that include each other
    (directly or not), or units (a source file and its header) whose source
    files use each other's headers (a.cpp includes b.h and b.cpp includes
    a.h), directly or through headers without a source file of their own.
    A helper whose header names the types of the unit that uses it
    (syntax.cpp includes reserved_words.h, which includes syntax.h) is no
    circle.
--layers-only leaves the circles out.
Exit status 0 when there is neither, 1 otherwise, 2 on a usage error.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_SUFFIXES = (".cpp", ".cc", ".c")


def read_targets(path):
    """{target: (links, sources)} from the file CMake wrote."""
    targets = {}
    current = None
    with open(path) as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition(" ")
            if key == "target":
                current = targets.setdefault(value, (set(), set()))
            elif key == "link" and current is not None:
                current[0].add(value)
            elif key == "source" and current is not None:
                current[1].add(os.path.realpath(value))
    return targets


def closure(targets, name):
    """The target and every project target it links, directly or not."""
    seen, todo = set(), [name]
    while todo:
        t = todo.pop()
        if t in seen or t not in targets:
            continue
        seen.add(t)
        todo.extend(targets[t][0])
    return seen


def unit(path):
    return os.path.splitext(path)[0]


def owners(targets, src, files):
    """{file: target} for every file under src."""
    by_source = {s: t for t, (_, sources) in targets.items() for s in sources}
    by_unit = {unit(s): t for s, t in by_source.items()}
    result = {}
    for f in files:
        owner = by_source.get(f) or by_unit.get(unit(f))
        if owner is None:
            layer = os.path.relpath(f, src).split(os.sep)[0]
            owner = "terevox_" + layer if "terevox_" + layer in targets else None
        result[f] = owner
    return result


def cycles(graph):
    """Strongly connected components of more than one unit (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in graph.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def unit_graph(includes, files):
    """{unit: units whose headers its source files use}. A unit is a source
    file and its header; from a source file the includes are followed through
    headers without a source file of their own (inline helpers), not through
    the unit's own header or another unit's: what a unit's header includes is
    what its interface needs, which the units that use it need too."""
    implemented = {unit(f) for f in files if f.endswith(SOURCE_SUFFIXES)}
    result = {}
    for f in files:
        if not f.endswith(SOURCE_SUFFIXES):
            continue
        own = unit(f)
        edges = result.setdefault(own, set())
        seen, todo = set(), list(includes.get(f, ()))
        while todo:
            h = todo.pop()
            if h in seen or unit(h) == own:
                continue
            seen.add(h)
            if unit(h) in implemented:
                edges.add(unit(h))
            else:
                todo.extend(includes.get(h, ()))
    return result


def main(argv):
    layers_only = "--layers-only" in argv
    argv = [a for a in argv if a != "--layers-only"]
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    targets = read_targets(argv[1])
    src = os.path.realpath(argv[2])
    files = []
    for root, _, names in os.walk(src):
        files += [os.path.join(root, n) for n in sorted(names) if n.endswith((".h",) + SOURCE_SUFFIXES)]
    owner = owners(targets, src, files)
    rel = lambda f: os.path.relpath(f, os.path.dirname(src))
    faults = []
    graph = {}  # file -> project headers it includes
    for f in sorted(files):
        with open(f, errors="replace") as text:
            includes = INCLUDE.findall(text.read())
        allowed = closure(targets, owner[f]) if owner[f] else set()
        for name in includes:
            # Project headers are named from src/; one beside the file may be
            # named alone.
            for candidate in (os.path.join(src, name), os.path.join(os.path.dirname(f), name)):
                if os.path.isfile(candidate):
                    header = os.path.realpath(candidate)
                    break
            else:
                continue  # a generated or system header
            graph.setdefault(f, set()).add(header)
            if owner[header] and owner[f] and owner[header] not in allowed:
                faults.append(f"{rel(f)}: includes {name} of {owner[header]}, "
                              f"which {owner[f]} does not link")
    if not layers_only:
        headers = {f: i for f, i in graph.items() if f.endswith(".h")}
        circles = cycles(headers) + cycles(unit_graph(graph, files))
        for component in circles:
            faults.append("include circle: " + " <-> ".join(rel(u) for u in component))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
