import os, sys, random; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *
D = Defs()
W, H = 600, 475
b = []
sky = D.add("sky", '<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#8080FF"/><stop offset="0.12" stop-color="#8080FF"/>'
            '<stop offset="1" stop-color="#B8B8FF"/></linearGradient>')
b.append(f'<rect x="0" y="0" width="{W}" height="{H}" fill="{sky}"/>')
glow = D.add("glow", '<radialGradient id="glow" cx="0.5" cy="0.5" r="0.5">'
             '<stop offset="0" stop-color="#FFFFFF" stop-opacity="0.30"/>'
             '<stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></radialGradient>')
b.append(f'<ellipse cx="300" cy="225" rx="290" ry="150" fill="{glow}"/>')
# soft big dots
b.append("<!-- soft dots -->")
for x, y, r, o in [(70, 120, 46, 0.07), (520, 150, 60, 0.06), (430, 300, 34, 0.07), (160, 300, 28, 0.07), (300, 95, 22, 0.06)]:
    b.append(f'<circle cx="{x}" cy="{y}" r="{r}" fill="#FFFFFF" opacity="{o}"/>')
b.append("<!-- clouds -->")
b.append(cloud(110, 140, 120, opacity="0.45"))
b.append(cloud(505, 100, 96, opacity="0.40"))
b.append(cloud(390, 345, 80, opacity="0.30"))

# floating numbers, faint
b.append("<!-- floating numbers -->")
nums = [("1", 60, 215, 40, -12, WHITE, 0.30), ("٢", 175, 95, 34, 10, WHITE, 0.28), ("3", 250, 330, 30, 8, YELLOW, 0.45),
        ("٤", 415, 80, 30, -8, WHITE, 0.28), ("5", 545, 235, 42, 12, WHITE, 0.30), ("٦", 470, 330, 34, -10, WHITE, 0.26),
        ("7", 110, 335, 30, 10, MINT, 0.45), ("٨", 30, 310, 26, 0, WHITE, 0.25), ("9", 340, 70, 26, -10, WHITE, 0.25),
        ("١", 568, 318, 34, 0, YELLOW, 0.45), ("2", 452, 138, 22, -6, WHITE, 0.24), ("٣", 215, 300, 24, 6, CORAL, 0.45)]
for ch, x, y, h, rot, c, o in nums:
    font = DEJAVU_B
    t, d, s, _ = glyph_at(ch, 0, 0, h, font)
    b.append(f'<g transform="translate({x} {y}) rotate({rot})" opacity="{o}"><g transform="{t}"><path d="{d}" fill="{c}"/></g></g>')
b.append("<!-- little stars -->")
for x, y, r, c, o in [(250, 150, 7, YELLOW, 0.75), (380, 160, 6, WHITE, 0.7), (520, 290, 7, YELLOW, 0.65), (90, 260, 6, WHITE, 0.6), (300, 300, 5, WHITE, 0.6), (40, 90, 5, WHITE, 0.5), (565, 60, 5, WHITE, 0.5)]:
    b.append(star(x, y, r, fill=c, outline=None, sw=r * 0.25, opacity=str(o)))
for x, y, r in [(200, 250, 5), (440, 290, 5), (330, 130, 4), (480, 60, 4), (120, 60, 4)]:
    b.append(sparkle(x, y, r, opacity="0.6"))

# hills
b.append("<!-- hills -->")
b.append('<path d="M0 372 C90 340 180 344 270 366 C360 388 460 338 600 352 L600 475 L0 475Z" fill="#A4A4FA"/>')
b.append(f'<path d="M0 410 C120 384 240 408 330 414 C430 420 520 386 600 396 L600 475 L0 475Z" fill="{PANEL}"/>')
b.append('<path d="M0 446 C140 428 300 452 430 442 C510 436 560 430 600 434 L600 475 L0 475Z" fill="#A9E9D2"/>')
b.append('<path d="M0 446 C140 428 300 452 430 442 C510 436 560 430 600 434" fill="none" stroke="#FFFFFF" stroke-opacity="0.4" stroke-width="2.5"/>')
for x, y, c in [(60, 458, WHITE), (180, 462, YELLOW), (300, 458, WHITE), (420, 462, PINK), (530, 452, WHITE)]:
    b.append(f'<circle cx="{x}" cy="{y}" r="3.2" fill="{c}" opacity="0.8"/>')

# the name, calm in the middle
b.append("<!-- Kelvaro -->")
b.append(wordmark(D, 300, 226, 360, sw=10, shadow=6, tilt=3, halo="#FFFFFF", halo_w=4))
open(os.path.join(PICTURES, "menu-background.svg"), "w").write(svg(W, H, "\n".join(b), D, "Kelvaro"))
