#!/usr/bin/env python3
"""The core library needs no GUI and no display: none of its files may include a file of a layer
above it (the window, the platform layer, the self-tests, the command line) or a GUI library."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
CORE = ["src/chains", "src/store", "src/net", "src/txscan", "src/engine", "src/qr", "src/sys", "src/app/state",
        "shared/zq_theme/palette.h", "shared/zq_theme/palette.cpp",
        "shared/zq_theme/theme_file.h", "shared/zq_theme/theme_file.cpp"]
# Include paths are relative to src/ or shared/.
CORE_INCLUDES = ["chains/", "store/", "net/", "txscan/", "engine/", "qr/", "sys/", "app/state/",
                 "zq_theme/palette.h", "zq_theme/theme_file.h"]
GUI_LIBRARIES = ["imgui", "imgui_internal.h", "GLFW/", "backends/", "GL/", "X11/", "sdbus-c++", "canberra.h",
                 "fontconfig/", "ft2build.h"]

failures = []
files = []
for entry in CORE:
    p = root / entry
    files += sorted(p.rglob("*.[ch]*")) if p.is_dir() else [p]
for f in files:
    for n, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
        m = re.match(r'\s*#\s*include\s*([<"])([^>"]+)[>"]', line)
        if not m:
            continue
        kind, target = m.groups()
        if kind == '"' and not any(target.startswith(c) for c in CORE_INCLUDES):
            failures.append(f"{f.relative_to(root)}:{n}: includes {target}")
        if kind == "<" and any(target.startswith(g) for g in GUI_LIBRARIES):
            failures.append(f"{f.relative_to(root)}:{n}: includes GUI library <{target}>")
for line in failures:
    print(line)
print(f"{len(files)} core files checked, {len(failures)} includes from above the core")
sys.exit(1 if failures else 0)
