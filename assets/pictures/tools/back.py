import os, sys; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *
D = Defs()
b = []
disc = D.add("disc", f'<radialGradient id="disc" cx="0.4" cy="0.32" r="0.75">'
             f'<stop offset="0" stop-color="#FFF1A6"/><stop offset="0.55" stop-color="{YELLOW}"/>'
             f'<stop offset="1" stop-color="#FFB21E"/></radialGradient>')
b.append(f'<circle cx="16" cy="16.6" r="14.4" fill="{INK}" opacity="0.35"/>')
b.append(f'<circle cx="16" cy="15.6" r="14.2" fill="{disc}" stroke="{INK}" stroke-width="1.6"/>')
b.append(f'<path d="M9.5 7.2 Q13 4.6 17 4.8" fill="none" stroke="#FFFFFF" stroke-width="1.6" stroke-linecap="round" opacity="0.8"/>')
# the arrow points right: "back" in a right-to-left interface
arrow = "M7.6 15.6 L22.4 15.6 M16.4 9.4 L22.6 15.6 L16.4 21.8"
b.append(f'<path d="{arrow}" fill="none" stroke="{INK}" stroke-width="4.6" stroke-linecap="round" stroke-linejoin="round"/>')
open(os.path.join(PICTURES, "back.svg"), "w").write(svg(32, 32, "\n".join(b), D, "back"))
