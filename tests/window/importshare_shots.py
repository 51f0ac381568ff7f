#!/usr/bin/env python3
"""The import window and the QR share window under Xvfb, and a round trip of the share pages.

Usage: importshare_shots.py AMBERVANE TEST_APP_VIEWS TESTS_WINDOW_DIR WORK_DIR import|share

"import": the import window, at the default size and in the smallest window. "share": the share
window and the round trip of its pages. The two parts run as tests of their own, side by side.

The share window shows one page at a time, so its first page is the program's screenshot and
the further pages are the pictures that the view tests paint of the window, page by page
through its pager (QrShareWindow.PaintedPagesReadBackAsTheList, which leaves them in the folder
named by AMBERVANE_VIEW_PICTURES). All of them are read back by `ambervane --qrfile` and by
zbarimg, and must give the list's entries and groups."""
import json
import os
import re
import shutil
import subprocess
import sys

from shotlib import check, finish, png_pixels, count_color
import shotlib

exe, views_test, window_dir, work, part = sys.argv[1:6]
if part not in ("import", "share"):
    sys.exit("unknown part %r: import or share" % part)
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
pictures = os.path.join(work, "pictures")


def fixture(name):
    dst = os.path.join(work, name)
    shutil.copytree(os.path.join(window_dir, name), dst)
    return dst


def stderr_of(r):
    return r.stderr.decode(errors="replace").strip()


def zbar_texts(path):
    """Every QR text zbarimg finds in a picture. Its XML form gives texts in byte mode as base64
    of its own internal form, so the plain form is read: each text follows "QR-Code:"."""
    r = subprocess.run(["zbarimg", "--quiet", path], capture_output=True, timeout=60)
    if r.returncode not in (0, 4):
        check(False, "zbarimg runs on %s (status %d: %s)" % (path, r.returncode, stderr_of(r)))
        return []
    out = r.stdout.decode("utf-8")
    if not out.startswith("QR-Code:"):
        return []
    return [t.rstrip("\n") for t in out[len("QR-Code:"):].split("\nQR-Code:")]


def qrfile_entries(path):
    """The (note, address) pairs that `ambervane --qrfile` prints for a picture."""
    r = shotlib.run(exe, work, ["--qrfile", path], display=False)
    out = r.stdout.decode("utf-8")
    check(r.returncode == 0, "--qrfile finds addresses in %s (status %d)" % (os.path.basename(path), r.returncode))
    m = re.search(r"地址 \[(.*)\]　其他 \[", out)
    if not m:
        check(False, "--qrfile output has its address list: %r" % out)
        return []
    pairs = []
    for s in re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(1)):
        note, _, addr = s.rpartition("=")
        pairs.append((note, addr))
    return pairs


def read_list_text(text, entries, groups, titles):
    """Entries (note, address, group) and group headers of one page text."""
    group = ""
    for line in text.split("\n"):
        if not line.strip():
            continue
        title = re.fullmatch(r"# 青嵐地址清單 (\d+)/(\d+)", line)
        header = re.fullmatch(r"#\s*(群組|觀察)[ :：\u3000]*(.+)", line)
        if title:
            titles.append((int(title.group(1)), int(title.group(2))))
        elif header:
            group = header.group(2).strip()
            groups[group] = header.group(1) == "觀察"
        else:
            note, _, addr = line.partition("\t")
            entries.add((note, addr, group))


def smallest(dialog, data_dir, name):
    """The dialog in the real window shrunk to its smallest size: the picture's rows, or None."""
    small = os.path.join(work, name)
    r = subprocess.run([sys.executable, os.path.join(shotlib.HERE, "..", "with_xvfb.py"), "--", sys.executable,
                        os.path.join(shotlib.HERE, "importshare_smallest.py"), exe, work, data_dir, dialog, small],
                       capture_output=True, timeout=150)
    check(r.returncode == 0 and os.path.exists(small), "%s drawn in a 900x560 window (%s)" % (name, stderr_of(r)))
    if not os.path.exists(small):
        return None
    return png_pixels(small)


# ---- The import window, its box filled with the built-in sample text ----
if part == "import":
    data = fixture("importshare_data")
    out = os.path.join(work, "import.png")
    r = shotlib.run(exe, work, ["--data", data, "--noquery", "--dialog", "import", "--shot", out])
    check(r.returncode == 0, "import window shot exits 0 (stderr: %s)" % stderr_of(r))
    if os.path.exists(out):
        w, h, rows = png_pixels(out)
        check((w, h) == (1240, 860), "import shot is 1240x860 (got %dx%d)" % (w, h))
        # The 640-point body in the middle: "加入清單" filled with the light grey palette's accent
        # (9a6512), the warning line in its warning colour.
        accent = count_color(rows, (0x9a, 0x65, 0x12), (280, 100, 960, 800), tolerance=12)
        check(accent > 600, "「加入清單」 filled with the accent colour (%d pixels)" % accent)
        left = count_color(rows, (0x9a, 0x65, 0x12), (0, 100, 250, 800), tolerance=12)
        check(left < accent, "the window stands in the middle")

    # In the smallest window: the body's last line, the warning in the palette's warning colour
    # (b0480f, small anti-aliased text: reddish pixels), stands on the screen below "加入清單"
    # (filled with the accent colour 9a6512).
    picture = smallest("import", data, "import_900x560.png")
    if picture:
        w, h, rows = picture

        def near(p, rgb, tol):
            return all(abs(p[i] - rgb[i]) < tol for i in range(3))
        button_rows = [y for y in range(h) if any(near(rows[y][x * 4:x * 4 + 3], (0x9a, 0x65, 0x12), 6)
                                                  for x in range(100, 800, 3))]
        below = button_rows[-1] + 1 if button_rows else h
        warn = sum(1 for y in range(below, h) for x in range(100, 800)
                   if rows[y][x * 4] - rows[y][x * 4 + 2] > 50)
        check(bool(button_rows) and warn > 40,
              "the import window's last line is on the screen at 900x560 (%d pixels)" % warn)
    finish()

