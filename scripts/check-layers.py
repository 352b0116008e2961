#!/usr/bin/env python3
"""Checks the layering of src/ and prints every breach; exits 1 when there is one.

- A feature folder of the screens (src/gui/<feature>) never includes app/ nor calls App::shared():
  screens open other features through the Navigator the app hands them.
- Feature folders never include each other; what two share lives in the kit or in core.
- The core has no include cycle.

An include "x/Y.h" is read as the file the compiler finds: src/gui/x/Y.h when a GUI file
includes it and that file exists, else src/core/x/Y.h.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
FEATURES = ["account", "news", "courses", "download", "mall", "orders"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(folder):
    for base, _, names in os.walk(os.path.join(ROOT, folder)):
        for name in names:
            if name.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(base, name), ROOT)


def resolve(including, header):
    if including.startswith("gui/") and os.path.exists(os.path.join(ROOT, "gui", header)):
        return "gui/" + header
    if os.path.exists(os.path.join(ROOT, "core", header)):
        return "core/" + header
    return None


def includes(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        text = f.read()
    return text, [r for r in (resolve(path, h) for h in INCLUDE.findall(text)) if r]


def main():
    breaches = []
    for feature in FEATURES:
        for path in sources("gui/" + feature):
            text, found = includes(path)
            if "App::shared" in text:
                breaches.append(f"{path}: calls App::shared()")
            for target in found:
                folder = target.split("/")[1]
                if target.startswith("gui/app/"):
                    breaches.append(f"{path}: includes {target}")
                elif target.startswith("gui/") and folder in FEATURES and folder != feature:
                    breaches.append(f"{path}: includes {target} of another feature")

    graph = {}
    for path in sources("core"):
        graph[path] = [t for t in includes(path)[1] if t.startswith("core/") and t != path]
    # A header and its .cpp are one unit: a cycle through a unit's .cpp is a cycle of the unit.
    unit = lambda p: os.path.splitext(p)[0]
    units = {}
    for path, targets in graph.items():
        units.setdefault(unit(path), set()).update(unit(t) for t in targets if unit(t) != unit(path))
    seen, stack, on_stack = set(), [], set()

    def visit(node):
        seen.add(node)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(units.get(node, ())):
            if nxt in on_stack:
                cycle = stack[stack.index(nxt):] + [nxt]
                breaches.append("core include cycle: " + " -> ".join(cycle))
            elif nxt not in seen:
                visit(nxt)
        stack.pop()
        on_stack.discard(node)

    for node in sorted(units):
        if node not in seen:
            visit(node)

    for b in breaches:
        print(b)
    print(f"check-layers: {len(breaches)} breach(es)")
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
