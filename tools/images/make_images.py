#!/usr/bin/env python3
"""Draws the skin images of Quillbox into plugin/skin/.

Everything is drawn with ImageMagick's `convert` at four times the final size and
scaled down, which gives smooth edges without a rasteriser of our own. Text uses the
WenQuanYi Micro Hei font. The PNGs carry no time stamps, so running the script again
on the same machine gives the same files.

    python3 tools/images/make_images.py [--out plugin/skin]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SS = 4  # supersampling factor

BLUE = "#3691e4"
BLUE_DARK = "#2a7fd0"
STAMP_RED = "#d8332b"

FONT_CANDIDATES = [
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
]


def find_font():
    for path in FONT_CANDIDATES:
        if os.path.exists(path):
            return path
    try:
        out = subprocess.run(["fc-match", "-f", "%{file}", "WenQuanYi Micro Hei"],
                             capture_output=True, text=True, check=True).stdout.strip()
        if out and os.path.exists(out):
            return out
    except (OSError, subprocess.CalledProcessError):
        pass
    sys.exit("make_images: the WenQuanYi Micro Hei font is needed (fonts-wqy-microhei)")


FONT = None

# No date/time chunks and no metadata: the output depends only on the drawing.
PNG_OUT = ["+repage", "-strip", "-define", "png:exclude-chunks=date,time,tIME,tEXt,zTXt,iTXt",
           "-define", "png:compression-level=9"]


def convert(args, out):
    os.makedirs(os.path.dirname(out), exist_ok=True)
    cmd = ["convert"] + args
    if out.endswith(".png"):
        cmd += PNG_OUT + ["PNG32:" + out]
    else:
        cmd += [out]
    subprocess.run(cmd, check=True)


def s(v):
    """Scales a coordinate of the final image to the supersampled canvas."""
    return v * SS


def canvas(w, h, color="none"):
    return ["-size", f"{s(w)}x{s(h)}", f"xc:{color}"]


def down(w, h):
    return ["-filter", "Lanczos", "-resize", f"{w}x{h}!"]


def text(t, size, color, x=0, y=0, gravity="center", weight_stroke=0.0, kerning=0):
    args = ["-font", FONT, "-pointsize", str(s(size)), "-fill", color, "-gravity", gravity]
    if kerning:
        args += ["-kerning", str(s(kerning))]
    if weight_stroke:
        args += ["-stroke", color, "-strokewidth", str(s(weight_stroke))]
    else:
        args += ["-stroke", "none"]
    args += ["-annotate", f"+{s(x)}+{s(y)}" if x >= 0 and y >= 0 else f"{s(x):+}{s(y):+}", t]
    return args + ["-gravity", "northwest", "-stroke", "none"]


def draw(cmd):
    return ["-draw", cmd]


# --- stamps -----------------------------------------------------------------------------

def stamp(out, w, h, label, font_size, kerning):
    """A red oval ink stamp: a heavy outer ring, a thin inner ring, the word in the middle.

    The ink is a little transparent, slightly turned and speckled so that it reads as
    stamped rather than printed; the speckle uses a fixed seed.
    """
    cx, cy = w / 2, h / 2
    rx, ry = w / 2 - 3.2, h / 2 - 3.0
    a = canvas(w, h)
    a += ["-fill", "none", "-stroke", STAMP_RED, "-strokewidth", str(s(1.8))]
    a += draw(f"ellipse {s(cx)},{s(cy)} {s(rx)},{s(ry)} 0,360")
    a += ["-strokewidth", str(s(0.7))]
    a += draw(f"ellipse {s(cx)},{s(cy)} {s(rx - 2.6)},{s(ry - 2.6)} 0,360")
    a += text(label, font_size, STAMP_RED, 0, 0, weight_stroke=0.35, kerning=kerning)
    a += ["-background", "none", "-rotate", "-5", "-gravity", "center",
          "-extent", f"{s(w)}x{s(h)}", "-gravity", "northwest"]
    a += down(w, h)
    a += ["-channel", "A", "-evaluate", "multiply", "0.9", "+channel"]
    # Multiply the alpha by a sparse random mask: small pale spots in the ink.
    a += ["(", "-size", f"{w}x{h}", "xc:white", "-seed", "11", "+noise", "Random",
          "-colorspace", "gray", "-threshold", "4%", "-blur", "0x0.5", ")",
          "-channel", "A", "-compose", "multiply", "-composite", "+channel"]
    convert(a, out)


# --- empty state --------------------------------------------------------------------------

def empty_state(out, w, h):
    """An empty tray with a soft shadow and the notice below it, centred on white."""
    cx = w / 2
    top = h / 2 - 78
    line = "#b9c6d6"
    fill = "#eef3f9"
    a = canvas(w, h, "white")
    # shadow
    a += ["-fill", "#e9eef5", "-stroke", "none"]
    a += draw(f"ellipse {s(cx)},{s(top + 112)} {s(82)},{s(9)} 0,360")
    # back wall of the tray
    a += ["-fill", "#f6f9fc", "-stroke", line, "-strokewidth", str(s(1.6))]
    a += draw("polygon " + " ".join(f"{s(x)},{s(y)}" for x, y in [
        (cx - 52, top + 30), (cx + 52, top + 30), (cx + 70, top + 62), (cx - 70, top + 62)]))
    # two sheets peeking out, to say "nothing left in here"
    a += ["-fill", "white"]
    a += draw(f"roundrectangle {s(cx - 34)},{s(top + 8)} {s(cx + 22)},{s(top + 56)} {s(3)},{s(3)}")
    a += draw(f"roundrectangle {s(cx - 22)},{s(top)} {s(cx + 34)},{s(top + 50)} {s(3)},{s(3)}")
    a += ["-stroke", "#d3dce7", "-strokewidth", str(s(1.4))]
    for i in range(3):
        y = top + 14 + i * 9
        a += draw(f"line {s(cx - 12)},{s(y)} {s(cx + 24 - (i == 2) * 14)},{s(y)}")
    # front of the tray with its slot
    a += ["-fill", fill, "-stroke", line, "-strokewidth", str(s(1.6))]
    a += draw("polygon " + " ".join(f"{s(x)},{s(y)}" for x, y in [
        (cx - 70, top + 62), (cx - 24, top + 62), (cx - 18, top + 74), (cx + 18, top + 74),
        (cx + 24, top + 62), (cx + 70, top + 62), (cx + 70, top + 100), (cx - 70, top + 100)]))
    # a small accent dot in the product's blue
    a += ["-fill", BLUE, "-stroke", "none"]
    a += draw(f"circle {s(cx + 58)},{s(top + 10)} {s(cx + 61)},{s(top + 10)}")
    a += ["-fill", "#9fc9f2"]
    a += draw(f"circle {s(cx - 66)},{s(top + 22)} {s(cx - 64)},{s(top + 22)}")
    a += text("暂无需要处理的内容", 14, "#8a96a8", 0, 72)
    convert(a + down(w, h), out)


# --- buttons ----------------------------------------------------------------------------

def rounded_button(out, w, h, fill, stroke, radius=4):
    a = canvas(w, h)
    a += ["-fill", fill, "-stroke", stroke if stroke else "none", "-strokewidth", str(s(1))]
    a += draw(f"roundrectangle {s(0.5)},{s(0.5)} {s(w - 0.5)},{s(h - 0.5)} {s(radius)},{s(radius)}")
    convert(a + down(w, h), out)


def caption_glyph(kind, w, h, color):
    """Drawing commands of a title-bar glyph centred in a w x h button."""
    cx, cy = w / 2, h / 2
    g = 5.0  # half size of the glyph
    args = ["-fill", "none", "-stroke", color, "-strokewidth", str(s(1.1))]
    if kind == "min":
        args += draw(f"line {s(cx - g)},{s(cy + 0.5)} {s(cx + g)},{s(cy + 0.5)}")
    elif kind == "max":
        args += draw(f"rectangle {s(cx - g)},{s(cy - g)} {s(cx + g)},{s(cy + g)}")
    elif kind == "restore":
        args += draw(f"rectangle {s(cx - g)},{s(cy - g + 2.5)} {s(cx + g - 2.5)},{s(cy + g)}")
        args += draw(f"polyline {s(cx - g + 2.5)},{s(cy - g + 2.5)} {s(cx - g + 2.5)},{s(cy - g)} "
                     f"{s(cx + g)},{s(cy - g)} {s(cx + g)},{s(cy + g - 2.5)} "
                     f"{s(cx + g - 2.5)},{s(cy + g - 2.5)}")
    elif kind == "close":
        args += draw(f"line {s(cx - g)},{s(cy - g)} {s(cx + g)},{s(cy + g)}")
        args += draw(f"line {s(cx + g)},{s(cy - g)} {s(cx - g)},{s(cy + g)}")
    return args


def caption_button(out, kind, state, w=46, h=40, dark=False):
    """Title-bar buttons: white glyphs on the blue bar (or grey on a white bar when dark)."""
    glyph = "#5a6474" if dark else "white"
    if kind == "close":
        back = {"n": "none", "h": "#e5483e", "p": "#c73a31"}[state]
        if state != "n":
            glyph = "white"
    elif dark:
        back = {"n": "none", "h": "#0000000f", "p": "#0000001f"}[state]
    else:
        back = {"n": "none", "h": "#ffffff2e", "p": "#00000024"}[state]
    a = canvas(w, h, back)
    a += caption_glyph(kind, w, h, glyph)
    convert(a + down(w, h), out)


# --- tabs, progress -----------------------------------------------------------------------

def tab_image(out, w, h, bar, bar_w):
    a = canvas(w, h)
    a += ["-fill", bar, "-stroke", "none"]
    x0 = (w - bar_w) / 2
    a += draw(f"roundrectangle {s(x0)},{s(h - 3)} {s(x0 + bar_w)},{s(h + 2)} {s(1.5)},{s(1.5)}")
    convert(a + down(w, h), out)


def progress_fore(out, w, h):
    a = canvas(w, h)
    a += ["-fill", BLUE, "-stroke", "none"]
    a += draw(f"roundrectangle 0,0 {s(w) - 1},{s(h) - 1} {s(h / 2)},{s(h / 2)}")
    convert(a + down(w, h), out)


# --- the product icon ---------------------------------------------------------------------

def product_icon(png_out, ico_out, logo_out):
    """A blue rounded square holding a white form sheet with a check mark seal."""
    n = 64  # design grid; drawn at 256
    k = 256 / n
    def p(v):
        return v * k
    # sheet with a folded corner
    a = ["(", "-size", "256x256", "gradient:#52a8f2-#2478cc", ")",
         "(", "-size", "256x256", "xc:black", "-fill", "white",
         "-draw", f"roundrectangle {p(2)},{p(2)} {p(62)},{p(62)} {p(13)},{p(13)}", ")",
         "-alpha", "off", "-compose", "CopyOpacity", "-composite", "-compose", "over"]
    a += ["-fill", "white", "-stroke", "none"]
    a += draw("polygon " + " ".join(f"{p(x)},{p(y)}" for x, y in [
        (17, 12), (38, 12), (47, 21), (47, 52), (17, 52)]))
    a += ["-fill", "#cfe4f9"]
    a += draw("polygon " + " ".join(f"{p(x)},{p(y)}" for x, y in [(38, 12), (38, 21), (47, 21)]))
    a += ["-stroke", "#8fbfee", "-strokewidth", str(p(2.4))]
    for y, x1 in ((26, 40), (32, 40), (38, 32)):
        a += draw(f"stroke-linecap round line {p(23)},{p(y)} {p(x1)},{p(y)}")
    # check mark seal
    a += ["-stroke", "white", "-strokewidth", str(p(2)), "-fill", "#f08a24"]
    a += draw(f"circle {p(45)},{p(46)} {p(45)},{p(36)}")
    a += ["-fill", "none", "-stroke", "white", "-strokewidth", str(p(2.6))]
    a += draw("stroke-linecap round stroke-linejoin round "
              f"polyline {p(40.5)},{p(46.5)} {p(43.8)},{p(49.8)} {p(49.5)},{p(42.5)}")
    convert(a, png_out)
    subprocess.run(["convert", png_out, "-define", "icon:auto-resize=256,48,32,24,16",
                    ico_out], check=True)
    convert([png_out, "-filter", "Lanczos", "-resize", "20x20"], logo_out)


def main():
    global FONT
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "plugin", "skin"))
    args = parser.parse_args()
    if not shutil.which("convert"):
        sys.exit("make_images: ImageMagick's convert is needed")
    FONT = find_font()
    root = os.path.abspath(args.out)
    q = os.path.join(root, "Quillbox")

    stamp(os.path.join(q, "ActivityEnd.png"), 86, 34, "已过期", 13, 2)
    stamp(os.path.join(q, "ActivityBad.png"), 58, 34, "无效", 13, 3)
    empty_state(os.path.join(q, "nonfiles.png"), 916, 330)

    # Report/re-upload buttons of the form and upload pages (black caption on them).
    rounded_button(os.path.join(root, "upload_report_n.png"), 80, 28, "#ffffff", "#c5d3e2")
    rounded_button(os.path.join(root, "upload_report_h.png"), 80, 28, "#eaf4fd", BLUE)
    rounded_button(os.path.join(root, "upload_report_p.png"), 80, 28, "#d4e8fb", BLUE_DARK)

    # Primary (blue) and secondary (outlined) buttons of the pages and dialogs.
    for state, fill in (("n", BLUE), ("h", "#4ea2ec"), ("p", BLUE_DARK), ("d", "#b7d5f2")):
        rounded_button(os.path.join(q, f"btn_primary_{state}.png"), 96, 32, fill, None)
    for state, fill, stroke in (("n", "#ffffff", "#cfd8e3"), ("h", "#f3f8fd", BLUE),
                                ("p", "#e4effa", BLUE_DARK)):
        rounded_button(os.path.join(q, f"btn_secondary_{state}.png"), 96, 32, fill, stroke)

    for kind in ("close", "min", "max", "restore"):
        for state in ("n", "h", "p"):
            caption_button(os.path.join(q, f"sys_{kind}_{state}.png"), kind, state)
    for state in ("n", "h", "p"):
        caption_button(os.path.join(q, f"dlg_close_{state}.png"), "close", state, 40, 36, dark=True)

    tab_image(os.path.join(q, "tab_selected.png"), 128, 44, BLUE, 36)
    tab_image(os.path.join(q, "tab_hot.png"), 128, 44, "#cfe3f7", 36)
    progress_fore(os.path.join(q, "progress_fore.png"), 300, 8)

    product_icon(os.path.join(q, "Quillbox.png"), os.path.join(q, "Quillbox.ico"),
                 os.path.join(q, "logo.png"))


if __name__ == "__main__":
    main()
