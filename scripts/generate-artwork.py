#!/usr/bin/env python3
"""Writes the program's artwork under src/resources: the two icon themes
(one SVG per action icon), their style sheets, the pictures, the splash and
the application icon, plus the Qt resource files that embed them.

Icons are drawn on a 24 x 24 grid with round-capped strokes: dark ink for the
light look, light ink for the dark one, one accent colour and the usual
signal colours (red, green, amber) for the message icons."""
import math
import pathlib
import re
import struct
import zlib

import numpy as np

ICONS = """add-images anaglyph anaglyph-view angle-bottom-left angle-bottom-right angle-top-left angle-top-right
application-exit application-icon bandings-horizontal bandings-vertical cog cogs color-picker computer depth-of-field
depth-of-field-2 depth-tool depth-tool-reset depth-view dialog-apply dialog-cancel dialog-close dialog-error
dialog-information dialog-no dialog-ok dialog-question dialog-warning dialog-yes document document-new document-open
document-save document-save-as drive-harddisk duplicate edit-delete edit-delete-2 edit-delete-3 extend-sequence eye
eye-barred field-locked field-unlocked file-dialog-detailed-view file-dialog-list-view focus-tool folder folder-new
folder-remote go-down go-next go-previous go-up gray-anaglyph grid hamburger-menu help-about image-1 image-2
image-h-split image-v-split image-x-generic interlace load-images load-images-2 load-interlaced-image measure-tool
mechanical-pitch-test media-floppy menu-collapse menu-expand more optical-pitch-test overlapped-images
preferences-system screenshot simulate single-view stereo-base stretch-vertically swap-sequence system-search
trim-sequence user-desktop user-home video zoom-fit-best zoom-in zoom-original zoom-out""".split()

# Style sheets add to the palette: fields, lists and selections keep the
# palette's colours (selections too, so a disabled list keeps its dimmed
# selection); only tool tips, read-only fields, disabled text and splitter
# handles get rules. ASCII only (the program reads them as Latin-1).
LIGHT_QSS = """/* Light look: Fusion's palette with a few additions. */
QToolTip {
    color: #1d232b;
    background-color: #fdfdf2;
    border: 1px solid #8a929c;
    padding: 2px;
}
QLineEdit:read-only, QPlainTextEdit[readOnly="true"], QTextEdit[readOnly="true"] {
    background-color: palette(window);
}
QLabel:disabled, QCheckBox:disabled, QRadioButton:disabled, QGroupBox:disabled,
QLineEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled, QAbstractItemView:disabled {
    color: #80868e;
}
QSplitter::handle:hover {
    background-color: palette(highlight);
}
"""

DARK_QSS = """/* Dark look: the dark palette with a few additions. */
QToolTip {
    color: #353535;
    background-color: #ffffff;
    border: 1px solid #2a82da;
    padding: 2px;
}
QLineEdit:read-only, QPlainTextEdit[readOnly="true"], QTextEdit[readOnly="true"] {
    background-color: palette(window);
}
QLineEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled, QAbstractItemView:disabled {
    color: #9a9a9a;
    selection-color: #c8c8c8;
}
QSplitter::handle:hover {
    background-color: palette(highlight);
}
"""

STYLES = {
    "light-style": {"comment": "Light Icon themes", "qss": LIGHT_QSS,
                    "colours": {"ink": "#2b3a4a", "accent": "#2f7fd0", "red": "#d0403a", "green": "#2e9a4e",
                                "amber": "#e0a020", "cyan": "#14b4c8", "paper": "#ffffff", "mark": "#1d1d1d"}},
    "dark-style": {"comment": "Dark Icon themes", "qss": DARK_QSS,
                   "colours": {"ink": "#dfe3e8", "accent": "#62aaf0", "red": "#ee5a52", "green": "#4cc070",
                               "amber": "#f0b438", "cyan": "#3cd0e0", "paper": "#ffffff", "mark": "#1d1d1d"}},
}

# ---------------------------------------------------------------------------
# Icon drawing: each element is SVG text with colour names in braces ({ink},
# {accent} ...), filled in per theme.


def stroke(colour="ink", width=1.6):
    return (f'fill="none" stroke="{{{colour}}}" stroke-width="{width}" '
            'stroke-linecap="round" stroke-linejoin="round"')


def path(d, colour="ink", width=1.6, fill=None, opacity=1.0):
    if fill:
        return (f'<path d="{d}" fill="{{{fill}}}" fill-opacity="{opacity}" stroke="{{{colour}}}" '
                f'stroke-width="{width}" stroke-linejoin="round"/>')
    return f'<path d="{d}" {stroke(colour, width)}/>'


def filled(d, colour="ink", opacity=1.0):
    return f'<path d="{d}" fill="{{{colour}}}" fill-opacity="{opacity}"/>'


def line(x1, y1, x2, y2, colour="ink", width=1.6):
    return f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" {stroke(colour, width)}/>'


def rect(x, y, w, h, rx=0, colour="ink", width=1.6, fill=None, opacity=1.0):
    paint = f'fill="{{{fill}}}" fill-opacity="{opacity}"' if fill else 'fill="none"'
    edge = f'stroke="{{{colour}}}" stroke-width="{width}" stroke-linejoin="round"' if colour else ""
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" {paint} {edge}/>'


def circle(cx, cy, r, colour="ink", width=1.6, fill=None, opacity=1.0):
    paint = f'fill="{{{fill}}}" fill-opacity="{opacity}"' if fill else 'fill="none"'
    edge = f'stroke="{{{colour}}}" stroke-width="{width}"' if colour else ""
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" {paint} {edge}/>'


def dot(cx, cy, r=1.4, colour="ink"):
    return circle(cx, cy, r, colour=None, fill=colour)


def group(elements, dx=0, dy=0, scale=1.0):
    return f'<g transform="translate({dx},{dy}) scale({scale})">' + "".join(elements) + "</g>"


def arrow(x1, y1, x2, y2, colour="ink", width=2.0, head=4.5):
    """A shaft from (x1, y1) with an open head at (x2, y2)."""
    angle = math.atan2(y2 - y1, x2 - x1)
    wing = lambda turn: (x2 - head * math.cos(angle + turn), y2 - head * math.sin(angle + turn))
    (ax, ay), (bx, by) = wing(0.75), wing(-0.75)
    return (line(x1, y1, x2, y2, colour, width)
            + path(f"M{ax:.2f},{ay:.2f} L{x2},{y2} L{bx:.2f},{by:.2f}", colour, width))


def plus(cx, cy, arm=3.5, colour="accent", width=2.2):
    return line(cx - arm, cy, cx + arm, cy, colour, width) + line(cx, cy - arm, cx, cy + arm, colour, width)


