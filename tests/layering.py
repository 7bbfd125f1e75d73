#!/usr/bin/env python3
"""Reads the #include lines under src/ (and the tests', benchmarks' and fuzz target's includes of
src/) and fails on any include that the table of allowed edges between layers does not list, on a
private header (a layer's internal/ folder) included from outside its layer, and on components (a
header and its source file together) that use each other in a circle.

    python3 tests/layering.py [SOURCE_DIR]
"""

import pathlib
import re
import sys

# Each layer and the layers it may include, lowest first. Every layer may include itself.
ALLOWED = {
    "base": set(),
    "text": {"base"},
    "platform": {"text", "base"},
    "xml": {"platform", "text", "base"},
    "output": {"platform", "base"},
    "convert": {"xml", "output", "platform", "text", "base"},
    "app": {"convert", "xml", "output", "platform", "text", "base"},
    "cli": {"convert", "xml", "output", "platform", "text", "base"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def includes(path):
    return INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace"))


def layer_of(include):
    first = include.split("/", 1)[0]
    return first if first in ALLOWED else None


def check_edges(src, problems):
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        own = path.relative_to(src).parts[0]
        if own not in ALLOWED:
            problems.append(f"{path}: in no layer of the table")
            continue
        for include in includes(path):
            target = layer_of(include)
            if target is None or target == own:
                continue
            if target not in ALLOWED[own]:
                problems.append(f"{path}: {own} may not include {include} ({target})")
            elif "/internal/" in include:
                problems.append(f"{path}: {include} is private to {target}")


def check_private_from_outside(root, problems):
    """Tests, benchmarks and the fuzz target see a layer as its users do, but for the layer's own
    tests (tests/LAYER/)."""
    for top in ("tests", "bench", "fuzz"):
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            parts = path.relative_to(root).parts
            own = parts[1] if top == "tests" and len(parts) > 2 else None
            for include in includes(path):
                target = layer_of(include)
                if target and "/internal/" in include and target != own:
                    problems.append(f"{path}: {include} is private to {target}")


def component_of(src, path):
    """A component is a header and its source file together, named by the header without its
    suffix: LAYER/name.cpp goes with LAYER/name.h or, for a private header, LAYER/internal/name.h.
    A source file without a header is a component of its own."""
    if path.suffix == ".cpp":
        for header in (path.with_suffix(".h"), path.parent / "internal" / (path.stem + ".h")):
            if header.exists():
                path = header
                break
    return str(path.relative_to(src).with_suffix(""))


def check_circles(src, problems):
    """A component uses another when its header or its source file includes the other's header;
    the uses inside a layer must not go round."""
    graph = {}
    for path in src.rglob("*"):
        if path.suffix not in (".h", ".cpp"):
            continue
        own = component_of(src, path)
        uses = graph.setdefault(own, set())
        for include in includes(path):
            if (src / include).exists():
                used = component_of(src, src / include)
                if used != own:
                    uses.add(used)
    done, active = set(), []

    def visit(node):
        if node in active:
            circle = active[active.index(node):] + [node]
            problems.append("components use each other in a circle: " + " -> ".join(circle))
            return
        if node in done:
            return
        active.append(node)
        for nxt in sorted(graph.get(node, ())):
            visit(nxt)
        active.pop()
        done.add(node)

    for node in sorted(graph):
        visit(node)


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[1])
    src = root / "src"
    problems = []
    check_edges(src, problems)
    check_private_from_outside(root, problems)
    check_circles(src, problems)
    for problem in problems:
        print(problem)
    print(f"layering: {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
