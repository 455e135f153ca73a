# contact-sheet.py [SCALE...]: lays the small pictures out as the program shows
# them, at their real sizes on their real backgrounds (the buttons at 32 x 32 on
# the window colour, the faces stretched to 153 x 129, the counting pictures in
# a 6 x 3 grid of 47 x 39 cells on the panel and singly above the option
# buttons), into /tmp/pictures-preview/sheet-<SCALE>x.png, for looking at.
import os, sys, subprocess, tempfile, shutil
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *
OUT = "/tmp/pictures-preview"
render = tool("render")
work = tempfile.mkdtemp(prefix="kelvaro-sheet-")
BUTTONS = ["back", "icon", "check", "traffic-light", "shuffle", "count-start", "count-stop"]
COUNTED = ["apple", "star", "fish"]

def png(name, w, h):
    out = os.path.join(work, f"{name}-{w}x{h}.png")
    if not os.path.exists(out):
        subprocess.run([render, os.path.join(PICTURES, name + ".svg"), f"{w}x{h}", out],
                       check=True, capture_output=True)
    return out

def sheet(k):
    pad = 12 * k
    ops = []   # (png, x, y)
    boxes = [] # (colour, x, y, w, h)
    y = pad
    # buttons on the window colour, and the small window icon at 16 x 16
    x = pad
    row_h = 32 * k + 2 * pad
    boxes.append((BG, 0, y - pad, 0, row_h))
    for n in BUTTONS:
        ops.append((png(n, 32 * k, 32 * k), x, y)); x += 32 * k + pad
    if os.path.exists(os.path.join(PICTURES, "icon-16.svg")):
        ops.append((png("icon-16", 16 * k, 16 * k), x, y + 8 * k)); x += 16 * k + pad
    y += 32 * k + 2 * pad
    # the faces, stretched as the addition-and-subtraction screen shows them
    x = pad
    for n in ("smile", "frown"):
        ops.append((png(n, 153 * k, 129 * k), x, y)); x += 153 * k + pad
    boxes.append((BG, 0, y - pad, 0, 129 * k + 2 * pad))
    y += 129 * k + 2 * pad
    # the counting pictures: a grid of each, then one at each option size
    top = y
    boxes.append((PANEL, 0, y - pad, 0, 3 * 48 * k * 3 + 2 * pad))
    for n in COUNTED:
        for row in range(3):
            for col in range(6):
                ops.append((png(n, 47 * k, 39 * k), pad + col * 64 * k, y + row * 48 * k))
        sx = pad + 6 * 64 * k + pad
        ops.append((png(n, 73 * k, 65 * k), sx, y))
        ops.append((png(n, 73 * k, 57 * k), sx + 73 * k + pad, y))
        y += 3 * 48 * k
    width = max(x, pad + 6 * 64 * k + 2 * pad + 2 * 73 * k + pad)
    height = y + pad
    cmd = ["convert", "-size", f"{width}x{height}", "xc:#FFFFFF"]
    for colour, bx, by, bw, bh in boxes:
        cmd += ["-fill", colour, "-draw", f"rectangle {bx},{by} {bx + (bw or width) - 1},{by + bh - 1}"]
    for p, px, py in ops:
        cmd += [p, "-geometry", f"+{px}+{py}", "-composite"]
    out = os.path.join(OUT, f"sheet-{k}x.png")
    subprocess.run(cmd + [out], check=True)
    print(out)

os.makedirs(OUT, exist_ok=True)
for k in [int(a) for a in sys.argv[1:]] or [1, 2]:
    sheet(k)

# the counting pictures must leave their cell's outermost pixels empty, so that neighbours never touch
for n in COUNTED:
    for w, h in ((47, 39), (73, 65), (73, 57)):
        edge = subprocess.run(["convert", png(n, w, h), "-alpha", "extract",
                               "(", "+clone", "-shave", "1x1", "-fill", "black", "-colorize", "100", ")",
                               "-gravity", "center", "-composite", "-format", "%[fx:maxima]", "info:"],
                              capture_output=True, text=True, check=True).stdout
        if float(edge) > 0:
            print(f"{n} at {w} x {h} reaches the edge of its cell (alpha {float(edge):.2f})")

shutil.rmtree(work)