def cross(cx, cy, arm=3.5, colour="ink", width=2.2):
    return (line(cx - arm, cy - arm, cx + arm, cy + arm, colour, width)
            + line(cx - arm, cy + arm, cx + arm, cy - arm, colour, width))


def check(colour="ink", width=2.4, points="4.5,12.5 9.5,17.5 19.5,6.5"):
    (ax, ay), (bx, by), (cx, cy) = (p.split(",") for p in points.split())
    return path(f"M{ax},{ay} L{bx},{by} L{cx},{cy}", colour, width)


def picture(x, y, w, h, colour="ink", width=1.6, sun=True, fill=None):
    """A framed landscape: frame, mountains and a sun."""
    bottom = y + h
    mountains = (f"M{x + 1},{bottom - 1.5} L{x + w * 0.35:.2f},{y + h * 0.45:.2f} "
                 f"L{x + w * 0.6:.2f},{bottom - h * 0.3:.2f} L{x + w * 0.75:.2f},{y + h * 0.6:.2f} "
                 f"L{x + w - 1},{bottom - 1.5}")
    parts = [rect(x, y, w, h, 1.5, colour, width, fill=fill, opacity=0.25), path(mountains, colour, width)]
    if sun:
        parts.append(circle(x + w * 0.72, y + h * 0.3, max(1.2, h * 0.12), colour, width * 0.9))
    return "".join(parts)


def page(x=5.5, y=2.5, w=13, h=19, fold=5, colour="ink", width=1.6):
    return path(f"M{x},{y} H{x + w - fold} L{x + w},{y + fold} V{y + h} H{x} Z "
                f"M{x + w - fold},{y} V{y + fold} H{x + w}", colour, width)


def folder(x=2.5, y=4.5, w=19, h=15.5, fill="accent"):
    tab = f"M{x},{y + 1.5} Q{x},{y} {x + 1.5},{y} H{x + 6} L{x + 8},{y + 2} H{x + w - 1.5} " \
          f"Q{x + w},{y + 2} {x + w},{y + 3.5} V{y + h - 1.5} Q{x + w},{y + h} {x + w - 1.5},{y + h} " \
          f"H{x + 1.5} Q{x},{y + h} {x},{y + h - 1.5} Z"
    return path(tab, fill=fill, opacity=0.25) + line(x, y + 4.5, x + w, y + 4.5)


def floppy(shutter_fill=False):
    body = path("M3.5,3.5 H17 L20.5,7 V20.5 H3.5 Z")
    shutter = rect(7.5, 3.5, 8.5, 5.5, 0.5, fill="ink" if shutter_fill else None, opacity=0.35)
    slot = rect(12.3, 4.8, 1.8, 2.8, 0, colour=None, fill="ink")
    label = rect(6.5, 12.5, 11, 8, 1)
    return body + shutter + slot + label


def magnifier(inner=""):
    return circle(10, 10, 6.5) + line(14.8, 14.8, 20.5, 20.5, width=2.8) + inner


def bin_(mark=""):
    return (line(4, 6.5, 20, 6.5) + path("M9.5,6.5 V4 H14.5 V6.5") + path("M6,6.5 L7.2,21 H16.8 L18,6.5")
            + mark)


def eye():
    return path("M2,12 Q12,2.5 22,12 Q12,21.5 2,12 Z") + circle(12, 12, 3.6) + dot(12, 12, 1.6)


def padlock(shackle):
    return (rect(5, 10.5, 14, 10.5, 2, fill="ink", opacity=0.15) + path(shackle)
            + dot(12, 15, 1.6) + line(12, 15.5, 12, 18, width=1.8))


def glasses(left, right, left_opacity=0.85, right_opacity=0.85):
    return (rect(2, 9, 8.5, 7, 2.2, fill=left, opacity=left_opacity)
            + rect(13.5, 9, 8.5, 7, 2.2, fill=right, opacity=right_opacity)
            + path("M10.5,11.5 Q12,9.8 13.5,11.5") + path("M2,10 L1.2,7.5") + path("M22,10 L22.8,7.5"))


def gear(cx, cy, outer, inner, teeth, hole):
    """A gear outline: trapezoid teeth between the two radii."""
    points = []
    step = 2 * math.pi / teeth
    for k in range(teeth):
        a = k * step
        for angle, radius in ((a - step * 0.30, inner), (a - step * 0.16, outer), (a + step * 0.16, outer),
                              (a + step * 0.30, inner)):
            points.append(f"{cx + radius * math.cos(angle):.2f},{cy + radius * math.sin(angle):.2f}")
    return path("M" + " L".join(points) + " Z", width=1.5) + circle(cx, cy, hole, width=1.5)


def sequence_frames():
    return "".join(rect(x, 3.5, 5, 6, 0.8, fill="accent", opacity=0.3) for x in (2.5, 9.5, 16.5))


def lens_bumps(x0, x1, y, count, colour="ink", width=1.5):
    r = (x1 - x0) / count / 2
    arcs = "".join(f" A{r:.2f},{r:.2f} 0 0 1 {x0 + 2 * r * (k + 1):.2f},{y}" for k in range(count))
    return path(f"M{x0},{y}{arcs}", colour, width)


def corners(colour="ink", width=1.8, inset=3, length=5):
    a, b = inset, 24 - inset
    return (path(f"M{a},{a + length} V{a} H{a + length}", colour, width)
            + path(f"M{b - length},{a} H{b} V{a + length}", colour, width)
            + path(f"M{b},{b - length} V{b} H{b - length}", colour, width)
            + path(f"M{a + length},{b} H{a} V{b - length}", colour, width))


def angle(corner):
    box = rect(3, 3, 18, 18, 0, width=1.2).replace("/>", ' stroke-dasharray="2,2" stroke-opacity="0.55"/>')
    a, b = 3, 21
    marks = {"top-left": f"M{a},{a + 9} V{a} H{a + 9}", "top-right": f"M{b - 9},{a} H{b} V{a + 9}",
             "bottom-right": f"M{b},{b - 9} V{b} H{b - 9}", "bottom-left": f"M{a + 9},{b} H{a} V{b - 9}"}
    return box + path(marks[corner], "accent", 3)


def digit(value, x, y, colour="accent", width=2.0):
    """The digits 1 and 2, 4.5 wide and 8 high from (x, y)."""
    if value == 1:
        return path(f"M{x + 0.8},{y + 2} L{x + 3},{y} V{y + 8}", colour, width)
    return path(f"M{x},{y + 2} Q{x},{y} {x + 2.3},{y} Q{x + 4.6},{y} {x + 4.6},{y + 2.2} "
                f"Q{x + 4.6},{y + 4} {x},{y + 8} H{x + 4.8}", colour, width)


