import os, sys; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *
import math
D = Defs()
W, H = 600, 475
b = []
sky = D.add("sky", '<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#6E6EF2"/><stop offset="0.55" stop-color="#8C8CFF"/>'
            '<stop offset="1" stop-color="#C4C4FF"/></linearGradient>')
b.append(f'<rect x="0" y="0" width="{W}" height="{H}" fill="{sky}"/>')

# soft sunburst behind the name
# Each ray is a path of its own, cut to the picture's edges: Qt's antialiased
# fill slows down many times over for one path made of many long wedges.
def clip_to_picture(points):
    def cut(points, inside, cross):
        out = []
        for i, p in enumerate(points):
            q = points[i - 1]
            if inside(p):
                if not inside(q):
                    out.append(cross(q, p))
                out.append(p)
            elif inside(q):
                out.append(cross(q, p))
        return out
    def at_x(x):
        return lambda p, q: (x, p[1] + (q[1] - p[1]) * (x - p[0]) / (q[0] - p[0]))
    def at_y(y):
        return lambda p, q: (p[0] + (q[0] - p[0]) * (y - p[1]) / (q[1] - p[1]), y)
    points = cut(points, lambda p: p[0] >= 0, at_x(0))
    points = cut(points, lambda p: p[0] <= W, at_x(W))
    points = cut(points, lambda p: p[1] >= 0, at_y(0))
    return cut(points, lambda p: p[1] <= H, at_y(H))

# The rays start a little off the centre, where the glow hides the gap: wedges
# that all meet in one point are the slowest of all to fill.
cx, cy, R, r0 = 300, 155, 560, 4
rays = []
for i in range(18):
    a0 = math.radians(i * 20); a1 = math.radians(i * 20 + 10)
    wedge = clip_to_picture([(cx + r0*math.cos(a0), cy + r0*math.sin(a0)),
                             (cx + R*math.cos(a0), cy + R*math.sin(a0)),
                             (cx + R*math.cos(a1), cy + R*math.sin(a1)),
                             (cx + r0*math.cos(a1), cy + r0*math.sin(a1))])
    rays.append("M" + " L".join(f"{fmt(x)} {fmt(y)}" for x, y in wedge) + "Z")
# The rays are the sky lightened by a tenth of white, drawn opaque: Qt fills
# an opaque gradient faster than it blends a translucent colour.
sky_stops = [(0, "#6E6EF2"), (0.55, "#8C8CFF"), (1, "#C4C4FF")]
lit = D.add("lit", f'<linearGradient id="lit" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="{H}">'
            + "".join(f'<stop offset="{o}" stop-color="{mix(c, WHITE, 0.09)}"/>' for o, c in sky_stops)
            + '</linearGradient>')
b.append(f'<!-- sunburst --><g fill="{lit}">'
         + "".join(f'<path d="{ray}"/>' for ray in rays) + '</g>')
glow = D.add("glow", '<radialGradient id="glow" cx="0.5" cy="0.5" r="0.5">'
             '<stop offset="0" stop-color="#FFFFFF" stop-opacity="0.55"/>'
             '<stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></radialGradient>')
b.append(f'<ellipse cx="{cx}" cy="{cy}" rx="300" ry="130" fill="{glow}"/>')

# clouds
b.append("<!-- clouds -->")
b.append(cloud(105, 92, 140, opacity="0.95"))
b.append(cloud(395, 58, 84, opacity="0.85"))
b.append(cloud(300, 318, 110, opacity="0.55"))

# smiling sun, top right
sx, sy, sr = 526, 70, 32
sun = D.add("sun", f'<radialGradient id="sun" cx="0.4" cy="0.35" r="0.7">'
            f'<stop offset="0" stop-color="#FFF3A8"/><stop offset="0.6" stop-color="{YELLOW}"/>'
            f'<stop offset="1" stop-color="#FFB627"/></radialGradient>')
rl = []
for i in range(12):
    a = math.radians(i * 30 + 15)
    rl.append(f"M{fmt(sx + (sr+9)*math.cos(a))} {fmt(sy + (sr+9)*math.sin(a))} L{fmt(sx + (sr+20)*math.cos(a))} {fmt(sy + (sr+20)*math.sin(a))}")
