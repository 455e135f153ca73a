# Shared helpers for the scripts that write the pictures: palette, glyph outlines, SVG assembly.
import subprocess, os, math, tempfile
os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
TOOLS = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.dirname(TOOLS)
_BIN = os.path.join(tempfile.gettempdir(), "kelvaro-picture-tools")

def tool(name):
    """Builds one of the small Qt helpers beside this file on first use."""
    exe = os.path.join(_BIN, name)
    if not os.path.exists(exe):
        os.makedirs(_BIN, exist_ok=True)
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Gui", "Qt6Svg"],
                               capture_output=True, text=True, check=True).stdout.split()
        subprocess.run(["g++", "-std=c++20", "-fPIC", os.path.join(TOOLS, name + ".cpp"), "-o", exe]
                       + flags, check=True)
    return exe
DEJAVU_B = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
AMIRI_B = "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Bold.ttf"

INK = "#2E2E78"      # soft deep indigo used for outlines
INK_SOFT = "#4B4BB4"  # shadows
YELLOW = "#FFD23F"
ORANGE = "#FF9F43"
CORAL = "#FF6F61"
MINT = "#4FD8A6"
PINK = "#FF8CC6"
WHITE = "#FFFFFF"
BG = "#8080FF"
PANEL = "#C0C0FF"

_cache = {}
def glyphs(text, font=DEJAVU_B, size=100, spacing=0):
    """list of (char, bbox(x,y,w,h), d) with glyph coordinates on a baseline at y=0"""
    key = (text, font, size, spacing)
    if key not in _cache:
        out = subprocess.run([tool("glyphs"), font, str(size), text, str(spacing)],
                             capture_output=True, text=True, check=True).stdout
        res = []
        for line in out.splitlines():
            head, d = line.split("\t")
            parts = head.split(" ")
            res.append((parts[0], tuple(float(v) for v in parts[1:5]), d))
        _cache[key] = res
    return _cache[key]

