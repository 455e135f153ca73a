# check.svg: the start button of the addition-and-subtraction screen, a bold
# black check mark on a pale mint disc in the style of back.svg.
import os, sys; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *
MARK = "#1E1E3C"  # near black, a shade of the outline colour
D = Defs()
b = disc_face(D, "disc", "#F2FFF9", "#A8F0D4", MINT)
mark = "M8.4 16.2 L13.6 21.4 L23.8 10.4"
# a thin pale rim lifts the mark off the disc, then the mark itself
b.append(f'<path d="{mark}" fill="none" stroke="#FFFFFF" stroke-width="6.6" stroke-linecap="round" stroke-linejoin="round" opacity="0.7"/>')
b.append(f'<path d="{mark}" fill="none" stroke="{MARK}" stroke-width="4.6" stroke-linecap="round" stroke-linejoin="round"/>')
open(os.path.join(PICTURES, "check.svg"), "w").write(svg(32, 32, "\n".join(b), D, "start"))
