#!/usr/bin/python3
# Prints every character the game can draw, for cutting the page's Japanese
# font down to them: printable ASCII, Latin-1's letters and signs, digits and
# signs in full width, and every other character found in the game's sources
# and assets (the texts live there, in both languages).
#
#   font_glyphs.py ROOT OUT
import pathlib
import sys

root = pathlib.Path(sys.argv[1])
chars = set(chr(c) for c in range(0x20, 0x7F))
chars.update(chr(c) for c in range(0xA0, 0x100))
chars.update(chr(c) for c in range(0xFF01, 0xFF5F))  # full-width forms
chars.update("、。「」『』・ー〜…―‐！？（）：")
for folder in ("game", "platform", "assets"):
    for path in sorted((root / folder).rglob("*")):
        if path.suffix not in (".cpp", ".h", ".json", ".txt", ".es"):
            continue
        chars.update(c for c in path.read_text(encoding="utf-8", errors="ignore") if ord(c) >= 0x80)
chars = sorted(c for c in chars if c.isprintable() or c == " ")
pathlib.Path(sys.argv[2]).write_text("".join(chars), encoding="utf-8")
print(len(chars))
