#!/usr/bin/python3
"""Glyphs of a font file as PIL's ImageFont draws them: the reference of the
bitmap-text tests.

  pil_glyphs.py glyphs FONT INDEX FIRST LAST TEXT
      One line per em size FIRST..LAST (pixels) and character of TEXT:
        EM CODEPOINT MONO GREY HALF
      MONO: the one-bit glyph as "X Y W H ROWS", X and Y the top-left pixel
      from the pen (x right, y down from the baseline), ROWS its rows from
      the top, each the hexadecimal digits of W bits (leftmost pixel in the
      high bit) joined by "/", or "-" without pixels;
      GREY, HALF: "X0 Y0 X1 Y1", the inclusive box of the grey glyph's pixels
      of any coverage and of half coverage or more, or "- - - -".
  pil_glyphs.py line FONT INDEX SIZE TEXT
      The text drawn in one bit from the pen at the baseline: MONO as above,
      then a line of each character's pen position.
"""
import sys

from PIL import Image, ImageDraw, ImageFont


def drawn(font, text, mode):
    """The text drawn alone, and its image's top-left pixel from the pen."""
    mask, (left, top) = font.getmask2(text, mode=mode, anchor="ls")
    image = Image.new("L", (1, 1))
    image.im = mask
    image._size = mask.size  # noqa: SLF001 (the core image of getmask2 as an Image)
    return image, left, top


def mono(font, text):
    image, left, top = drawn(font, text, "1")
    box = image.getbbox()
    if box is None:
        return "-"
    image = image.crop(box).convert("1")
    w, h = image.size
    data = image.tobytes()
    stride = (w + 7) // 8
    rows = [data[y * stride:(y + 1) * stride].hex() for y in range(h)]
    return "%d %d %d %d %s" % (left + box[0], top + box[1], w, h, "/".join(rows))


HALF = [0] * 128 + [255] * 128


def boxes(font, ch):
    canvas, left, top = drawn(font, ch, "L")
    out = []
    for image in (canvas, canvas.point(HALF)):
        box = image.getbbox()
        out.append("- - - -" if box is None else
                   "%d %d %d %d" % (left + box[0], top + box[1], left + box[2] - 1, top + box[3] - 1))
    return out


def main(argv):
    if argv[1] == "glyphs":
        path, index, first, last, text = argv[2], int(argv[3]), int(argv[4]), int(argv[5]), argv[6]
        for em in range(first, last + 1):
            font = ImageFont.truetype(path, em, index=index, layout_engine=ImageFont.Layout.BASIC)
            for ch in text:
                grey, half = boxes(font, ch)
                print(em, ord(ch), mono(font, ch), grey, half)
    elif argv[1] == "line":
        path, index, size, text = argv[2], int(argv[3]), int(argv[4]), argv[5]
        font = ImageFont.truetype(path, size, index=index, layout_engine=ImageFont.Layout.BASIC)
        print(mono(font, text))
        print(" ".join(str(round(font.getlength(text[:i], mode="1"))) for i in range(len(text))))
    else:
        raise SystemExit("unknown command " + argv[1])


if __name__ == "__main__":
    main(sys.argv)
