#!/usr/bin/env python3
"""The program is built in layers, and a file may include only from its own layer or below.

- The core library needs no GUI and no display: none of its files may include a file of a layer
  above it (the window, the platform layer, the self-tests, the command line) or a GUI library.
- The window's own folders stack: what every widget draws with (app/draw) < the widgets < the
  desktop views < the phone layout < the shell (the window and the composition root). A file may
  not include from a folder of a higher level.
- No two folders include each other, directly or round a longer loop.

Usage: layering_test.py SOURCE_ROOT (the folder holding src/ and shared/)."""
import pathlib
import re
import sys

CORE = ["src/base", "src/chains", "src/store", "src/net", "src/txscan", "src/engine", "src/qr", "src/sys",
        "src/app/state", "shared/zq_theme/palette.h", "shared/zq_theme/palette.cpp",
        "shared/zq_theme/theme_file.h", "shared/zq_theme/theme_file.cpp"]
# Include paths are relative to src/ or shared/.
CORE_INCLUDES = ["base/", "chains/", "store/", "net/", "txscan/", "engine/", "qr/", "sys/", "app/state/",
                 "zq_theme/palette.h", "zq_theme/theme_file.h"]
GUI_LIBRARIES = ["imgui", "imgui_internal.h", "GLFW/", "backends/", "GL/", "X11/", "sdbus-c++", "canberra.h",
                 "fontconfig/", "ft2build.h"]
# The window's folders from the lowest level up (include-path prefixes).
WINDOW_LEVELS = ["app/draw/", "app/widgets/", "app/views/", "mobile/", "app/shell/"]

INCLUDE = re.compile(r'\s*#\s*include\s*([<"])([^>"]+)[>"]')


def includes(path):
    for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            yield n, m.group(1), m.group(2)


def source_files(root):
    for top in ("src", "shared"):
        base = root / top
        if base.is_dir():
            for f in sorted(base.rglob("*")):
                if f.is_file() and f.suffix in (".h", ".hpp", ".cpp"):
                    yield top, f


def window_level(include_path):
    for i, prefix in enumerate(WINDOW_LEVELS):
        if include_path.startswith(prefix):
            return i
    return None


def core_failures(root):
    failures = []
    files = []
    for entry in CORE:
        p = root / entry
        if p.is_dir():
            files += sorted(p.rglob("*.[ch]*"))
        elif p.exists():
            files.append(p)
    for f in files:
        for n, kind, target in includes(f):
            if kind == '"' and not any(target.startswith(c) for c in CORE_INCLUDES):
                failures.append(f"{f.relative_to(root)}:{n}: includes {target} from above the core")
            if kind == "<" and any(target.startswith(g) for g in GUI_LIBRARIES):
                failures.append(f"{f.relative_to(root)}:{n}: includes GUI library <{target}>")
    return len(files), failures


def folder_graph(root):
    """Folder -> {included folder: first include line}, folders named as include paths name them."""
    graph = {}
    for top, f in source_files(root):
        folder = f.parent.relative_to(root / top).as_posix()
        for n, kind, target in includes(f):
            if kind != '"' or "/" not in target:
                continue
            to = target.rsplit("/", 1)[0]
            if to != folder:
                graph.setdefault(folder, {}).setdefault(to, f"{f.relative_to(root)}:{n}")
    return graph


def window_failures(root):
    failures = []
    for top, f in source_files(root):
        own = window_level(f.relative_to(root / top).as_posix())
        if own is None:
            continue
        for n, kind, target in includes(f):
            level = window_level(target) if kind == '"' else None
            if level is not None and level > own:
                failures.append(f"{f.relative_to(root)}:{n}: includes {target}, a higher window level")
    return failures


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
    root = pathlib.Path(sys.argv[1])
    checked, failures = core_failures(root)
    failures += window_failures(root)
    graph = folder_graph(root)
    for component in cycles(graph):
        links = [f"{a} -> {b} ({graph[a][b]})" for a in component for b in graph.get(a, {}) if b in component]
        failures.append("folders include each other: " + "; ".join(links))
    for line in failures:
        print(line)
    print(f"{checked} core files and {len(graph)} folders checked, {len(failures)} layering faults")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
