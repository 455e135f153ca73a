# shuffle.svg: the button that mixes the numbers of the multiplication test:
# two number tiles trading places, each following a curved arrow to the
# other's corner.
import os, sys; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *
D = Defs()
b = []
def arrow(d, head, colour, w=2.6, ow=1.4):
    """a bubbly arrow: INK under a coloured stroke, with an INK-edged head"""
    return (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="{fmt(w + 2 * ow)}" stroke-linecap="round"/>'
            + rounded(head, colour, sw=ow, r=0.6)
            + f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{fmt(w)}" stroke-linecap="round"/>')
def shade(d, w=5.4):
    return f'<path transform="translate(0 1)" d="{d}" fill="none" stroke="{INK}" stroke-width="{fmt(w)}" stroke-linecap="round" opacity="0.35"/>'
def tile(x, y, s, colour, digit, rx=2.8, sw=1.4):
    g = D.bubble_gradient(colour)
    out = f'<rect x="{fmt(x)}" y="{fmt(y + 1)}" width="{fmt(s)}" height="{fmt(s)}" rx="{fmt(rx)}" fill="{INK}" opacity="0.35"/>'
    out += f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(s)}" height="{fmt(s)}" rx="{fmt(rx)}" fill="{g}" stroke="{INK}" stroke-width="{fmt(sw)}"/>'
    t, gd, sc, _ = glyph_at(digit, x + s / 2, y + s / 2, s * 0.62)
    out += f'<g transform="{t}">' + sticker(D, gd, "#FFFFFF", sw=1.4 / sc, shadow=0) + '</g>'
    return out
b.append(tile(2, 2, 14, CORAL, "1"))
b.append(tile(16, 16, 14, YELLOW, "2"))
top = "M18.4 6.4 Q25.4 6 25.6 11.4"
bot = "M13.6 25.6 Q6.6 26 6.4 20.6"
b.append(shade(top)); b.append(shade(bot))
b.append(arrow(top, "M22.2 11 L25.6 15.4 L29 11Z", MINT))
b.append(arrow(bot, "M9.8 21 L6.4 16.6 L3 21Z", MINT))
open(os.path.join(PICTURES, "shuffle.svg"), "w").write(svg(32, 32, "\n".join(b), D, "mix the numbers"))
