#!/usr/bin/env python3
"""Writes the program's artwork under src/resources: the two icon themes
(one SVG per action icon), their style sheets, the pictures and the
application icon, plus the Qt resource files that embed them."""
import pathlib
import struct
import zlib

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

STYLES = {
    "light-style": {"comment": "Light Icon themes", "ink": "#2b3a4a", "accent": "#2f7fd0",
                    "qss": "QWidget { background: #f4f5f7; color: #1d232b; }\n"
                           "QToolTip { background: #ffffff; color: #1d232b; border: 1px solid #b9c0c8; }\n"},
    "dark-style": {"comment": "Dark Icon themes", "ink": "#d9dee4", "accent": "#5fa8ee",
                   "qss": "QWidget { background: #23272e; color: #e3e6ea; }\n"
                          "QToolTip { background: #2f343c; color: #e3e6ea; border: 1px solid #4a515b; }\n"},
}


def icon_svg(name, ink, accent):
    # A framed glyph: the lenticular stripes tell the icons apart by their name's hash.
    seed = sum((i + 1) * ord(c) for i, c in enumerate(name))
    stripes = "".join(
        f'<rect x="{5 + 3 * i}" y="{6 + (seed >> i) % 4}" width="2" height="{10 - (seed >> (i + 2)) % 4}" '
        f'fill="{accent if (seed >> i) & 1 else ink}"/>' for i in range(5))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
            f'<rect x="2.5" y="2.5" width="19" height="19" rx="3" fill="none" stroke="{ink}" stroke-width="1.5"/>'
            f'{stripes}<title>{name}</title></svg>\n')


def picture_svg(title, colour):
    # Pictures are 4:3, the shape the image helpers expect of their placeholder.
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="192" viewBox="0 0 256 192">'
            f'<rect x="8" y="8" width="240" height="176" rx="24" fill="{colour}"/>'
            + "".join(f'<rect x="{32 + 24 * i}" y="32" width="12" height="128" fill="#ffffff" opacity="0.6"/>'
                      for i in range(8))
            + f'<title>{title}</title></svg>\n')


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    top = pathlib.Path(__file__).resolve().parent.parent / "src" / "resources"
    files = []

    def write(rel, data):
        path = top / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data if isinstance(data, bytes) else data.encode())
        files.append(rel)

    for style, look in STYLES.items():
        write(f"icons/{style}/index.theme",
              f"[Icon Theme]\nName={style}\nComment={look['comment']}\nDirectories=actions/24\n\n"
              "[actions/24]\nSize=24\nContext=Actions\nType=Scalable\n")
        write(f"icons/{style}/style.qss", look["qss"])
        for name in ICONS:
            write(f"icons/{style}/actions/24/{name}.svg", icon_svg(name, look["ink"], look["accent"]))
    pictures = {"LoadingImageError": "#b03a3a", "LoadingImage": "#8a929c", "Anaglyph": "#7a3db0",
                "Interlacer": "#2f7fd0", "Deinterlacer": "#2fa07a", "PitchTest": "#c08a2a"}
    for name, colour in pictures.items():
        write(f"images/{name}.svg", picture_svg(name, colour))
    write("splash/Splash.png", png(320, 180, lambda x, y: ((x * 7) % 256 if (x // 8) % 2 else 40, 90 + y // 2, 200)))
    bundle = "".join(f'        <file alias="{rel.replace("images/", "resources/images/", 1).replace("splash/", "resources/splash/", 1)}">'
                     f"../resources/{rel}</file>\n" for rel in files)
    (top.parent / "tessaloom" / "tessaloom.qrc").write_text(
        f'<!DOCTYPE RCC>\n<RCC version="1.0">\n    <qresource prefix="/">\n{bundle}    </qresource>\n</RCC>\n')
    ico = png(32, 32, lambda x, y: (40, 120, 210) if (x // 4) % 2 else (240, 240, 240))
    # A Windows icon file holding one PNG image.
    write("tessaloom.ico", struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 32, len(ico), 22)
          + ico)
    (top.parent / "tessaloom" / "resources.qrc").write_text(
        '<!DOCTYPE RCC>\n<RCC version="1.0">\n    <qresource prefix="/">\n'
        '        <file alias="tessaloom.ico">../resources/tessaloom.ico</file>\n    </qresource>\n</RCC>\n')


if __name__ == "__main__":
    main()
