# traffic-light.svg: the back button of the addition-and-subtraction screen,
# a friendly traffic light: a dark rounded housing, tilted a little, with its
# red, yellow and green lamps all lit and shining.
import os, sys; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *
D = Defs()
housing = D.add("housing", '<linearGradient id="housing" x1="0" y1="0" x2="1" y2="0">'
                '<stop offset="0" stop-color="#6464AE"/><stop offset="0.4" stop-color="#40408A"/>'
                '<stop offset="1" stop-color="#2A2A5C"/></linearGradient>')
def lamp(cy, light, colour, dark, name):
    g = D.add(name, f'<radialGradient id="{name}" cx="0.38" cy="0.32" r="0.72">'
              f'<stop offset="0" stop-color="{light}"/><stop offset="0.55" stop-color="{colour}"/>'
              f'<stop offset="1" stop-color="{dark}"/></radialGradient>')
    # a dark socket, the lit lamp, a glint
    return (f'<circle cx="16" cy="{fmt(cy)}" r="4.25" fill="#1E1E3C"/>'
            f'<circle cx="16" cy="{fmt(cy)}" r="3.5" fill="{g}"/>'
            f'<circle cx="14.7" cy="{fmt(cy - 1.3)}" r="1.05" fill="#FFFFFF" opacity="0.9"/>')
tilt = 'transform="rotate(-6 16 16)"'
b = [f'<rect x="8.5" y="2.6" width="15.6" height="28" rx="5.6" fill="{INK}" opacity="0.35" {tilt}/>']
b.append(f'<g {tilt}>')
b.append(f'<rect x="8.2" y="1.6" width="15.6" height="28" rx="5.6" fill="{housing}" stroke="{INK}" stroke-width="1.6"/>')
b.append(f'<path d="M10.3 6 L10.3 11" stroke="#FFFFFF" stroke-width="1.2" stroke-linecap="round" opacity="0.5"/>')
b.append(lamp(7.1, "#FFD6D0", "#FF5247", "#D42E28", "red"))
b.append(lamp(15.6, "#FFF7C8", YELLOW, "#F2A600", "amber"))
b.append(lamp(24.1, "#D4FFE9", "#3EDC8E", "#1BA862", "green"))
b.append('</g>')
open(os.path.join(PICTURES, "traffic-light.svg"), "w").write(svg(32, 32, "\n".join(b), D, "back"))