def fmt(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s

def mix(c1, c2, t):
    a = [int(c1[i:i+2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i+2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * t):02X}" for x, y in zip(a, b))

class Defs:
    def __init__(self):
        self.items = []
        self.ids = set()
    def bubble_gradient(self, colour):
        gid = "g" + colour[1:].lower()
        if gid not in self.ids:
            self.ids.add(gid)
            self.items.append(
                f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
                f'<stop offset="0" stop-color="{mix(colour, WHITE, 0.45)}"/>'
                f'<stop offset="0.55" stop-color="{colour}"/>'
                f'<stop offset="1" stop-color="{mix(colour, "#000000", 0.12)}"/>'
                f'</linearGradient>')
        return f"url(#{gid})"
    def add(self, gid, text):
        if gid not in self.ids:
            self.ids.add(gid)
            self.items.append(text)
        return f"url(#{gid})"
    def render(self):
        return "<defs>\n  " + "\n  ".join(self.items) + "\n</defs>" if self.items else ""

def sticker(defs, d, fill, outline=INK, sw=9, shadow=5, shadow_colour=None, halo=None, halo_w=0, opacity=None):
    """one glyph or shape as a sticker: shadow, outline, bubbly fill"""
    parts = []
    lj = 'stroke-linejoin="round" stroke-linecap="round"'
    if halo:
        parts.append(f'<path d="{d}" fill="{halo}" stroke="{halo}" stroke-width="{fmt(sw + 2*halo_w)}" {lj}/>')
    if shadow:
        sc = shadow_colour or outline
        parts.append(f'<path transform="translate(0 {fmt(shadow)})" d="{d}" fill="{sc}" stroke="{sc}" stroke-width="{fmt(sw)}" {lj}/>')
    if sw:
        parts.append(f'<path d="{d}" fill="{outline}" stroke="{outline}" stroke-width="{fmt(sw)}" {lj}/>')
    f = defs.bubble_gradient(fill) if fill.startswith("#") else fill
    parts.append(f'<path d="{d}" fill="{f}"/>')
    op = f' opacity="{opacity}"' if opacity is not None else ""
    return f"<g{op}>" + "".join(parts) + "</g>"

def glyph_at(ch, cx, cy, height, font=DEJAVU_B):
    """transform and d placing glyph ch with its box centred on (cx, cy) and given height"""
    (c, (x, y, w, h), d), = glyphs(ch, font)
    s = height / h
    tx = cx - (x + w / 2) * s
    ty = cy - (y + h / 2) * s
    return f"translate({fmt(tx)} {fmt(ty)}) scale({fmt(s)})", d, s, w * s

def wordmark(defs, cx, cy, width, colours=None, sw=10, shadow=6, tilt=4, halo=None, halo_w=0, shadow_colour=None, outline=INK):
    """the name Kelvaro as bubbly outlined letters, centred on (cx, cy)"""
    gl = glyphs("Kelvaro", spacing=3)
    x0 = min(b[0] for _, b, _ in gl); x1 = max(b[0] + b[2] for _, b, _ in gl)
    y0 = min(b[1] for _, b, _ in gl); y1 = max(b[1] + b[3] for _, b, _ in gl)
    s = width / (x1 - x0)
    colours = colours or [CORAL, YELLOW, MINT, ORANGE, PINK, YELLOW, MINT]
    out = [f'<g transform="translate({fmt(cx - (x0 + x1) / 2 * s)} {fmt(cy - (y0 + y1) / 2 * s)}) scale({fmt(s)})">']
    # layers: every letter's shadow first, then outlines, then fills, so that neighbours never overlap wrongly
    layers = {"halo": [], "shadow": [], "outline": [], "fill": []}
    for i, (ch, (x, y, w, h), d) in enumerate(gl):
        ang = tilt * (1 if i % 2 else -1)
        lift = -3 if i % 2 else 2
        t = f'rotate({ang} {fmt(x + w / 2)} {fmt(y + h / 2)}) translate(0 {lift})'
        lj = 'stroke-linejoin="round"'
        if halo:
            layers["halo"].append(f'<path transform="{t}" d="{d}" fill="{halo}" stroke="{halo}" stroke-width="{fmt(sw + 2 * halo_w)}" {lj}/>')
        if shadow:
            sc = shadow_colour or outline
            layers["shadow"].append(f'<path transform="translate(0 {fmt(shadow)}) {t}" d="{d}" fill="{sc}" stroke="{sc}" stroke-width="{fmt(sw)}" {lj}/>')
        layers["outline"].append(f'<path transform="{t}" d="{d}" fill="{outline}" stroke="{outline}" stroke-width="{fmt(sw)}" {lj}/>')
        layers["fill"].append(f'<path transform="{t}" d="{d}" fill="{defs.bubble_gradient(colours[i % len(colours)])}"/>')
    for k in ("halo", "shadow", "outline", "fill"):
        if layers[k]:
            out.append(f"<!-- {k} -->")
            out.extend(layers[k])
    out.append("</g>")
    return "\n".join(out)

def star_d(cx, cy, r, inner=0.48, points=5, rot=-90):
    pts = []
    for i in range(points * 2):
        rr = r if i % 2 == 0 else r * inner
        a = math.radians(rot + i * 180 / points)
        pts.append(f"{fmt(cx + rr * math.cos(a))} {fmt(cy + rr * math.sin(a))}")
    return "M" + " L".join(pts) + "Z"

def star(cx, cy, r, fill=YELLOW, outline=INK, sw=None, rot=-90, opacity=None):
    sw = sw if sw is not None else max(1.2, r * 0.22)
    d = star_d(cx, cy, r, rot=rot)
    op = f' opacity="{opacity}"' if opacity is not None else ""
    parts = []
    if outline:
        parts.append(f'<path d="{d}" fill="{outline}" stroke="{outline}" stroke-width="{fmt(sw * 2)}" stroke-linejoin="round"/>')
    # same colour stroke rounds the points
    parts.append(f'<path d="{d}" fill="{fill}" stroke="{fill}" stroke-width="{fmt(sw * 0.9)}" stroke-linejoin="round"/>')
    return f"<g{op}>" + "".join(parts) + "</g>"

def sparkle(cx, cy, r, fill=WHITE, opacity=None):
    """four-pointed twinkle"""
    k = r * 0.22
    d = (f"M{fmt(cx)} {fmt(cy - r)} Q{fmt(cx + k)} {fmt(cy - k)} {fmt(cx + r)} {fmt(cy)} "
         f"Q{fmt(cx + k)} {fmt(cy + k)} {fmt(cx)} {fmt(cy + r)} Q{fmt(cx - k)} {fmt(cy + k)} {fmt(cx - r)} {fmt(cy)} "
         f"Q{fmt(cx - k)} {fmt(cy - k)} {fmt(cx)} {fmt(cy - r)}Z")
    op = f' opacity="{opacity}"' if opacity is not None else ""
    return f'<path d="{d}" fill="{fill}"{op}/>'

def cloud(cx, cy, w, fill=WHITE, opacity=None, outline=None):
    """puffy cloud about w wide, sitting on y = cy"""
    u = w / 10
    d = (f"M{fmt(cx - 4.2*u)} {fmt(cy)} "
         f"C{fmt(cx - 5.6*u)} {fmt(cy)} {fmt(cx - 5.6*u)} {fmt(cy - 2.2*u)} {fmt(cx - 4*u)} {fmt(cy - 2.3*u)} "
         f"C{fmt(cx - 4*u)} {fmt(cy - 4.2*u)} {fmt(cx - 1.6*u)} {fmt(cy - 4.6*u)} {fmt(cx - 0.9*u)} {fmt(cy - 3.2*u)} "
         f"C{fmt(cx - 0.2*u)} {fmt(cy - 5.6*u)} {fmt(cx + 3.4*u)} {fmt(cy - 5.2*u)} {fmt(cx + 3.2*u)} {fmt(cy - 2.4*u)} "
         f"C{fmt(cx + 5.4*u)} {fmt(cy - 2.8*u)} {fmt(cx + 5.8*u)} {fmt(cy)} {fmt(cx + 4.2*u)} {fmt(cy)} Z")
    op = f' opacity="{opacity}"' if opacity is not None else ""
    st = f' stroke="{outline}" stroke-width="{fmt(u*0.35)}" stroke-linejoin="round"' if outline else ""
    return f'<path d="{d}" fill="{fill}"{st}{op}/>'

def svg(w, h, body, defs, title):
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
            f'width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'<title>{title}</title>\n{defs.render()}\n{body}\n</svg>\n')

def disc_face(defs, gid, light, colour, dark, cx=16, cy=15.6, r=14.2, sw=1.6):
    """the round button face of back.svg in other colours: soft shadow, bubbly disc, white highlight"""
    g = defs.add(gid, f'<radialGradient id="{gid}" cx="0.4" cy="0.32" r="0.75">'
                 f'<stop offset="0" stop-color="{light}"/><stop offset="0.55" stop-color="{colour}"/>'
                 f'<stop offset="1" stop-color="{dark}"/></radialGradient>')
    k = r / 14.2
    return [f'<circle cx="{fmt(cx)}" cy="{fmt(cy + k)}" r="{fmt(r + 0.2 * k)}" fill="{INK}" opacity="0.35"/>',
            f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" fill="{g}" stroke="{INK}" stroke-width="{fmt(sw)}"/>',
            f'<path d="M{fmt(cx - 6.5 * k)} {fmt(cy - 8.4 * k)} Q{fmt(cx - 3 * k)} {fmt(cy - 11 * k)} {fmt(cx + 1 * k)} {fmt(cy - 10.8 * k)}" '
            f'fill="none" stroke="#FFFFFF" stroke-width="{fmt(sw)}" stroke-linecap="round" opacity="0.8"/>']

def rounded(d, fill, outline=INK, sw=1.6, r=1.0, opacity=None):
    """a filled shape with its corners rounded by r and an outline sw wide outside it"""
    lj = 'stroke-linejoin="round" stroke-linecap="round"'
    op = f' opacity="{opacity}"' if opacity is not None else ""
    out = []
    if outline and sw:
        out.append(f'<path d="{d}" fill="{outline}" stroke="{outline}" stroke-width="{fmt(2 * (r + sw))}" {lj}/>')
    out.append(f'<path d="{d}" fill="{fill}" stroke="{fill}" stroke-width="{fmt(2 * r)}" {lj}/>' if r
               else f'<path d="{d}" fill="{fill}"/>')
    return f"<g{op}>" + "".join(out) + "</g>"