def badge(colour, glyph, shape="circle"):
    """A filled signal shape with a white glyph."""
    if shape == "octagon":
        points = " L".join(f"{12 + 10 * math.cos(math.pi / 8 + k * math.pi / 4):.2f},"
                           f"{12 + 10 * math.sin(math.pi / 8 + k * math.pi / 4):.2f}" for k in range(8))
        back = filled(f"M{points} Z", colour)
    else:
        back = circle(12, 12, 10, colour=None, fill=colour)
    return back + glyph


QUESTION = "M8.8,9.3 C8.8,6.9 10.4,5.6 12.3,5.6 C14.3,5.6 15.7,7 15.7,8.9 C15.7,11.3 12.3,11.5 12.3,14.3"


def question(colour):
    return path(QUESTION, colour, 2.4) + dot(12.3, 17.8, 1.5, colour)


def information(colour):
    return dot(12, 6.8, 1.6, colour) + line(12, 10.5, 12, 17.5, colour, 2.6)


def exclamation(colour, top=6.5, bottom=13.5, mark=17.2):
    return line(12, top, 12, bottom, colour, 2.6) + dot(12, mark, 1.5, colour)


def stripes(x0, x1, y0, y1, count, colours=("ink", "accent"), width=1.4):
    step = (x1 - x0) / (count - 1)
    return "".join(line(x0 + k * step, y0, x0 + k * step, y1, colours[k % len(colours)], width) for k in range(count))


def pencil(dx=0, dy=0):
    return group([path("M19.5,9.5 L22,12 L14,20 L11,21 L12,18 Z", "accent", 1.5), line(17.5, 11.5, 20, 14, "accent", 1.3)],
                 dx, dy)


def layers(dx=0, dy=0, scale=1.0):
    width = 1.6 / scale
    return group([path("M12,3 L21,7.5 L12,12 L3,7.5 Z", width=width, fill="accent", opacity=0.35),
                  path("M3,12 L12,16.5 L21,12", width=width), path("M3,16.5 L12,21 L21,16.5", width=width)],
                 dx, dy, scale)


def aperture():
    blades = []
    for k in range(6):
        a = math.radians(60 * k)
        b = math.radians(60 * k + 60)
        x1, y1 = 12 + 4 * math.cos(a), 12 + 4 * math.sin(a)
        x2, y2 = 12 + 9.5 * math.cos(b + 0.45), 12 + 9.5 * math.sin(b + 0.45)
        blades.append(line(round(x1, 2), round(y1, 2), round(x2, 2), round(y2, 2), width=1.3))
    return circle(12, 12, 9.5) + "".join(blades)