b.append("<!-- sun -->")
b.append(f'<path d="{" ".join(rl)}" stroke="{INK}" stroke-width="10" stroke-linecap="round" fill="none"/>')
b.append(f'<path d="{" ".join(rl)}" stroke="{YELLOW}" stroke-width="5" stroke-linecap="round" fill="none"/>')
b.append(f'<circle cx="{sx}" cy="{sy}" r="{sr}" fill="{sun}" stroke="{INK}" stroke-width="3"/>')
b.append(f'<ellipse cx="{sx-11}" cy="{sy-5}" rx="3.6" ry="4.8" fill="{INK}"/><ellipse cx="{sx+11}" cy="{sy-5}" rx="3.6" ry="4.8" fill="{INK}"/>')
b.append(f'<circle cx="{sx-10}" cy="{sy-6.5}" r="1.3" fill="#FFFFFF"/><circle cx="{sx+12}" cy="{sy-6.5}" r="1.3" fill="#FFFFFF"/>')
b.append(f'<circle cx="{sx-19}" cy="{sy+7}" r="5" fill="{CORAL}" opacity="0.45"/><circle cx="{sx+19}" cy="{sy+7}" r="5" fill="{CORAL}" opacity="0.45"/>')
b.append(f'<path d="M{sx-11} {sy+7} Q{sx} {sy+19} {sx+11} {sy+7}" stroke="{INK}" stroke-width="3" stroke-linecap="round" fill="none"/>')

# hills
b.append("<!-- hills -->")
b.append(f'<path d="M0 392 C110 352 230 366 320 390 C410 412 520 356 600 372 L600 475 L0 475Z" fill="#86E6C2"/>')
b.append(f'<path d="M0 430 C140 398 290 440 410 426 C500 416 560 404 600 412 L600 475 L0 475Z" fill="{MINT}"/>')
b.append(f'<path d="M0 430 C140 398 290 440 410 426 C500 416 560 404 600 412" fill="none" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="3"/>')
flowers = [(40, 448, PINK), (92, 458, YELLOW), (250, 452, "#FFFFFF"), (300, 462, CORAL), (352, 450, YELLOW), (205, 466, PINK), (575, 446, "#FFFFFF"), (150, 446, "#FFFFFF")]
for fx, fy, fc in flowers:
    pet = "".join(f'<circle cx="{fmt(fx + 4.2*math.cos(math.radians(a)))}" cy="{fmt(fy + 4.2*math.sin(math.radians(a)))}" r="3.3" fill="{fc}"/>' for a in range(0, 360, 72))
    b.append(f'<g>{pet}<circle cx="{fx}" cy="{fy}" r="2.6" fill="{ORANGE if fc != ORANGE else YELLOW}"/></g>')

# balloons with 1 2 3 on the left
def balloon(x, y, rx, ry, colour, digit, tie_x, tie_y, tilt=0):
    g = D.add("bl" + colour[1:].lower(), f'<radialGradient id="bl{colour[1:].lower()}" cx="0.35" cy="0.3" r="0.75">'
              f'<stop offset="0" stop-color="{mix(colour, WHITE, 0.55)}"/><stop offset="0.5" stop-color="{colour}"/>'
              f'<stop offset="1" stop-color="{mix(colour, "#000000", 0.15)}"/></radialGradient>')
    bottom = y + ry
    d = (f"M{x} {bottom} C{fmt(x - rx*0.55)} {fmt(bottom - ry*0.15)} {fmt(x - rx*1.08)} {fmt(y + ry*0.35)} {fmt(x - rx)} {fmt(y - ry*0.15)} "
         f"C{fmt(x - rx*0.95)} {fmt(y - ry*1.05)} {fmt(x + rx*0.95)} {fmt(y - ry*1.05)} {fmt(x + rx)} {fmt(y - ry*0.15)} "
         f"C{fmt(x + rx*1.08)} {fmt(y + ry*0.35)} {fmt(x + rx*0.55)} {fmt(bottom - ry*0.15)} {x} {bottom}Z")
    a = math.radians(tilt)
    kx, ky = x - 8 * math.sin(a), bottom + 8 * math.cos(a)  # knot after tilting about the balloon bottom
    out = [f'<path d="M{fmt(kx)} {fmt(ky)} C{fmt(kx - 12 * math.sin(a) - 6)} {fmt(ky + 40)} {fmt(tie_x + (kx - tie_x) * 0.2 + 8)} {fmt(tie_y - 45)} {tie_x} {tie_y}" fill="none" stroke="{INK}" stroke-width="1.8" stroke-linecap="round"/>']
    out.append(f'<g transform="rotate({tilt} {x} {bottom})">')
    out.append(f'<path d="M{x} {bottom - 2} L{x - 6} {bottom + 8} L{x + 6} {bottom + 8}Z" fill="{colour}" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>')
    out.append(f'<path d="{d}" fill="{g}" stroke="{INK}" stroke-width="3"/>')
    out.append(f'<ellipse cx="{fmt(x - rx*0.45)}" cy="{fmt(y - ry*0.45)}" rx="{fmt(rx*0.16)}" ry="{fmt(ry*0.24)}" fill="#FFFFFF" opacity="0.7" transform="rotate(25 {fmt(x - rx*0.45)} {fmt(y - ry*0.45)})"/>')
    t, gd, s, _ = glyph_at(digit, x, y + 2, ry * 0.95)
    out.append(f'<g transform="{t}">' + sticker(D, gd, "#FFFFFF", sw=3.2 / s * 2.2, shadow=2.4 / s) + '</g>')
    out.append('</g>')
    return "\n".join(out)
