# icon-16.svg: the window icon redrawn for 16 x 16 pixels: the coral tile of
# icon.svg with its white "1", every edge on the pixel grid. The "1" is laid
# out pixel by pixel, with a one-pixel INK outline and a soft shadow below;
# the small star of the large icon becomes one yellow dot.
import os, sys; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *

ONE = [  # the white "1", one character a pixel, the left column is x = 0
    "................",
    "................",
    "................",
    ".......##.......",
    "......###.......",
    ".....####.......",
    ".......##.......",
    ".......##.......",
    ".......##.......",
    ".......##.......",
    ".......##.......",
    ".......##.......",
    ".....######.....",
]
white = {(x, y) for y, row in enumerate(ONE) for x, c in enumerate(row) if c == "#"}
around = {(x + dx, y + dy) for x, y in white for dx in (-1, 0, 1) for dy in (-1, 0, 1)}

def pixels_d(cells, dy=0):
    """a path of whole pixels: one rectangle for each run of cells in a row"""
    out = []
    for y in sorted({y for _, y in cells}):
        xs = sorted(x for x, yy in cells if yy == y)
        start = prev = xs[0]
        for x in xs[1:] + [None]:
            if x != prev + 1:
                out.append(f"M{start} {y + dy}h{prev - start + 1}v1h-{prev - start + 1}Z")
                if x is not None:
                    start = x
            if x is not None:
                prev = x
    return "".join(out)

D = Defs()
tile = D.add("tile", f'<linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">'
             f'<stop offset="0" stop-color="#FF9A8E"/><stop offset="0.5" stop-color="{CORAL}"/>'
             f'<stop offset="1" stop-color="#F0564A"/></linearGradient>')
b = [f'<rect x="0.5" y="0.5" width="15" height="15" rx="3" fill="{tile}" stroke="{INK}" stroke-width="1"/>',
     f'<rect x="2" y="1" width="5" height="1" fill="#FFFFFF" opacity="0.45"/>',
     f'<path d="{pixels_d(around - {(x, y - 1) for x, y in around}, 1)}" fill="{INK}" opacity="0.35"/>',
     f'<path d="{pixels_d(around - white)}" fill="{INK}"/>',
     f'<path d="{pixels_d(white)}" fill="#FFFFFF"/>']
b.append(f'<rect x="12" y="2" width="2" height="2" fill="{YELLOW}"/>')
open(os.path.join(PICTURES, "icon-16.svg"), "w").write(svg(16, 16, "\n".join(b), D, "Kelvaro"))