GLYPHS = {
    "add-images": picture(2.5, 8, 14, 12) + plus(18.5, 6, 3.3),
    "anaglyph": glasses("red", "cyan"),
    "anaglyph-view": rect(2.5, 3.5, 19, 17, 1.5) + circle(10, 12, 4.8, "red", 2.2) + circle(14, 12, 4.8, "cyan", 2.2),
    "angle-bottom-left": angle("bottom-left"),
    "angle-bottom-right": angle("bottom-right"),
    "angle-top-left": angle("top-left"),
    "angle-top-right": angle("top-right"),
    "application-exit": path("M13,7.5 V3.5 H4 V20.5 H13 V16.5") + arrow(8.5, 12, 21, 12, "accent", 2.2),
    "application-icon": rect(2.5, 2.5, 19, 19, 4, colour="accent", width=1.2, fill="accent")
                        + stripes(7, 17, 10, 18.5, 5, ("paper",), 1.8) + lens_bumps(5, 19, 8, 4, "paper", 1.6),
    "bandings-horizontal": rect(2.5, 2.5, 19, 19, 1.5) + "".join(
        rect(4.5, y, 15, 3, 0.5, colour=None, fill="ink", opacity=o) for y, o in ((5, 0.85), (10.5, 0.5), (16, 0.2))),
    "bandings-vertical": rect(2.5, 2.5, 19, 19, 1.5) + "".join(
        rect(x, 4.5, 3, 15, 0.5, colour=None, fill="ink", opacity=o) for x, o in ((5, 0.85), (10.5, 0.5), (16, 0.2))),
    "cog": gear(12, 12, 9.8, 7.2, 8, 3),
    "cogs": gear(9, 9, 7.4, 5.3, 8, 2.2) + gear(17.4, 17.4, 5.2, 3.6, 6, 1.5),
    "color-picker": path("M3,21 L3.8,18 L11.5,10.3 L13.7,12.5 L6,20.2 Z", fill="accent", opacity=0.45, width=1.4)
                    + line(10, 8.8, 15.2, 14, width=2.4) + line(13.4, 10.6, 15.6, 8.4, width=2.2)
                    + circle(17.3, 6.7, 3.2, colour=None, fill="ink"),
    "computer": rect(2.5, 3.5, 19, 13, 1.5) + rect(4.5, 5.5, 15, 9, 0.5, colour=None, fill="accent", opacity=0.3)
                + line(12, 16.5, 12, 20) + line(8, 20.5, 16, 20.5),
    "depth-of-field": aperture(),
    "depth-of-field-2": path("M4,4 Q6,12 4,20 Q2,12 4,4 Z", fill="accent", opacity=0.3)
                        + path("M4.5,6 L14,12 L21.5,16.5 M4.5,18 L14,12 L21.5,7.5", width=1.3)
                        + path("M10.5,19 V21 M10.5,20 H17.5 M17.5,19 V21", "accent", 1.5) + dot(14, 12, 1.6, "accent"),
    "depth-tool": layers(),
    "depth-tool-reset": layers(0, 0, 0.72)
                        + path("M21,16.5 A4.5,4.5 0 1 1 18.3,12.4", "accent", 2) + path("M18.6,9.8 L18.3,12.4 L20.9,12.9", "accent", 2),
    "depth-view": rect(2.5, 2.5, 19, 19, 1.5) + circle(12, 12, 7, colour=None, fill="ink", opacity=0.25)
                  + circle(12, 12, 4.6, colour=None, fill="ink", opacity=0.5) + circle(12, 12, 2.2, colour=None, fill="ink"),
    "dialog-apply": check("green", 2.8),
    "dialog-cancel": circle(12, 12, 9, "red", 2.2) + line(5.8, 18.2, 18.2, 5.8, "red", 2.2),
    "dialog-close": rect(2.5, 2.5, 19, 19, 3) + cross(12, 12, 4.2),
    "dialog-error": badge("red", cross(12, 12, 4, "paper", 2.6), "octagon"),
    "dialog-information": badge("accent", information("paper")),
    "dialog-no": badge("red", cross(12, 12, 4, "paper", 2.6)),
    "dialog-ok": circle(12, 12, 9.5) + check(points="7,12.3 10.5,15.8 17,8.5"),
    "dialog-question": badge("accent", question("paper")),
    "dialog-warning": filled("M12,2.5 L22.5,20.5 H1.5 Z", "amber") + path("M12,2.5 L22.5,20.5 H1.5 Z", "amber", 1.2)
                      + exclamation("mark", 8.5, 14, 17.5),
    "dialog-yes": badge("green", check("paper", 2.6, "7,12.3 10.5,15.8 17,8.5")),
    "document": page(),
    "document-new": page() + plus(12, 14.5, 3.3),
    "document-open": path("M2.5,19.5 V5.5 H8.5 L10.5,7.5 H18.5 V10.5")
                     + path("M2.5,19.5 L6.5,10.5 H22 L18,19.5 Z", fill="accent", opacity=0.35),
    "document-save": floppy() + arrow(12, 13.5, 12, 19, "accent", 1.8, 3.2),
    "document-save-as": group([floppy()], 0, 0, 0.8) + pencil(0.5, 0.5),
    "drive-harddisk": rect(2.5, 7, 19, 10, 2) + line(2.5, 12.5, 21.5, 12.5, width=1.2)
                      + line(5.5, 14.8, 11, 14.8, width=1.4) + dot(18, 14.8, 1.3, "accent"),
    "duplicate": path("M8.5,17 H4.5 Q3,17 3,15.5 V4.5 Q3,3 4.5,3 H13.5 Q15,3 15,4.5 V6.5")
                 + rect(9, 7, 12, 14, 1.5, fill="accent", opacity=0.3),
    "edit-delete": bin_(line(10, 10, 10, 17.5, width=1.4) + line(14, 10, 14, 17.5, width=1.4)),
    "edit-delete-2": bin_(cross(12, 13.7, 2.6, "red", 2)),
    "edit-delete-3": path("M8,5 H20.5 Q21.5,5 21.5,6 V18 Q21.5,19 20.5,19 H8 L2,12 Z") + cross(14.3, 12, 3, "red", 2.2),
    "extend-sequence": sequence_frames() + arrow(12, 16.5, 3, 16.5, "ink", 2, 3.8) + arrow(12, 16.5, 21, 16.5, "ink", 2, 3.8),
    "eye": eye(),
    "eye-barred": eye() + line(4, 20.5, 20, 3.5, "red", 2.2),
    "field-locked": padlock("M8,10.5 V7.5 A4,4 0 0 1 16,7.5 V10.5"),
    "field-unlocked": padlock("M8,10.5 V6 A4,4 0 0 1 16,6 V7"),
    "file-dialog-detailed-view": "".join(rect(3, y - 1.5, 3, 3, 0.5, width=1.2, fill="accent", opacity=0.4)
                                         + line(8.5, y, 14, y, width=1.5) + line(16.5, y, 21, y, width=1.5)
                                         for y in (5.5, 12, 18.5)),
    "file-dialog-list-view": "".join(rect(x, y - 1.5, 3, 3, 0.5, width=1.2, fill="accent", opacity=0.4)
                                     + line(x + 5.2, y, x + 8.5, y, width=1.5)
                                     for x in (2.5, 13) for y in (5.5, 12, 18.5)),
    "focus-tool": corners() + circle(12, 12, 3, "accent", 1.6) + line(12, 7, 12, 9, "accent", 1.5)
                  + line(12, 15, 12, 17, "accent", 1.5) + line(7, 12, 9, 12, "accent", 1.5) + line(15, 12, 17, 12, "accent", 1.5),
    "folder": folder(),
    "folder-new": folder() + plus(12, 14, 3.2),
    "folder-remote": folder(2.5, 2, 19, 12) + line(12, 14, 12, 18.5) + line(4, 18.5, 20, 18.5)
                     + rect(3, 17, 3, 3, 0.5, width=1.2, fill="accent") + rect(18, 17, 3, 3, 0.5, width=1.2, fill="accent"),
    "go-down": arrow(12, 4, 12, 20, width=2.2, head=7),
    "go-next": arrow(4, 12, 20, 12, width=2.2, head=7),
    "go-previous": arrow(20, 12, 4, 12, width=2.2, head=7),
    "go-up": arrow(12, 20, 12, 4, width=2.2, head=7),
    "gray-anaglyph": glasses("ink", "ink", 0.65, 0.25),
    "grid": rect(3, 3, 18, 18, 1) + line(9, 3, 9, 21, width=1.3) + line(15, 3, 15, 21, width=1.3)
            + line(3, 9, 21, 9, width=1.3) + line(3, 15, 21, 15, width=1.3),
    "hamburger-menu": line(4, 6, 20, 6, width=2.2) + line(4, 12, 20, 12, width=2.2) + line(4, 18, 20, 18, width=2.2),
    "help-about": path("M4.5,3 H19.5 Q21.5,3 21.5,5 V15.5 Q21.5,17.5 19.5,17.5 H11 L6.5,21.5 V17.5 H4.5 "
                       "Q2.5,17.5 2.5,15.5 V5 Q2.5,3 4.5,3 Z")
                  + group([question("accent")], 1.3, 0.3, 0.8),
    "image-1": picture(2.5, 3.5, 19, 17, sun=False) + digit(1, 14.5, 6.5),
    "image-2": picture(2.5, 3.5, 19, 17, sun=False) + digit(2, 14.5, 6.5),
    "image-h-split": rect(2.5, 4, 19, 16, 1.5) + rect(4, 5.5, 6.8, 13, 0.5, colour=None, fill="accent", opacity=0.35)
                     + line(12, 2.5, 12, 21.5, "accent", 1.8) + rect(13.2, 5.5, 6.8, 13, 0.5, colour=None, fill="ink", opacity=0.25),
    "image-v-split": rect(2.5, 3, 19, 18, 1.5) + rect(4, 4.5, 16, 6.3, 0.5, colour=None, fill="accent", opacity=0.35)
                     + line(1, 12, 23, 12, "accent", 1.8) + rect(4, 13.2, 16, 6.3, 0.5, colour=None, fill="ink", opacity=0.25),
    "image-x-generic": picture(2.5, 4, 19, 16),
    "interlace": line(4, 3, 20, 3, width=1.8) + "".join(line(x, 3, x, 17, width=2) for x in (5, 11, 17))
                 + line(4, 21, 20, 21, "accent", 1.8) + "".join(line(x, 21, x, 7, "accent", 2) for x in (8, 14, 20)),
    "load-images": picture(2.5, 9, 13, 11.5) + path("M6,6.5 V5.5 Q6,5 6.5,5 H13", width=1.3)
                   + arrow(21, 3, 14.5, 9.5, "accent", 2, 4),
    "load-images-2": folder() + picture(6.5, 11, 11, 7, width=1.2, sun=False),
    "load-interlaced-image": rect(2.5, 9, 13, 11.5, 1.5) + stripes(5, 13, 11, 18.5, 5)
                             + arrow(21, 3, 14.5, 9.5, "accent", 2, 4),
    "measure-tool": path("M2.5,16 L16,2.5 L21.5,8 L8,21.5 Z") + "".join(
        line(round(2.5 + k * 2.25, 2), round(16 - k * 2.25, 2), round(2.5 + k * 2.25 + (2.6 if k % 2 else 1.5), 2),
             round(16 - k * 2.25 + (2.6 if k % 2 else 1.5), 2), width=1.2) for k in range(1, 6)),
    "mechanical-pitch-test": rect(2.5, 3.5, 19, 17, 1.5) + "".join(
        line(x, 6, x, 13.5, width=1.1) for x in (4.8, 6.0, 7.4, 9.0, 10.9, 13.1, 15.7, 18.8))
        + line(4.5, 17, 19.5, 17, "accent", 1.3) + "".join(line(x, 15.3, x, 17, "accent", 1.1) for x in (4.5, 9.5, 14.5, 19.5)),
    "media-floppy": floppy(shutter_fill=True),
    "menu-collapse": path("M12,6 L6,12 L12,18", width=2) + path("M18,6 L12,12 L18,18", width=2),
    "menu-expand": path("M6,6 L12,12 L6,18", width=2) + path("M12,6 L18,12 L12,18", width=2),
    "more": dot(5, 12, 2) + dot(12, 12, 2) + dot(19, 12, 2),
    "optical-pitch-test": lens_bumps(2.5, 21.5, 11, 4, "accent", 1.6) + line(2.5, 11, 2.5, 20) + line(21.5, 11, 21.5, 20)
                          + line(2.5, 20, 21.5, 20) + stripes(4.5, 19.5, 12.5, 18.5, 8, ("ink",), 1.1),
    "overlapped-images": rect(2.5, 3, 13, 11, 1.5, fill="ink", opacity=0.2) + rect(8.5, 10, 13, 11, 1.5, fill="accent", opacity=0.4),
    "preferences-system": line(3, 6, 21, 6) + line(3, 12, 21, 12) + line(3, 18, 21, 18)
                          + circle(15, 6, 2.3, fill="accent") + circle(8, 12, 2.3, fill="accent") + circle(17, 18, 2.3, fill="accent"),
    "screenshot": rect(2.5, 7, 19, 13, 2) + path("M8,7 L9.5,4.5 H14.5 L16,7") + circle(12, 13.5, 4)
                  + dot(12, 13.5, 1.6, "accent") + dot(18.5, 9.8, 0.9),
    "simulate": lens_bumps(3, 21, 8.5, 4) + path("M3,8.5 V20.5 H21 V8.5") + filled("M10,11.5 L16,15 L10,18.5 Z", "accent"),
    "single-view": rect(2.5, 3.5, 19, 17, 1.5) + rect(5, 6, 14, 12, 0.8, colour=None, fill="accent", opacity=0.4),
    "stereo-base": circle(6, 8, 3.3) + dot(6, 8, 1.2, "accent") + circle(18, 8, 3.3) + dot(18, 8, 1.2, "accent")
                   + line(6, 13.5, 6, 20, width=1.2) + line(18, 13.5, 18, 20, width=1.2)
                   + arrow(12, 17, 6.5, 17, "accent", 1.6, 3) + arrow(12, 17, 17.5, 17, "accent", 1.6, 3),
    "stretch-vertically": line(6, 2.5, 18, 2.5, width=1.8) + line(6, 21.5, 18, 21.5, width=1.8)
                          + arrow(12, 12, 12, 5, "accent", 2, 4) + arrow(12, 12, 12, 19, "accent", 2, 4),
    "swap-sequence": sequence_frames() + arrow(4, 14.5, 20, 14.5, "ink", 1.8, 3.6) + arrow(20, 19.5, 4, 19.5, "ink", 1.8, 3.6),
    "system-search": magnifier(),
    "trim-sequence": sequence_frames() + line(2.5, 13.5, 2.5, 20.5, width=1.8) + line(21.5, 13.5, 21.5, 20.5, width=1.8)
                     + arrow(3.5, 17, 10.5, 17, "red", 1.8, 3.4) + arrow(20.5, 17, 13.5, 17, "red", 1.8, 3.4),
    "user-desktop": rect(2.5, 3, 19, 16, 1.5) + rect(2.5, 16, 19, 3, 0, width=1.2, fill="ink", opacity=0.5)
                    + "".join(rect(5, y, 3, 3, 0.4, colour=None, fill="accent") for y in (5.5, 10.5))
                    + rect(10, 5.5, 3, 3, 0.4, colour=None, fill="accent") + line(6, 21.5, 18, 21.5, width=1.4),
    "user-home": path("M2.5,12 L12,3.5 L21.5,12") + path("M5.5,10 V20.5 H18.5 V10")
                 + rect(10, 14.5, 4, 6, 0.5, width=1.4, fill="accent", opacity=0.5),
    "video": rect(2.5, 7, 13, 10, 2) + path("M15.5,10.5 L21.5,7 V17 L15.5,13.5 Z", fill="accent", opacity=0.4)
             + dot(6, 10, 1, "accent"),
    "zoom-fit-best": rect(2.5, 2.5, 19, 19, 1.5, width=1.2).replace("/>", ' stroke-dasharray="2,2"/>')
                     + arrow(9.5, 9.5, 5.5, 5.5, "accent", 1.8, 3) + arrow(14.5, 9.5, 18.5, 5.5, "accent", 1.8, 3)
                     + arrow(14.5, 14.5, 18.5, 18.5, "accent", 1.8, 3) + arrow(9.5, 14.5, 5.5, 18.5, "accent", 1.8, 3),
    "zoom-in": magnifier(plus(10, 10, 3.2, "ink", 2)),
    "zoom-original": magnifier(path("M7,8.2 L8.4,7 V13", width=1.5) + dot(10.1, 8.3, 0.8) + dot(10.1, 11.8, 0.8)
                               + path("M11.8,8.2 L13.2,7 V13", width=1.5)),
    "zoom-out": magnifier(line(6.8, 10, 13.2, 10, width=2)),
}