b.append("<!-- balloons 1 2 3 -->")
b.append(balloon(78, 300, 32, 39, CORAL, "1", 132, 420, tilt=-10))
b.append(balloon(190, 298, 32, 39, MINT, "3", 132, 420, tilt=10))
b.append(balloon(134, 276, 34, 41, ORANGE, "2", 132, 420, tilt=0))
b.append(f'<circle cx="132" cy="420" r="4" fill="{INK}"/>')

# staircase of counting blocks with Arabic-Indic digits, read right to left: one, two, three
def block(x, y, s, colour):
    g = D.bubble_gradient(colour)
    return (f'<rect x="{x}" y="{y}" width="{s}" height="{s}" rx="9" fill="{g}" stroke="{INK}" stroke-width="3"/>'
            f'<rect x="{x + 7}" y="{y + 6}" width="{s - 22}" height="7" rx="3.5" fill="#FFFFFF" opacity="0.45"/>')
bs = 48; gap = 3; base = 432
X0 = 514
cols = [(X0, 1, CORAL, "١"), (X0 - (bs + gap), 2, YELLOW, "٢"), (X0 - 2 * (bs + gap), 3, MINT, "٣")]
b.append("<!-- counting blocks: one, two, three (right to left) -->")
b.append(f'<ellipse cx="{X0 - (bs + gap) + bs/2}" cy="{base + 2}" rx="92" ry="7" fill="{INK}" opacity="0.18"/>')
for x, n, c, digit in cols:
    for k in range(n):
        y = base - (k + 1) * (bs + gap) + gap
        b.append(block(x, y, bs, c))
    # the digit badge on top of each column
    ty = base - n * (bs + gap) + gap + bs / 2
    t, gd, s, _ = glyph_at(digit, x + bs / 2, ty + 1, bs * 0.62)
    b.append(f'<g transform="{t}">' + sticker(D, gd, "#FFFFFF", sw=3.4 / s, shadow=2.2 / s) + '</g>')

# stars and twinkles
b.append("<!-- stars -->")
for x, y, r, c, rot in [(40, 200, 12, YELLOW, -80), (250, 258, 10, PINK, -95), (262, 60, 11, YELLOW, -100), (560, 165, 13, YELLOW, -85),
                        (362, 268, 9, "#FFFFFF", -90), (440, 240, 8, MINT, -75), (150, 175, 7, "#FFFFFF", -90), (318, 372, 10, YELLOW, -80)]:
    b.append(star(x, y, r, fill=c, sw=r * 0.2, rot=rot))
for x, y, r in [(190, 40, 7), (456, 106, 6), (30, 262, 6), (575, 250, 7), (265, 330, 6), (345, 220, 5), (236, 135, 5)]:
    b.append(sparkle(x, y, r, opacity="0.9"))

# the name
b.append("<!-- Kelvaro -->")
b.append(wordmark(D, 300, 158, 452, sw=11, shadow=7, halo="#FFFFFF", halo_w=5))

open(os.path.join(PICTURES, "splash.svg"), "w").write(svg(W, H, "\n".join(b), D, "Kelvaro"))
