#!/usr/bin/env python3
# Writes texts.dxf: 24 TEXT entities of 12 characters (Latin, digits and
# Japanese) in six colours and four angles, many characters repeated across
# the texts. texts_expected.png is that drawing at 320x240 as the probe drew
# it when every character of every text had a glyph list of its own.
import os
import random

random.seed(2)
chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 日本語テキスト"
out = ["0", "SECTION", "2", "ENTITIES"]
for i in range(24):
    x, y = (i % 3) * 40.0, (i // 3) * 6.0
    text = "".join(random.choice(chars) for _ in range(12))
    out += ["0", "TEXT", "8", "0", "62", str(1 + i % 6), "10", f"{x}", "20", f"{y}", "30", "0.0",
            "40", "3.0", "50", str((i * 15) % 60), "1", text]
out += ["0", "ENDSEC", "0", "EOF"]
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "texts.dxf")
with open(path, "w", encoding="utf-8", newline="\n") as f:
    f.write("\n".join(out) + "\n")