def icon_svg(name, colours):
    body = re.sub(r"\{(\w+)\}", lambda m: colours[m.group(1)], GLYPHS[name])
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
            f"<title>{name}</title>{body}</svg>\n")


# ---------------------------------------------------------------------------
# Pictures: 4:3 scenes, the shape the image helpers expect of their placeholder.


def picture_svg(title, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="192" viewBox="0 0 256 192">'
            f"<title>{title}</title>{body}</svg>\n")


CARD = ('<defs><linearGradient id="card" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient></defs>'
        '<rect x="4" y="4" width="248" height="184" rx="18" fill="url(#card)" stroke="{edge}" stroke-width="3"/>')


def card(top, bottom, edge):
    return CARD.format(top=top, bottom=bottom, edge=edge)


def landscape(x, y, w, h, sky, hill, sun="#ffd45a", opacity=1.0):
    return (f'<g opacity="{opacity}"><rect x="{x}" y="{y}" width="{w}" height="{h}" rx="6" fill="{sky}"/>'
            f'<circle cx="{x + w * 0.74}" cy="{y + h * 0.3}" r="{h * 0.12}" fill="{sun}"/>'
            f'<path d="M{x},{y + h} L{x + w * 0.35},{y + h * 0.42} L{x + w * 0.58},{y + h * 0.72} '
            f'L{x + w * 0.76},{y + h * 0.52} L{x + w},{y + h} Z" fill="{hill}"/></g>')


