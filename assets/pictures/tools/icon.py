import os, sys; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *
variant = sys.argv[1] if len(sys.argv) > 1 else "a"
D = Defs()
b = []
if variant == "a":
    tile = D.add("tile", f'<linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">'
                 f'<stop offset="0" stop-color="#FF9A8E"/><stop offset="0.5" stop-color="{CORAL}"/>'
                 f'<stop offset="1" stop-color="#F0564A"/></linearGradient>')
    b.append(f'<rect x="1.5" y="1.5" width="29" height="29" rx="7.5" fill="{tile}" stroke="{INK}" stroke-width="1.6"/>')
    b.append(f'<rect x="5" y="4" width="17" height="3.2" rx="1.6" fill="#FFFFFF" opacity="0.35"/>')
    t, gd, s, _ = glyph_at("1", 14.6, 16.9, 20.5)
    b.append(f'<g transform="{t}">' + sticker(D, gd, "#FFFFFF", sw=2.6 / s, shadow=1.2 / s) + '</g>')
    b.append(star(25, 7.3, 5, fill=YELLOW, sw=0.85, rot=-80))
else:
    def blk(x, y, s, c, digit):
        g = D.bubble_gradient(c)
        out = f'<rect x="{x}" y="{y}" width="{s}" height="{s}" rx="3" fill="{g}" stroke="{INK}" stroke-width="1.4"/>'
        t, gd, sc, _ = glyph_at(digit, x + s/2, y + s/2 + 0.3, s * 0.62)
        out += f'<g transform="{t}">' + sticker(D, gd, "#FFFFFF", sw=1.3 / sc, shadow=0) + '</g>'
        return out
    b.append(blk(1.5, 16.5, 14, MINT, "2"))
    b.append(blk(16.5, 16.5, 14, CORAL, "3"))
    b.append(blk(9, 1.5, 14, YELLOW, "1"))
open(os.path.join(PICTURES, f"icon{'' if variant == 'a' else '-b'}.svg"), "w").write(svg(32, 32, "\n".join(b), D, "Kelvaro"))