# ---- The share window: 30 addresses in three groups ----
share = fixture("importshare_share_data")
expected_entries = set()
for e in json.load(open(os.path.join(share, "addresses.json"), encoding="utf-8")):
    expected_entries.add((e["label"], e["addr"], e["group"]))
expected_groups = {g["name"]: g["watch"] for g in json.load(open(os.path.join(share, "groups.json"), encoding="utf-8"))}
check(len(expected_entries) == 30 and len(expected_groups) == 3, "fixture: 30 addresses in three groups")

first_pages = []
for theme in range(4):
    shot = os.path.join(work, "share_theme%d.png" % theme)
    r = shotlib.run(exe, work, ["--data", share, "--noquery", "--dialog", "qr", "--shot", shot],
                    env_extra={"ZQ_THEME": str(theme)})
    check(r.returncode == 0 and os.path.exists(shot), "share window shot in theme %d (stderr: %s)" % (theme, stderr_of(r)))
    if os.path.exists(shot):
        texts = zbar_texts(shot)
        check(len(texts) == 1 and texts[0].startswith("# 青嵐地址清單 1/"),
              "zbarimg reads page 1 from the theme %d screenshot" % theme)
        first_pages.append(texts[0] if texts else "")
check(len(set(first_pages)) == 1, "every theme shows the same first page")

phone_shot = os.path.join(work, "share_phone.png")
r = shotlib.run(exe, work, ["--mobile", "--data", share, "--noquery", "--dialog", "qr", "--shot", phone_shot])
check(r.returncode == 0 and os.path.exists(phone_shot), "phone share shot (stderr: %s)" % stderr_of(r))
if os.path.exists(phone_shot):
    w, h, _ = png_pixels(phone_shot)
    check((w, h) == (360, 740), "phone shot is 360x740 (got %dx%d)" % (w, h))
    texts = zbar_texts(phone_shot)
    check(len(texts) == 1 and texts[0] == first_pages[0], "zbarimg reads page 1 from the phone screenshot")

# In the smallest window: its title bar and close button at the top, the whole code on the screen.
if smallest("qr", share, "share_900x560.png"):
    check(zbar_texts(os.path.join(work, "share_900x560.png")) == first_pages[:1],
          "the share window's code is whole at 900x560")

# ---- Further pages as the window paints them, and the windows at the smallest desktop size ----
env = dict(os.environ, AMBERVANE_VIEW_PICTURES=pictures)
r = subprocess.run([views_test, "--gtest_filter=QrShareWindow.PaintedPagesReadBackAsTheList:"
                    "QrShareWindow.FitsTheSmallestWindow:ImportWindow.FitsTheSmallestWindow"],
                   env=env, capture_output=True, timeout=240)
check(r.returncode == 0, "view tests paint the pages (output: %s)" % r.stdout.decode(errors="replace")[-2000:])
pages = sorted((f for f in os.listdir(pictures) if f.startswith("qr_page_")) if os.path.isdir(pictures) else [],
               key=lambda f: int(re.search(r"\d+", f).group()))
check(len(pages) >= 3, "pictures of %d pages" % len(pages))
for name in ("import_window_900x560.png", "qr_share_900x560.png"):
    path = os.path.join(pictures, name)
    check(os.path.exists(path), name + " painted")
    if os.path.exists(path):
        w, h, _ = png_pixels(path)
        check((w, h) == (900, 560), "%s is 900x560 (got %dx%d)" % (name, w, h))

# ---- The round trip: the screenshot of page 1 and the pictures of the further pages ----
readable = [os.path.join(work, "share_theme3.png")] + [os.path.join(pictures, p) for p in pages[1:]]
zbar_entries, zbar_groups, titles = set(), {}, []
own_pairs = set()
for path in readable:
    texts = zbar_texts(path)
    check(len(texts) == 1, "zbarimg reads one code from %s" % os.path.basename(path))
    for t in texts:
        read_list_text(t, zbar_entries, zbar_groups, titles)
    own_pairs.update(qrfile_entries(path))
count = len(readable)
check(sorted(titles) == [(i, count) for i in range(1, count + 1)], "pages 1 to %d, each once (%s)" % (count, titles))
check(zbar_entries == expected_entries, "zbarimg: the same 30 entries with notes and groups (missing %s, extra %s)"
      % (expected_entries - zbar_entries, zbar_entries - expected_entries))
check(zbar_groups == expected_groups, "zbarimg: the same groups and watch flags (%s)" % zbar_groups)
check(own_pairs == {(n, a) for n, a, _ in expected_entries},
      "--qrfile: the same 30 notes and addresses (missing %s)" % ({(n, a) for n, a, _ in expected_entries} - own_pairs))

finish()