def pictures():
    error = (card("#f4f1f1", "#e2d9d9", "#b03a3a")
             + landscape(64, 40, 128, 96, "#d9dde3", "#9aa3ad", "#c4c9cf")
             + '<path d="M150,40 L136,78 L152,96 L138,136" fill="none" stroke="#f4f1f1" stroke-width="8"/>'
             + '<circle cx="188" cy="140" r="26" fill="#c0392b"/>'
             + '<path d="M176,128 L200,152 M200,128 L176,152" stroke="#ffffff" stroke-width="7" stroke-linecap="round"/>')
    loading = (card("#f2f4f6", "#dfe3e8", "#8a929c")
               + landscape(64, 40, 128, 96, "#e4e8ec", "#c3cad2", "#d5dae0")
               + "".join(f'<circle cx="{104 + 24 * k}" cy="160" r="7" fill="#5b6672" opacity="{0.3 + 0.3 * k}"/>'
                         for k in range(3)))
    anaglyph = (card("#26282e", "#15161a", "#4a4f58")
                + '<g style="mix-blend-mode:screen">'
                + landscape(50, 36, 140, 104, "#5a1010", "#e0302a", "#ff8a80", 0.85)
                + landscape(66, 36, 140, 104, "#0a4048", "#20c0d0", "#8af0f8", 0.6) + "</g>"
                + '<rect x="70" y="150" width="48" height="26" rx="8" fill="#e0302a"/>'
                + '<rect x="138" y="150" width="48" height="26" rx="8" fill="#20c0d0"/>'
                + '<path d="M118,158 Q128,148 138,158" fill="none" stroke="#d9dee4" stroke-width="5"/>')
    strips_a = "".join(f'<rect x="{24 + 12 * k}" y="40" width="6" height="112" fill="#2f7fd0"/>' for k in range(6))
    strips_b = "".join(f'<rect x="{30 + 12 * k}" y="40" width="6" height="112" fill="#e0a020"/>' for k in range(6))
    interlacer = (card("#f4f6f9", "#dde3ea", "#2f7fd0")
                  + '<rect x="24" y="40" width="72" height="52" rx="4" fill="#2f7fd0"/>'
                  + '<rect x="24" y="100" width="72" height="52" rx="4" fill="#e0a020"/>'
                  + '<path d="M106,96 H140 M128,84 L142,96 L128,108" fill="none" stroke="#2b3a4a" stroke-width="7" '
                    'stroke-linecap="round" stroke-linejoin="round"/>'
                  + f'<g transform="translate(128,0)">{strips_a}{strips_b}</g>')
    deinterlacer = (card("#f3f8f5", "#d9e8df", "#2fa07a")
                    + strips_a.replace("#2f7fd0", "#2fa07a") + strips_b.replace("#e0a020", "#7a3db0")
                    + '<path d="M104,96 H138 M126,84 L140,96 L126,108" fill="none" stroke="#2b3a4a" stroke-width="7" '
                      'stroke-linecap="round" stroke-linejoin="round"/>'
                    + '<rect x="156" y="40" width="72" height="52" rx="4" fill="#2fa07a"/>'
                    + '<rect x="156" y="100" width="72" height="52" rx="4" fill="#7a3db0"/>')
    x, lines = 28.0, []
    for k in range(14):
        lines.append(f'<rect x="{x:.1f}" y="36" width="3" height="96" fill="#2b3a4a"/>')
        x += 8 + k * 1.2
    pitch = (card("#fbf7ee", "#efe4cc", "#c08a2a") + "".join(lines)
             + '<path d="M28,152 H228" stroke="#c08a2a" stroke-width="4"/>'
             + "".join(f'<path d="M{28 + 25 * k},144 V160" stroke="#c08a2a" stroke-width="3"/>' for k in range(9)))
    return {"LoadingImageError": error, "LoadingImage": loading, "Anaglyph": anaglyph,
            "Interlacer": interlacer, "Deinterlacer": deinterlacer, "PitchTest": pitch}


# ---------------------------------------------------------------------------
# Raster artwork (splash and application icon): a small anti-aliased painter
# on numpy arrays and a stroke font for the few letters the splash needs.


class Canvas:
    def __init__(self, width, height, background, samples=4):
        self.s = samples
        self.w, self.h = width, height
        ys, xs = np.mgrid[0:height * samples, 0:width * samples].astype(np.float32)
        self.x = (xs + 0.5) / samples
        self.y = (ys + 0.5) / samples
        self.rgba = np.zeros((height, width, 4), np.float32)
        self.rgba[..., :3] = background(self.x[::samples, ::samples] / width, self.y[::samples, ::samples] / height) \
            if callable(background) else np.array(background, np.float32) / 255
        self.rgba[..., 3] = 1

    def cover(self, mask):
        s = self.s
        return mask.reshape(self.h, s, self.w, s).mean(axis=(1, 3))

    def paint(self, mask, colour, opacity=1.0):
        alpha = self.cover(mask)[..., None] * opacity
        self.rgba[..., :3] = self.rgba[..., :3] * (1 - alpha) + np.array(colour[:3], np.float32) / 255 * alpha

    def segments(self, segs, width):
        mask = np.zeros(self.x.shape, bool)
        for (x1, y1), (x2, y2) in segs:
            dx, dy = x2 - x1, y2 - y1
            length2 = dx * dx + dy * dy or 1e-9
            lo_x, hi_x = min(x1, x2) - width, max(x1, x2) + width
            lo_y, hi_y = min(y1, y2) - width, max(y1, y2) + width
            c0, c1 = max(int(lo_x * self.s), 0), min(int(hi_x * self.s) + 1, self.x.shape[1])
            r0, r1 = max(int(lo_y * self.s), 0), min(int(hi_y * self.s) + 1, self.x.shape[0])
            if c0 >= c1 or r0 >= r1:
                continue
            px, py = self.x[r0:r1, c0:c1], self.y[r0:r1, c0:c1]
            t = np.clip(((px - x1) * dx + (py - y1) * dy) / length2, 0, 1)
            d2 = (px - x1 - t * dx) ** 2 + (py - y1 - t * dy) ** 2
            mask[r0:r1, c0:c1] |= d2 <= (width / 2) ** 2
        return mask

    def rounded_rect(self, x0, y0, x1, y1, r):
        cx = np.clip(self.x, x0 + r, x1 - r)
        cy = np.clip(self.y, y0 + r, y1 - r)
        return (self.x - cx) ** 2 + (self.y - cy) ** 2 <= r * r

    def disc(self, cx, cy, r):
        return (self.x - cx) ** 2 + (self.y - cy) ** 2 <= r * r

    def to_png(self):
        pixels = (np.clip(self.rgba[..., :3], 0, 1) * 255 + 0.5).astype(np.uint8)
        return png(self.w, self.h, pixels)


