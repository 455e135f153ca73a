# smile.svg and frown.svg: the faces of the addition-and-subtraction screen, a
# smiling yellow face for a right answer and a gently sad one ("try again")
# for a wrong answer. They are shown stretched about 1.19 times wider than
# tall, so the face is drawn a little narrower than round: square it is a
# slightly tall oval, stretched it is a slightly wide one.
import os, sys; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *

def face(mood):
    D = Defs()
    skin = D.add("skin", f'<radialGradient id="skin" cx="0.4" cy="0.34" r="0.72">'
                 f'<stop offset="0" stop-color="#FFF3A8"/><stop offset="0.6" stop-color="{YELLOW}"/>'
                 f'<stop offset="1" stop-color="#FFB627"/></radialGradient>')
    cx, cy, rx, ry = 16, 15.4, 13.4, 14.2
    b = [f'<ellipse cx="{cx}" cy="{fmt(cy + 1)}" rx="{fmt(rx + 0.2)}" ry="{fmt(ry + 0.2)}" fill="{INK}" opacity="0.35"/>',
         f'<ellipse cx="{cx}" cy="{fmt(cy)}" rx="{fmt(rx)}" ry="{fmt(ry)}" fill="{skin}" stroke="{INK}" stroke-width="1.6"/>',
         f'<path d="M8.6 7 Q11.6 4.2 15.6 3.9" fill="none" stroke="#FFFFFF" stroke-width="1.6" stroke-linecap="round" opacity="0.8"/>']
    # eyes with a glint each
    ey = 12.6 if mood == "smile" else 13.2
    for ex in (11.2, 20.8):
        b.append(f'<ellipse cx="{fmt(ex)}" cy="{fmt(ey)}" rx="1.9" ry="2.5" fill="{INK}"/>')
        b.append(f'<circle cx="{fmt(ex + 0.6)}" cy="{fmt(ey - 0.9)}" r="0.75" fill="#FFFFFF"/>')
    # rosy cheeks
    op = "0.45" if mood == "smile" else "0.3"
    for kx in (7.6, 24.4):
        b.append(f'<ellipse cx="{fmt(kx)}" cy="18.4" rx="2.4" ry="1.8" fill="{CORAL}" opacity="{op}"/>')
    if mood == "smile":
        # a wide open smile with a tongue
        mouth = "M9.8 18.2 Q16 19.6 22.2 18.2 Q21.4 25.4 16 25.4 Q10.6 25.4 9.8 18.2Z"
        b.append(f'<path d="{mouth}" fill="{INK}" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>')
        b.append(f'<path d="M12.6 23.2 Q16 20.8 19.4 23.2 Q18.2 24.6 16 24.6 Q13.8 24.6 12.6 23.2Z" fill="{PINK}"/>')
    else:
        # eyebrows raised at their inner ends, and a small downturned mouth
        b.append(f'<path d="M9 8.8 Q11 8.5 13 7.6 M23 8.8 Q21 8.5 19 7.6" fill="none" stroke="{INK}" stroke-width="1.4" stroke-linecap="round"/>')
        b.append(f'<path d="M11.6 22.8 Q16 19.8 20.4 22.8" fill="none" stroke="{INK}" stroke-width="2" stroke-linecap="round"/>')
    return svg(32, 32, "\n".join(b), D, "right" if mood == "smile" else "try again")

for mood in ("smile", "frown"):
    open(os.path.join(PICTURES, mood + ".svg"), "w").write(face(mood))
