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
    "src/app/state/app.h": '#include "chains/chain.h"\n#include <string>\n',
    "src/app/import/box.h": '#include "app/state/app.h"\n',
    "src/selftest/checks.h": '#include "app/state/app.h"\n',
    "src/platform/fonts.h": '#include "base/utf8.h"\n',
    "shared/zq_theme/palette.h": "",
    "shared/zq_theme/apply.h": '#include "zq_theme/palette.h"\n#include "platform/fonts.h"\n',
    "src/app/notify/notify.h": '#include "platform/fonts.h"\n',
    "src/app/draw/fonts.h": '#include "chains/chain.h"\n#include "zq_theme/apply.h"\n',
    "src/app/widgets/text.h": '#include "../draw/fonts.h"\n',
    "src/app/views/top_bar.h": '#include <app/widgets/text.h>\n',
    "src/app/mobile/top_bar.h": '#include "app/views/top_bar.h"\n',
    "src/app/shell/host.h": '#include "app/mobile/top_bar.h"\n#include "app/notify/notify.h"\n',
    "src/app/shell/frame.cpp": '#include "host.h"\n#include <imgui.h>\n',
    "src/cli/run.cpp": '#include "app/shell/host.h"\n#include "selftest/checks.h"\n',
    "src/main.cpp": '#include "cli/run.h"\n',
    "src/cli/run.h": "",
}
CASES = [
    ("clean tree", {}, 0),
    ("widget includes the shell", {"src/app/widgets/links.cpp": '#include "app/shell/host.h"\n'}, 1),
    ("view includes the phone layout", {"src/app/views/card.cpp": '#include "app/mobile/top_bar.h"\n'}, 1),
    ("phone screen includes the shell", {"src/app/mobile/import_screen.cpp": '#include "app/shell/host.h"\n'}, 1),
    ("core includes a view", {"src/app/state/cards.h": '#include "app/views/top_bar.h"\n'}, 1),
    ("core includes a GUI library", {"src/qr/scan.cpp": "#include <imgui.h>\n"}, 1),
    ("the state includes the import box above it", {"src/app/state/cards.h": '#include "app/import/box.h"\n'}, 1),
    ("two core folders include each other", {"src/base/utf8.cpp": '#include "chains/chain.h"\n'}, 1),
    ("loop of three folders", {"src/net/http.h": '#include "store/a.h"\n', "src/store/a.h": '#include "txscan/b.h"\n',
                               "src/txscan/b.h": '#include "net/http.h"\n'}, 1),
    # Upward includes however they are spelled, and from every kind of source file.
    ("relative path up to the shell", {"src/app/widgets/links.cpp": '#include "../shell/host.h"\n'}, 1),
    ("include path through ..", {"src/app/views/card.cpp": '#include "app/widgets/../shell/host.h"\n'}, 1),
    ("angle brackets to the shell", {"src/app/widgets/links.cpp": "#include <app/shell/host.h>\n"}, 1),
    ("angle brackets from a view to the phone", {"src/app/views/card.cpp": "#include <app/mobile/top_bar.h>\n"}, 1),
    ("angle brackets from the core to a view", {"src/app/state/cards.h": "#include <app/views/top_bar.h>\n"}, 1),
    ("an .inl file includes a view", {"src/app/state/cards.inl": '#include "app/views/top_bar.h"\n'}, 1),
    ("self-test includes a view", {"src/selftest/run.cpp": '#include "app/views/top_bar.h"\n'}, 1),
    ("platform includes the theme's toolkit side", {"src/platform/tray.cpp": '#include "zq_theme/apply.h"\n'}, 1),
    ("drawing includes the self-tests", {"src/app/draw/text.cpp": '#include "selftest/checks.h"\n'}, 1),
    ("a folder with no level", {"src/extra/x.cpp": '#include "base/utf8.h"\n'}, 1),
    ("an include of ours that names no file", {"src/app/widgets/links.cpp": '#include "app/shell/gone.h"\n'}, 1),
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