def arc(cx, cy, rx, ry, start, end, steps=14):
    """Points along an elliptic arc, angles in degrees, y down."""
    return [(cx + rx * math.cos(math.radians(start + (end - start) * k / steps)),
             cy + ry * math.sin(math.radians(start + (end - start) * k / steps))) for k in range(steps + 1)]


# Glyphs as polylines on a grid: cap height 10, x-height 6.5, baseline 10;
# each entry is (advance, [polyline, ...]).
FONT = {
    "T": (7.0, [[(0, 0), (7, 0)], [(3.5, 0), (3.5, 10)]]),
    "e": (6.0, [[(0.2, 6.7), (5.6, 6.7)] + arc(2.9, 6.75, 2.7, 3.25, 0, -300)]),
    "s": (5.2, [arc(2.5, 5.25, 2.1, 1.6, -10, -250, 10) + arc(2.6, 8.35, 2.1, 1.6, -70, 170, 10)]),
    "a": (5.8, [arc(2.75, 6.75, 2.7, 3.25, 0, 360, 24), [(5.45, 3.5), (5.45, 10)]]),
    "l": (2.2, [[(1, 0), (1, 10)]]),
    "o": (6.0, [arc(2.9, 6.75, 2.8, 3.25, 0, 360, 28)]),
    "m": (9.0, [[(0.5, 10), (0.5, 3.5)], [(0.5, 5.8)] + arc(2.55, 5.8, 2.05, 2.3, 180, 360, 8) + [(4.6, 10)],
                [(4.6, 5.8)] + arc(6.65, 5.8, 2.05, 2.3, 180, 360, 8) + [(8.7, 10)]]),
    "v": (5.6, [[(0, 3.5), (2.7, 10), (5.4, 3.5)]]),
    "r": (3.8, [[(0.5, 10), (0.5, 3.5)], [(0.5, 6.3)] + arc(3.2, 6.3, 2.7, 2.8, 180, 280, 6)]),
    "i": (2.2, [[(1, 3.5), (1, 10)], [(1, 0.9), (1, 1.2)]]),
    "n": (5.6, [[(0.5, 10), (0.5, 3.5)], [(0.5, 6.2)] + arc(2.75, 6.2, 2.25, 2.7, 180, 360, 10) + [(5, 10)]]),
    "c": (5.4, [arc(2.9, 6.75, 2.7, 3.25, -40, -320, 20)]),
    "t": (3.8, [[(1.3, 1), (1.3, 8.6)] + arc(2.8, 8.6, 1.5, 1.4, 180, 90, 5), [(0, 3.5), (3.4, 3.5)]]),
    "u": (5.6, [[(0.5, 3.5), (0.5, 7.3)] + arc(2.75, 7.3, 2.25, 2.7, 180, 0, 10), [(5, 3.5), (5, 10)]]),
    "p": (5.8, [[(0.5, 3.5), (0.5, 13)], arc(3, 6.75, 2.5, 3.25, 0, 360, 24)]),
    "y": (5.6, [[(0, 3.5), (2.8, 10)], [(5.4, 3.5), (2.2, 13)]]),
    "f": (3.8, [[(1.3, 10), (1.3, 2)] + arc(2.9, 2, 1.6, 1.6, 180, 300, 5), [(0, 3.6), (3.4, 3.6)]]),
    "w": (8.0, [[(0, 3.5), (2, 10), (3.9, 4), (5.8, 10), (7.8, 3.5)]]),
    "h": (5.6, [[(0.5, 0), (0.5, 10)], [(0.5, 6.2)] + arc(2.75, 6.2, 2.25, 2.7, 180, 360, 10) + [(5, 10)]]),
    "d": (5.8, [arc(2.75, 6.75, 2.5, 3.25, 0, 360, 24), [(5.25, 0), (5.25, 10)]]),
    "g": (5.8, [arc(2.75, 6.75, 2.5, 3.25, 0, 360, 24), [(5.25, 3.5), (5.25, 11)] + arc(2.8, 11, 2.45, 2, 0, 150, 6)]),
    "b": (5.8, [[(0.5, 0), (0.5, 10)], arc(3, 6.75, 2.5, 3.25, 0, 360, 24)]),
    "k": (5.2, [[(0.5, 0), (0.5, 10)], [(4.8, 3.5), (0.5, 7.5)], [(2, 6.2), (5, 10)]]),
    "0": (6.0, [arc(3, 5, 2.7, 5, 0, 360, 28)]),
    "1": (4.2, [[(0.4, 2.4), (2.6, 0), (2.6, 10)]]),
    "2": (6.0, [arc(3, 3, 2.6, 2.6, 190, 370, 10) + [(0.4, 10), (5.8, 10)]]),
    "3": (6.0, [arc(2.9, 2.7, 2.5, 2.6, 200, 450, 12)[:-1] + arc(2.9, 7.35, 2.7, 2.65, -90, 160, 12)]),
    "4": (6.0, [[(4.4, 10), (4.4, 0), (0, 7), (5.9, 7)]]),
    "5": (6.0, [[(5.4, 0), (1, 0), (0.6, 4.6)] + arc(2.9, 7, 2.7, 3, 220, 500, 14)[3:]]),
    "6": (6.0, [arc(3, 7.1, 2.6, 2.9, 0, 360, 20), arc(5.7, 6.7, 5.2, 6.7, 180, 260, 8)]),
    "7": (6.0, [[(0.2, 0), (5.8, 0), (2, 10)]]),
    "8": (6.0, [arc(3, 2.6, 2.2, 2.4, 0, 360, 18), arc(3, 7.4, 2.7, 2.6, 0, 360, 20)]),
    "9": (6.0, [arc(3, 2.9, 2.6, 2.9, 0, 360, 20), arc(0.3, 3.3, 5.2, 6.7, 0, 80, 8)]),
    ".": (2.4, [[(1.1, 9.6), (1.1, 9.8)]]),
    "-": (4.4, [[(0.4, 6.2), (3.8, 6.2)]]),
    " ": (3.4, []),
}


