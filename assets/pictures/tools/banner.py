import os, sys; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *
D = Defs()
W, H = 908, 133
b = []
strip = D.add("strip", '<linearGradient id="strip" x1="0" y1="0" x2="0" y2="1">'
              '<stop offset="0" stop-color="#F4F4FF"/><stop offset="0.6" stop-color="#D8D8FF"/>'
              f'<stop offset="1" stop-color="{PANEL}"/></linearGradient>')
b.append(f'<rect x="4" y="7" width="900" height="122" rx="38" fill="{INK}" opacity="0.3"/>')
b.append(f'<rect x="4" y="3" width="900" height="122" rx="38" fill="{strip}" stroke="{INK}" stroke-width="3.5"/>')
b.append(f'<rect x="14" y="12" width="880" height="104" rx="30" fill="none" stroke="#FFFFFF" stroke-width="2.5" opacity="0.9"/>')
# soft dots on the strip
for x, y, r in [(40, 100, 14), (300, 28, 10), (610, 104, 12), (870, 34, 12), (455, 18, 7)]:
    b.append(f'<circle cx="{x}" cy="{y}" r="{r}" fill="#FFFFFF" opacity="0.5"/>')

def bead(x, y, r, colour, digit):
    g = D.add("bd" + colour[1:].lower(), f'<radialGradient id="bd{colour[1:].lower()}" cx="0.38" cy="0.32" r="0.72">'
              f'<stop offset="0" stop-color="{mix(colour, WHITE, 0.5)}"/><stop offset="0.55" stop-color="{colour}"/>'
              f'<stop offset="1" stop-color="{mix(colour, "#000000", 0.14)}"/></radialGradient>')
    out = [f'<circle cx="{x}" cy="{y + 3}" r="{r}" fill="{INK}" opacity="0.25"/>',
           f'<circle cx="{x}" cy="{y}" r="{r}" fill="{g}" stroke="{INK}" stroke-width="3"/>']
    t, gd, s, _ = glyph_at(digit, x, y + 1, r * 1.1)
    out.append(f'<g transform="{t}">' + sticker(D, gd, "#FFFFFF", sw=3.4 / s, shadow=1.8 / s) + '</g>')
    return "".join(out)
b.append("<!-- 1 2 3 -->")
b.append(bead(84, 66, 29, CORAL, "1"))
b.append(bead(153, 58, 29, YELLOW, "2"))
b.append(bead(222, 68, 29, MINT, "3"))
b.append("<!-- Arabic-Indic one two three, reading right to left -->")
b.append(bead(824, 66, 29, CORAL, "١"))
b.append(bead(755, 58, 29, YELLOW, "٢"))
b.append(bead(686, 68, 29, MINT, "٣"))
b.append("<!-- stars -->")
for x, y, r, c, rot in [(262, 28, 10, YELLOW, -80), (648, 30, 10, YELLOW, -100), (268, 106, 7, PINK, -90), (640, 106, 7, MINT, -90),
                        (40, 36, 8, YELLOW, -95), (868, 98, 8, YELLOW, -85)]:
    b.append(star(x, y, r, fill=c, sw=r * 0.2, rot=rot))
for x, y, r in [(118, 108, 6), (790, 108, 6), (188, 22, 5), (720, 22, 5)]:
    b.append(sparkle(x, y, r, fill="#FFFFFF"))
b.append("<!-- Kelvaro -->")
b.append(wordmark(D, 454, 64, 346, sw=10, shadow=6, tilt=3, halo="#FFFFFF", halo_w=4))
open(os.path.join(PICTURES, "banner.svg"), "w").write(svg(W, H, "\n".join(b), D, "Kelvaro"))
