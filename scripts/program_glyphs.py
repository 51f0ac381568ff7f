#!/usr/bin/env python3
"""Writes a C++ file listing every non-ASCII character of the given source files.

Usage: program_glyphs.py OUTPUT.cpp SOURCE...
The window builds its glyph atlas from this list plus the user's own texts."""
import sys


def main() -> int:
    out_path, sources = sys.argv[1], sys.argv[2:]
    chars = set()
    for path in sources:
        try:
            with open(path, encoding="utf-8", errors="ignore") as f:
                chars.update(c for c in f.read() if ord(c) > 0x7E)
        except OSError:
            continue
    # Surrogates cannot appear in decoded text; control characters are never drawn.
    cps = sorted(ord(c) for c in chars if ord(c) >= 0xA0)
    body = ",\n".join("    " + ", ".join(f"0x{c:X}" for c in cps[i:i + 12]) for i in range(0, len(cps), 12))
    text = (
        "// Generated at build time by scripts/program_glyphs.py; do not edit.\n"
        '#include "app/shell/program_glyphs.h"\n\n'
        "namespace app {\n\nnamespace {\nconstexpr char32_t GLYPHS[] = {\n"
        + (body or "    0x20") + "\n};\n}  // namespace\n\n"
        "std::u32string_view program_glyphs() { return {GLYPHS, sizeof GLYPHS / sizeof GLYPHS[0]}; }\n\n"
        "}  // namespace app\n"
    )
    try:
        with open(out_path, encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
