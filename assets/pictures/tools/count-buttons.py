# count-start.svg and count-stop.svg: the start and stop buttons of the
# counting screen, discs in the style of back.svg: a mint disc with a white
# play triangle and a coral disc with a white stop square. The triangle points
# right even in a right-to-left interface, as media symbols do.
import os, sys; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *

D = Defs()
b = disc_face(D, "disc", "#C8FFE9", MINT, "#2DBE8A")
# the triangle's centre of area sits a little right of the disc's centre, so it looks centred
b.append(rounded("M12.2 9.2 L12.2 22 L22.8 15.6Z", WHITE, sw=1.6, r=1.2))
open(os.path.join(PICTURES, "count-start.svg"), "w").write(svg(32, 32, "\n".join(b), D, "start counting"))

D = Defs()
b = disc_face(D, "disc", "#FFC2BA", CORAL, "#E8483C")
b.append(f'<rect x="10.4" y="10" width="11.2" height="11.2" rx="1.8" fill="{WHITE}" stroke="{INK}" stroke-width="1.6"/>')
open(os.path.join(PICTURES, "count-stop.svg"), "w").write(svg(32, 32, "\n".join(b), D, "stop counting"))
