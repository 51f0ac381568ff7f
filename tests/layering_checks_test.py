#!/usr/bin/env python3
"""The layering check itself: it must fail on each kind of fault and pass a clean tree."""
import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).with_name("layering_test.py")

CLEAN = {
    "src/base/utf8.h": "",
    "src/chains/chain.h": '#include "base/utf8.h"\n',
    "src/app/draw/fonts.h": '#include "chains/chain.h"\n',
    "src/app/widgets/text.h": '#include "app/draw/fonts.h"\n',
    "src/app/views/top_bar.h": '#include "app/widgets/text.h"\n',
    "src/mobile/top_bar.h": '#include "app/views/top_bar.h"\n',
    "src/app/shell/frame.cpp": '#include "mobile/top_bar.h"\n#include <imgui.h>\n',
}
CASES = [
    ("clean tree", {}, 0),
    ("widget includes the shell", {"src/app/widgets/links.cpp": '#include "app/shell/host.h"\n'}, 1),
    ("view includes the phone layout", {"src/app/views/card.cpp": '#include "mobile/top_bar.h"\n'}, 1),
    ("phone screen includes the shell", {"src/mobile/import_screen.cpp": '#include "app/shell/host.h"\n'}, 1),
    ("core includes a view", {"src/app/state/cards.h": '#include "app/views/top_bar.h"\n'}, 1),
    ("core includes a GUI library", {"src/qr/scan.cpp": "#include <imgui.h>\n"}, 1),
    ("two core folders include each other", {"src/base/utf8.cpp": '#include "chains/chain.h"\n'}, 1),
    ("loop of three folders", {"src/net/http.h": '#include "store/a.h"\n', "src/store/a.h": '#include "txscan/b.h"\n',
                               "src/txscan/b.h": '#include "net/http.h"\n'}, 1),
]

failed = 0
for name, extra, expected in CASES:
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        for rel, text in {**CLEAN, **extra}.items():
            (root / rel).parent.mkdir(parents=True, exist_ok=True)
            (root / rel).write_text(text, encoding="utf-8")
        run = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)
        if run.returncode != expected:
            failed += 1
            print(f"FAIL {name}: exit {run.returncode}, expected {expected}\n{run.stdout}")
        else:
            print(f"ok   {name}")
sys.exit(1 if failed else 0)