def text_segments(text, x, y, size, tracking=0.6):
    """Polyline segments of the text with its baseline at y, cap height size."""
    scale = size / 10
    segs = []
    for ch in text:
        advance, strokes = FONT[ch]
        for polyline in strokes:
            pts = [(x + px * scale, y + (py - 10) * scale) for px, py in polyline]
            segs.extend(zip(pts, pts[1:]))
        x += (advance + tracking) * scale
    return segs, x


def text_width(text, size, tracking=0.6):
    return sum(FONT[ch][0] + tracking for ch in text) * size / 10 - tracking * size / 10


def logo(canvas, x, y, size):
    """The program's mark: a rounded square of interleaved views under a row of lenses."""
    s = size / 24
    canvas.paint(canvas.rounded_rect(x + 1 * s, y + 1 * s, x + 23 * s, y + 23 * s, 5 * s), (47, 127, 208))
    for k in range(5):
        colour = (255, 255, 255) if k % 2 == 0 else (255, 212, 90)
        sx = x + (6.5 + 2.75 * k) * s
        canvas.paint(canvas.segments([((sx, y + 10 * s), (sx, y + 19 * s))], 1.9 * s), colour)
    bumps = []
    for k in range(4):
        bumps += arc(x + (6.25 + 3.5 * (k + 0.5)) * s, y + 8 * s, 1.75 * s, 1.75 * s, 180, 360, 8)
    canvas.paint(canvas.segments(list(zip(bumps, bumps[1:])), 1.7 * s), (255, 255, 255))


def splash(version):
    width, height = 640, 360

    def background(u, v):
        top = np.array([24, 38, 58], np.float32) / 255
        bottom = np.array([12, 18, 28], np.float32) / 255
        return top * (1 - v[..., None]) + bottom * v[..., None]

    canvas = Canvas(width, height, background)
    # A lens sheet in profile across the foot of the picture, with its print strips.
    for k in range(48):
        colour = (47, 127, 208) if k % 2 == 0 else (224, 160, 32)
        x = 8 + k * 13.0
        canvas.paint(canvas.rounded_rect(x, 300, x + 6.5, 352, 1), colour, 0.55)
    bumps = []
    for k in range(24):
        bumps += arc(8 + 26 * k + 13, 300, 13, 13, 180, 360, 10)
    canvas.paint(canvas.segments(list(zip(bumps, bumps[1:])), 2.5), (217, 222, 228), 0.8)
    logo(canvas, 52, 92, 120)
    segs, _ = text_segments("Tessaloom", 200, 170, 58, 0.9)
    canvas.paint(canvas.segments(segs, 7.0), (240, 243, 246))
    segs, _ = text_segments("lenticular prints from views", 204, 214, 17)
    canvas.paint(canvas.segments(segs, 2.0), (150, 170, 195))
    label = f"version {version}"
    segs, _ = text_segments(label, width - 40 - text_width(label, 15), 40, 15)
    canvas.paint(canvas.segments(segs, 1.9), (217, 222, 228))
    return canvas.to_png()


def app_icon(size):
    canvas = Canvas(size, size, (0, 0, 0), samples=4 if size >= 64 else 8)
    canvas.rgba[..., 3] = 0
    mask = canvas.rounded_rect(size / 24, size / 24, size * 23 / 24, size * 23 / 24, size * 5 / 24)
    canvas.rgba[..., 3] = canvas.cover(mask)
    logo(canvas, 0, 0, size)
    pixels = np.dstack([(np.clip(canvas.rgba[..., :3], 0, 1) * 255 + 0.5).astype(np.uint8),
                        (canvas.rgba[..., 3] * 255 + 0.5).astype(np.uint8)])
    return png(size, size, pixels)


def png(width, height, pixels):
    """PNG bytes of an 8-bit RGB or RGBA array of shape (height, width, channels)."""
    channels = pixels.shape[2]
    rows = b"".join(b"\0" + pixels[y].tobytes() for y in range(height))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    colour_type = 6 if channels == 4 else 2
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def ico(images):
    """A Windows icon file holding PNG images, given as (size, bytes) pairs."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return header + entries + data


def project_version(top):
    text = (top / "CMakeLists.txt").read_text()
    return re.search(r"project\(\w+ VERSION ([0-9.]+)", text).group(1)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    top = root / "src" / "resources"
    files = []

    def write(rel, data):
        path = top / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data if isinstance(data, bytes) else data.encode("ascii"))
        files.append(rel)

    assert len(ICONS) == 92 and set(ICONS) == set(GLYPHS), sorted(set(ICONS) ^ set(GLYPHS))
    for style, look in STYLES.items():
        write(f"icons/{style}/index.theme",
              f"[Icon Theme]\nName={style}\nComment={look['comment']}\nDirectories=actions/24\n\n"
              "[actions/24]\nSize=24\nContext=Actions\nType=Scalable\n")
        write(f"icons/{style}/style.qss", look["qss"])
        for name in ICONS:
            write(f"icons/{style}/actions/24/{name}.svg", icon_svg(name, look["colours"]))
    for name, body in pictures().items():
        write(f"images/{name}.svg", picture_svg(name, body))
    write("splash/Splash.png", splash(project_version(root)))
    bundle = "".join(f'        <file alias="{rel.replace("images/", "resources/images/", 1).replace("splash/", "resources/splash/", 1)}">'
                     f"../resources/{rel}</file>\n" for rel in files)
    (top.parent / "tessaloom" / "tessaloom.qrc").write_text(
        f'<!DOCTYPE RCC>\n<RCC version="1.0">\n    <qresource prefix="/">\n{bundle}    </qresource>\n</RCC>\n')
    write("tessaloom.ico", ico([(size, app_icon(size)) for size in (16, 32, 48, 256)]))
    (top.parent / "tessaloom" / "resources.qrc").write_text(
        '<!DOCTYPE RCC>\n<RCC version="1.0">\n    <qresource prefix="/">\n'
        '        <file alias="tessaloom.ico">../resources/tessaloom.ico</file>\n    </qresource>\n</RCC>\n')


if __name__ == "__main__":
    main()
