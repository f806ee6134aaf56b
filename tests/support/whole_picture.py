"""What the picture tests that run the program share: a picture of the
graph checked whole, with PIL."""


def whole_picture_faults(picture):
    """What keeps a picture of the graph from being a whole view: rows or
    columns all black (pixels the view never drew), corners that are not the
    white background, or the surface's contour colours missing."""
    image = picture.convert('RGB')
    w, h = image.size
    grey = image.convert('L')
    faults = []
    for y in range(h):
        if grey.crop((0, y, w, y + 1)).getextrema()[1] < 16:
            faults.append('black row %d' % y)
            break
    for x in range(w):
        if grey.crop((x, 0, x + 1, h)).getextrema()[1] < 16:
            faults.append('black column %d' % x)
            break
    for corner in [(1, 1), (w - 2, 1), (1, h - 2), (w - 2, h - 2)]:
        if image.getpixel(corner) != (255, 255, 255):
            faults.append('corner %s is %s' % (corner, image.getpixel(corner)))
    pixels = list(image.getdata())
    blue = sum(1 for r, g, b in pixels if b > 150 and r < 100 and g < 100)
    red = sum(1 for r, g, b in pixels if r > 150 and g < 100 and b < 100)
    if blue < 300 or red < 300:
        faults.append('contour colours: %d blue, %d red pixels' % (blue, red))
    return faults
