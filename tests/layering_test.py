#!/usr/bin/env python3
"""The program is built in layers, and a file may include only from its own layer or below.

Each include is resolved to a file as the compiler resolves it: a quoted include from the
including file's folder first, then (quoted and angle-bracketed alike) from the include folders
(src/ and shared/), with "." and ".." taken as the file system takes them. What an include
resolves to, not how it is spelled, decides its layer. Every source file under src/ and shared/
is read, whatever its suffix (.h, .hpp, .inl, .cpp, ...).

- The core library needs no GUI and no display: none of its files may include a file of a layer
  above it or a GUI library. The self-tests need only the core.
- The window stacks, from the bottom up: the platform layer < the theme's toolkit side <
  notifications < what every widget draws with (app/draw) < the widgets < the desktop views <
  the phone layout < the shell (the window and the composition root). A file may include only
  from its own level or below, never the self-tests.
- The command line sits on the window and the self-tests; the entry point on top of all.
- Every source file belongs to a level: a new folder must be given one here.
- No two folders include each other, directly or round a longer loop.

Usage: layering_test.py SOURCE_ROOT (the folder holding src/ and shared/)."""
import os
import pathlib
import re
import sys

INCLUDE_DIRS = ["src", "shared"]
SOURCE_SUFFIXES = {".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp", ".tcc", ".c", ".cc", ".cpp", ".cxx"}

# Levels by path prefix (relative to the source root); the longest matching prefix wins.
CORE = "core"
LEVEL_OF_PREFIX = {
    "src/base/": CORE, "src/chains/": CORE, "src/store/": CORE, "src/net/": CORE, "src/txscan/": CORE,
    "src/engine/": CORE, "src/qr/": CORE, "src/sys/": CORE, "src/app/state/": CORE,
    "src/app/import/": CORE,
    "shared/zq_theme/palette.": CORE, "shared/zq_theme/theme_file.": CORE,
    "src/selftest/": "selftest",
    "src/platform/": "platform",
    "shared/zq_theme/": "theme",
    "src/app/notify/": "notify",
    "src/app/draw/": "draw",
    "src/app/widgets/": "widgets",
    "src/app/views/": "views",
    "src/app/mobile/": "mobile",
    "src/app/shell/": "shell",
    "src/cli/": "cli",
    "src/main.cpp": "main",
}
# The window's levels from the bottom up.
WINDOW = ["platform", "theme", "notify", "draw", "widgets", "views", "mobile", "shell"]
# Which levels each level may include (its own always).
MAY_INCLUDE = {CORE: set(), "selftest": {CORE}}
for i, level in enumerate(WINDOW):
    MAY_INCLUDE[level] = {CORE, *WINDOW[:i]}
MAY_INCLUDE["cli"] = {CORE, "selftest", *WINDOW}
MAY_INCLUDE["main"] = {CORE, "selftest", "cli", *WINDOW}
# Levels that must build without a display.
NO_GUI = {CORE, "selftest"}
GUI_LIBRARIES = ["imgui", "backends/", "GLFW/", "GL/", "X11/", "xcb/", "sdbus-c++", "canberra.h", "fontconfig/",
                 "ft2build.h", "freetype/", "systemd/"]

INCLUDE = re.compile(r'\s*#\s*include\s*([<"])([^>"]+)[>"]')


def includes(path):
    for n, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            yield n, m.group(1), m.group(2)


def source_files(root):
    for top in INCLUDE_DIRS:
        base = root / top
        if base.is_dir():
            for f in sorted(base.rglob("*")):
                if f.is_file() and f.suffix in SOURCE_SUFFIXES:
                    yield f


def rel(root, path):
    return path.relative_to(root).as_posix()


def resolve(root, includer, kind, target):
    """The file the compiler would open (a path under root), or None for a library outside the tree."""
    folders = ([includer.parent] if kind == '"' else []) + [root / d for d in INCLUDE_DIRS]
    for folder in folders:
        candidate = pathlib.Path(os.path.normpath(folder / target))
        if candidate.is_file():
            return candidate
    return None


def looks_like_ours(root, target):
    """A quoted include that names one of the tree's folders but no file: a fault the compiler
    would reject too, reported here so that a missing file cannot hide a wrong layer. (Angle
    brackets are left alone: <sys/stat.h> is the system's, not src/sys.)"""
    first = pathlib.PurePosixPath(target).parts[0] if target else ""
    return first not in ("", ".", "..") and any((root / d / first).is_dir() for d in INCLUDE_DIRS)


def level_of(relpath):
    best = None
    for prefix, level in LEVEL_OF_PREFIX.items():
        if relpath.startswith(prefix) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, level)
    return best[1] if best else None


def folder_of(relpath):
    """The folder as include paths name it (without src/ or shared/)."""
    return relpath.split("/", 1)[1].rsplit("/", 1)[0] if relpath.count("/") > 1 else ""


def check(root):
    failures, graph, checked = [], {}, 0
    for f in source_files(root):
        checked += 1
        here = rel(root, f)
        own = level_of(here)
        if own is None:
            failures.append(f"{here}: belongs to no level (give its folder one in layering_test.py)")
            continue
        for n, kind, target in includes(f):
            where = f"{here}:{n}"
            found = resolve(root, f, kind, target)
            if found is None:
                if kind == '"' and looks_like_ours(root, target):
                    failures.append(f"{where}: includes {target}, which is not in the tree")
                elif own in NO_GUI and any(target.startswith(g) for g in GUI_LIBRARIES):
                    failures.append(f"{where}: includes GUI library <{target}> into the {own} level")
                continue
            if not any(found.is_relative_to(root / d) for d in INCLUDE_DIRS):
                failures.append(f"{where}: includes {target}, outside the program's sources")
                continue
            there = rel(root, found)
            level = level_of(there)
            if level is not None and level != own and level not in MAY_INCLUDE[own]:
                failures.append(f"{where}: includes {target} ({there}, level {level}) into level {own}")
            a, b = folder_of(here), folder_of(there)
            if a != b:
                graph.setdefault(a, {}).setdefault(b, where)
    return checked, failures, graph


def cycles(graph):
    """Strongly connected components of more than one folder (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in graph.get(v, {}):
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

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    checked, failures, graph = check(root)
    for component in cycles(graph):
        links = [f"{a} -> {b} ({graph[a][b]})" for a in component for b in graph.get(a, {}) if b in component]
        failures.append("folders include each other: " + "; ".join(links))
    for line in failures:
        print(line)
    print(f"{checked} files and {len(graph)} folders checked, {len(failures)} layering faults")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
