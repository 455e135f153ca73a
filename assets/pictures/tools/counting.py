# apple.svg, star.svg and fish.svg: the built-in pictures of the counting
# screen. Up to fifty copies stand in a grid of 47 x 39 cells on the lavender
# panel, stretched from their square view box, so each is drawn about 0.87
# times as wide as its natural shape: stretched into a cell it comes out close
# to its natural proportions. Each is a few paths and at most two gradients,
# since fifty of them are painted at once, and keeps a margin so that
# neighbours never touch.
import os, sys; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *
NARROW = 0.87
def narrowed(body):
    return f'<g transform="translate(16 0) scale({NARROW} 1) translate(-16 0)">\n' + "\n".join(body) + "\n</g>"
def radial(D, gid, light, colour, dark, cx="0.36", cy="0.3", r="0.75"):
    return D.add(gid, f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}">'
                 f'<stop offset="0" stop-color="{light}"/><stop offset="0.55" stop-color="{colour}"/>'
                 f'<stop offset="1" stop-color="{dark}"/></radialGradient>')
def fit(d, s, dx=0, dy=0):
    """d with every point scaled by s about the centre of the view box, then moved by (dx, dy)"""
    import re
    nums = re.findall(r"[A-Za-z]|-?[0-9.]+", d)
    out, xy = [], []
    for t in nums:
        if t.isalpha():
            out.append(t); continue
        xy.append(float(t))
        if len(xy) == 2:
            out.append(f"{fmt(16 + (xy[0] - 16) * s + dx)} {fmt(16 + (xy[1] - 16) * s + dy)}"); xy = []
    text = ""
    for t in out:
        text += t if t.isalpha() else (" " if text and not text[-1].isalpha() else "") + t
    return text
def shadow(d):
    return f'<path transform="translate(0 1)" d="{d}" fill="{INK}" stroke="{INK}" stroke-width="1.6" stroke-linejoin="round" opacity="0.3"/>'
def write(name, D, body, title):
    open(os.path.join(PICTURES, name + ".svg"), "w").write(svg(32, 32, narrowed(body), D, title))

# a red apple with a stem and a mint leaf
D = Defs()
apple = ("M16 10 C13 7.4 3.6 7 3.4 16.4 C3.2 24 8.4 30 12.4 29.8 C14.2 29.7 14.8 29 16 29 "
         "C17.2 29 17.8 29.7 19.6 29.8 C23.6 30 28.8 24 28.6 16.4 C28.4 7 19 7.4 16 10Z")
leaf = "M17.6 6.8 Q19.6 1.8 26.4 2.8 Q24 8.4 17.6 6.8Z"
stem = "M16 10.4 Q15.6 5.6 17.8 2.6"
shine = "M6.8 15.6 Q7.2 11.4 11.2 10.8"
apple, leaf, stem, shine = (fit(d, 0.97, 0, -0.4) for d in (apple, leaf, stem, shine))
write("apple", D, [
    shadow(apple),
    f'<path d="{stem}" fill="none" stroke="{INK}" stroke-width="2" stroke-linecap="round"/>',
    f'<path d="{leaf}" fill="{MINT}" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>',
    f'<path d="{apple}" fill="{radial(D, "apple", "#FF9A8C", "#F2453D", "#C8302C")}" stroke="{INK}" stroke-width="1.6" stroke-linejoin="round"/>',
    f'<path d="{shine}" fill="none" stroke="#FFFFFF" stroke-width="1.8" stroke-linecap="round" opacity="0.75"/>',
], "apple")

# a plump yellow star with rounded points
D = Defs()
sd = star_d(16, 16.74, 13, inner=0.52)
g = D.bubble_gradient(YELLOW)
# the outline and the fill are strokes with round joins, which round the points
write("star", D, [
    f'<path transform="translate(0 1)" d="{sd}" fill="{INK}" stroke="{INK}" stroke-width="4.8" stroke-linejoin="round" opacity="0.3"/>',
    f'<path d="{sd}" fill="{INK}" stroke="{INK}" stroke-width="4.8" stroke-linejoin="round"/>',
    f'<path d="{sd}" fill="{g}" stroke="{g}" stroke-width="1.8" stroke-linejoin="round"/>',
    f'<path d="M14.6 7.6 L13.6 10.4" fill="none" stroke="#FFFFFF" stroke-width="1.5" stroke-linecap="round" opacity="0.85"/>',
], "star")

# an orange goldfish swimming to the left, the reading direction of Arabic
D = Defs()
body = "M3 16.6 C5.6 9.4 11.6 6.6 16 6.8 C20.6 7 23.6 11.4 24.6 16.6 C23.6 21.8 20.6 26.2 16 26.4 C11.6 26.6 5.6 23.8 3 16.6Z"
tail = "M21 13.6 C24 11.6 27 8.4 30.4 7.6 C29.8 11.4 29.2 14 27.8 16.6 C29.2 19.2 29.8 21.8 30.4 25.6 C27 24.8 24 21.6 21 19.6Z"
fin = "M11.6 8.2 C13.6 4.4 18.4 3.8 20.4 5.6 C19 6.6 18.6 7.4 18.6 8.4Z"
mouth = "M5.4 19.4 Q7 20.6 8.8 20"
shine = "M12.4 10.2 Q15.4 8.8 18.6 9.8"
body, tail, fin, mouth, shine = (fit(d, 1.12, 0.2) for d in (body, tail, fin, mouth, shine))
ex, ey = (float(v) for v in fit("M9.4 14.4", 1.12, 0.2)[1:].split())
fg = radial(D, "fish", "#FFE0B0", ORANGE, "#F07A1E", cx="0.4", cy="0.32", r="0.8")
write("fish", D, [
    shadow(body),
    f'<path d="{tail} {fin}" fill="{ORANGE}" stroke="{INK}" stroke-width="1.6" stroke-linejoin="round"/>',
    f'<path d="{body}" fill="{fg}" stroke="{INK}" stroke-width="1.6" stroke-linejoin="round"/>',
    f'<path d="{shine}" fill="none" stroke="#FFFFFF" stroke-width="1.6" stroke-linecap="round" opacity="0.7"/>',
    f'<circle cx="{fmt(ex)}" cy="{fmt(ey)}" r="2.8" fill="#FFFFFF" stroke="{INK}" stroke-width="1"/>',
    f'<circle cx="{fmt(ex - 0.6)}" cy="{fmt(ey + 0.2)}" r="1.5" fill="{INK}"/>',
    f'<path d="{mouth}" fill="none" stroke="{INK}" stroke-width="1.2" stroke-linecap="round"/>',
], "fish")
