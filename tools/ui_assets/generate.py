#!/usr/bin/env python3
"""Draws the front end's images, animations and background video from one seat drawing.

Writes into apps/simracing/ui/public/. The output is committed, so the build needs none of the
tools used here: rsvg-convert (librsvg2-bin), ImageMagick's convert (imagemagick) and ffmpeg.
Run it again after changing the drawing: `python3 tools/ui_assets/generate.py`.
"""
import math
import pathlib
import shutil
import subprocess
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
PUBLIC = ROOT / "apps/simracing/ui/public"
CONVERT = "/usr/bin/convert"  # ImageMagick itself, not a wrapper earlier in PATH

SHELL = "#2b3238"
EDGE = "#46525c"
DARK = "#1c2125"
FRAME = "#5b6670"

# Each brand folder: its accent colour and whether it ships a logo.
BRANDS = {
    "orvik": {"accent": "#2a8fd6", "glow": "#8cc8f0", "logo": "ORVIK"},
    "quentara": {"accent": "#48c774", "glow": "#a6ecbf", "logo": "QUENTARA"},
    "generic": {"accent": "#8a96a0", "glow": "#cdd3d8", "logo": None},
}

# Zone centres per view, on a 600 x 700 canvas.
SIDE_BACK_ZONES = [(236, 250), (250, 330)]
SIDE_SEAT_ZONES = [(330, 452), (410, 448)]
TOP_SEAT_ZONES = [(235, 260), (365, 260), (235, 400), (365, 400)]
BACK_ZONES = [(235, 300), (365, 300), (235, 420), (365, 420)]


def svg(body, width=600, height=700):
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}">{body}</svg>'
    )


def zone(x, y, accent, r=26, opacity=1.0):
    return (
        f'<g opacity="{opacity:.3f}"><circle cx="{x}" cy="{y}" r="{r}" fill="{DARK}" '
        f'stroke="{accent}" stroke-width="4"/><circle cx="{x}" cy="{y}" r="{r * 0.38:.1f}" '
        f'fill="{accent}"/></g>'
    )


def side_view(accent):
    """The seat from its left side: backrest leaning back, cushion, rails and the transducers."""
    return (
        f'<g stroke-linejoin="round">'
        f'<path d="M250 560 L300 640 M430 560 L400 640 M220 640 L480 640" stroke="{FRAME}" '
        f'stroke-width="14" stroke-linecap="round" fill="none"/>'
        f'<rect x="200" y="540" width="270" height="26" rx="10" fill="{FRAME}"/>'
        f'<path d="M160 110 Q170 70 215 72 L275 80 Q305 86 300 130 L292 430 Q290 470 250 480 '
        f'L215 482 Q180 482 178 440 Z" fill="{SHELL}" stroke="{EDGE}" stroke-width="6"/>'
        f'<ellipse cx="233" cy="135" rx="22" ry="30" fill="{DARK}" stroke="{EDGE}" stroke-width="4"/>'
        f'<path d="M190 430 Q200 410 250 412 L460 420 Q495 424 492 460 L488 500 Q484 530 450 532 '
        f'L230 540 Q192 540 188 505 Z" fill="{SHELL}" stroke="{EDGE}" stroke-width="6"/>'
        f'<path d="M185 170 L195 440 M250 418 L470 428" stroke="{accent}" stroke-width="3" '
        f'stroke-dasharray="10 8" fill="none"/>'
        + "".join(zone(x, y, accent, 22) for x, y in SIDE_BACK_ZONES + SIDE_SEAT_ZONES)
        + "</g>"
    )


def top_view(accent, zone_opacity=1.0):
    """The seat from above: the backrest as a band at the top, the cushion with its bolsters."""
    return (
        f'<g stroke-linejoin="round">'
        f'<path d="M150 130 Q300 90 450 130 L440 185 Q300 160 160 185 Z" fill="{SHELL}" '
        f'stroke="{EDGE}" stroke-width="6"/>'
        f'<path d="M140 190 Q300 160 460 190 L480 470 Q470 540 400 560 L200 560 Q130 540 120 470 Z" '
        f'fill="{SHELL}" stroke="{EDGE}" stroke-width="6"/>'
        f'<path d="M185 215 Q300 195 415 215 L425 470 Q410 515 300 520 Q190 515 175 470 Z" '
        f'fill="{DARK}" stroke="{accent}" stroke-width="3" stroke-dasharray="10 8"/>'
        + "".join(zone(x, y, accent, 30, zone_opacity) for x, y in TOP_SEAT_ZONES)
        + "</g>"
    )


def back_view(accent, zone_opacity=1.0):
    """The seat from the front: headrest, shoulders, backrest zones and the cushion edge."""
    return (
        f'<g stroke-linejoin="round">'
        f'<path d="M175 120 Q300 60 425 120 L440 230 Q470 250 470 300 L455 520 Q440 560 400 565 '
        f'L200 565 Q160 560 145 520 L130 300 Q130 250 160 230 Z" fill="{SHELL}" stroke="{EDGE}" '
        f'stroke-width="6"/>'
        f'<rect x="262" y="120" width="76" height="40" rx="18" fill="{DARK}" stroke="{EDGE}" stroke-width="4"/>'
        f'<path d="M195 240 Q300 215 405 240 L410 500 Q300 520 190 500 Z" fill="{DARK}" '
        f'stroke="{accent}" stroke-width="3" stroke-dasharray="10 8"/>'
        f'<path d="M140 560 Q300 600 460 560 L470 610 Q300 650 130 610 Z" fill="{SHELL}" '
        f'stroke="{EDGE}" stroke-width="6"/>'
        f'<path d="M230 640 L220 670 M370 640 L380 670" stroke="{FRAME}" stroke-width="12" stroke-linecap="round"/>'
        + "".join(zone(x, y, accent, 30, zone_opacity) for x, y in BACK_ZONES)
        + "</g>"
    )


def waves(points, glow, phase, base_r=26):
    """Rings spreading from each zone; `phase` runs 0..1 over one loop."""
    rings = []
    for x, y in points:
        for k in range(2):
            p = (phase + k / 2) % 1.0
            r = base_r + p * 60
            rings.append(
                f'<circle cx="{x}" cy="{y}" r="{r:.1f}" fill="none" stroke="{glow}" '
                f'stroke-width="{6 * (1 - p) + 1:.1f}" opacity="{(1 - p):.3f}"/>'
            )
        rings.append(f'<circle cx="{x}" cy="{y}" r="{base_r * 0.9:.1f}" fill="{glow}" opacity="0.55"/>')
    return "".join(rings)


def render_png(text, path, width):
    path.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as handle:
        handle.write(text)
    subprocess.run(["rsvg-convert", "-w", str(width), "-o", str(path), handle.name], check=True)
    pathlib.Path(handle.name).unlink()


def render_gif(frames, path, width, delay_cs=8, plays=0):
    """`frames` are SVG texts; transparent background, played `plays` times (0: for ever).

    A GIF plays once plus the repeats its looping extension names (0: for ever), then rests on
    its last frame. ImageMagick's `-loop N` writes N - 1 repeats, and no extension for 1.
    """
    path.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        names = []
        for index, text in enumerate(frames):
            name = pathlib.Path(tmp) / f"f{index:03}.png"
            render_png(text, name, width)
            names.append(str(name))
        subprocess.run(
            [CONVERT, "-dispose", "previous", "-delay", str(delay_cs), "-loop", str(plays), *names,
             "-colors", "64", str(path)],
            check=True,
        )


def logo_svg(word, accent, width=320, height=64):
    return svg(
        f'<rect x="4" y="12" width="40" height="40" rx="10" fill="none" stroke="{accent}" stroke-width="6"/>'
        f'<circle cx="24" cy="32" r="7" fill="{accent}"/>'
        f'<text x="60" y="45" font-family="Figtree, sans-serif" font-size="34" font-weight="700" '
        f'letter-spacing="6" fill="#ffffff">{word}</text>',
        width,
        height,
    )


def background_logo_svg(accent):
    return svg(
        f'<g opacity="0.18" fill="none" stroke="{accent}" stroke-width="14">'
        f'<rect x="100" y="150" width="400" height="400" rx="90"/><circle cx="300" cy="350" r="80"/>'
        f'<circle cx="300" cy="350" r="20" fill="{accent}"/></g>'
    )


def brand_assets(name, accent, glow, word):
    chair_dir = PUBLIC / "chair-images" / name
    anim_dir = PUBLIC / "animations" / name
    if word:
        (chair_dir).mkdir(parents=True, exist_ok=True)
        (chair_dir / "logo.svg").write_text(logo_svg(word, accent))
        (chair_dir / "background_logo.svg").write_text(background_logo_svg(accent))
    render_png(svg(side_view(accent)), chair_dir / "didevore.png", 600)
    render_png(svg(back_view(accent)), chair_dir / "didevore_back_view.png", 600)
    render_png(svg(top_view(accent)), chair_dir / "didevore_top_view.png", 600)

    # The effects page's view animations play once each time the page's state changes: a round
    # of waves, then the still drawing, where they rest.
    steps = [i / 12 for i in range(12)]
    render_gif([svg(top_view(accent) + waves(TOP_SEAT_ZONES, glow, p, 30)) for p in steps]
               + [svg(top_view(accent))], anim_dir / "didevore_top_view.gif", 420, plays=1)
    render_gif([svg(back_view(accent) + waves(BACK_ZONES, glow, p, 30)) for p in steps]
               + [svg(back_view(accent))], anim_dir / "didevore_back_view.gif", 420, plays=1)
    render_gif([svg(waves(SIDE_SEAT_ZONES, glow, p, 22)) for p in steps],
               anim_dir / "didevore_effect_bottom.gif", 600)
    render_gif([svg(waves(SIDE_BACK_ZONES, glow, p, 22)) for p in steps],
               anim_dir / "didevore_effect_top.gif", 600)
    fade = [i / 9 for i in range(10)]
    render_gif([svg(f'<g opacity="{1 - t:.2f}">{top_view(accent)}</g><g opacity="{t:.2f}">{back_view(accent)}</g>')
                for t in fade], anim_dir / "didevore_switch_to_back.gif", 420, plays=1)
    render_gif([svg(f'<g opacity="{1 - t:.2f}">{back_view(accent)}</g><g opacity="{t:.2f}">{top_view(accent)}</g>')
                for t in fade], anim_dir / "didevore_switch_to_seat.gif", 420, plays=1)
    # Over the tour's background video: a few rounds of waves to start with, then the still side
    # view, so that the video alone moves.
    render_gif([svg(side_view(accent) + waves(SIDE_BACK_ZONES + SIDE_SEAT_ZONES, glow, p, 22))
                for p in steps] + [svg(side_view(accent))], anim_dir / "didevore_onboarding.gif", 420,
               plays=3)


# Game tiles: abstract, one colour and pattern per game, no names or marks.
TILES = {
    "ac-DaYrN873.svg": ("#b03a2e", "stripes"),
    "acc-CvTq0use.png": ("#1f6f8b", "chevrons"),
    "ac-evo-BknsWYdN.webp": ("#6c3483", "rings"),
    "iracing-DWYHQUV0.png": ("#1e8449", "grid"),
    "f1_24-cvaunz-B.png": ("#ca6f1e", "diagonal"),
}


def tile_svg(colour, pattern):
    shapes = {
        "stripes": "".join(f'<rect x="{x}" y="0" width="8" height="96" fill="#ffffff" opacity="0.18"/>' for x in range(6, 96, 18)),
        "chevrons": "".join(f'<path d="M10 {y} L48 {y - 16} L86 {y}" stroke="#ffffff" stroke-width="6" fill="none" opacity="0.3"/>' for y in (40, 62, 84)),
        "rings": "".join(f'<circle cx="48" cy="48" r="{r}" stroke="#ffffff" stroke-width="5" fill="none" opacity="0.28"/>' for r in (12, 26, 40)),
        "grid": "".join(f'<rect x="{x}" y="{y}" width="14" height="14" fill="#ffffff" opacity="0.25"/>' for x in range(10, 90, 28) for y in range(10, 90, 28)),
        "diagonal": "".join(f'<path d="M{x} 96 L{x + 40} 0" stroke="#ffffff" stroke-width="7" opacity="0.25"/>' for x in range(-40, 100, 22)),
    }[pattern]
    return svg(f'<rect width="96" height="96" rx="14" fill="{colour}"/>{shapes}'
               f'<circle cx="48" cy="48" r="10" fill="#ffffff" opacity="0.85"/>', 96, 96)


def game_tiles():
    out = PUBLIC / "assets"
    out.mkdir(parents=True, exist_ok=True)
    for name, (colour, pattern) in TILES.items():
        text = tile_svg(colour, pattern)
        target = out / name
        if name.endswith(".svg"):
            target.write_text(text)
        elif name.endswith(".webp"):
            png = target.with_suffix(".png.tmp")
            render_png(text, png, 192)
            subprocess.run([CONVERT, f"png:{png}", "-quality", "85", str(target)], check=True)
            png.unlink()
        else:
            render_png(text, target, 192)
    gear = "".join(
        f'<rect x="44" y="6" width="12" height="20" rx="3" fill="#cdd3d8" transform="rotate({a} 50 50)"/>'
        for a in range(0, 360, 45))
    (out / "settings-icon-tFRuZCz4.svg").write_text(svg(
        f'{gear}<circle cx="50" cy="50" r="30" fill="#cdd3d8"/><circle cx="50" cy="50" r="12" fill="#22282d"/>',
        100, 100))


def onboarding_video():
    """A short, quiet loop of drifting colour behind the tour's first step.

    VP9 in WebM: the web view plays it with the GStreamer plugins installed beside it, which have
    no H.264 decoder. Every new frame repaints the whole background area, drawn in software where
    there is no GPU: a smooth drift needs few frames and few pixels (the page scales it up), so
    it has 6 a second at 320 x 180, its turn per frame chosen for a slow drift at that rate.
    """
    target = PUBLIC / "video" / "bg_onboarding.webm"
    target.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(
        ["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
         "gradients=s=320x180:c0=0x161a1d:c1=0x123a5a:c2=0x22282d:n=3:speed=0.12:duration=4:rate=6:seed=1",
         "-t", "4", "-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-b:v", "0", "-crf", "50",
         "-deadline", "good", "-cpu-used", "2", "-row-mt", "1", "-an",
         # No random ids in the container either: the same drawing gives the same file.
         "-fflags", "+bitexact", "-flags:v", "+bitexact", str(target)],
        check=True,
    )


def onboarding_pictures(accent):
    """The tour's pictures: sketches of the page areas each step explains."""
    out = PUBLIC / "on-boarding"
    out.mkdir(parents=True, exist_ok=True)
    def panel(rows, highlight):
        body = '<rect x="10" y="10" width="380" height="480" rx="24" fill="#22282d" stroke="#46525c" stroke-width="4"/>'
        for i in range(rows):
            y = 50 + i * 70
            colour = accent if i == highlight else "#32393f"
            body += f'<rect x="40" y="{y}" width="320" height="44" rx="10" fill="{colour}" opacity="0.9"/>'
        return svg(body, 400, 500)
    for index, highlight in enumerate((0, 2, 4, 5), start=1):
        render_png(panel(6, highlight), out / f"left-{index}.png", 400)
    render_png(svg(side_view(accent), 600, 700), out / "right-1.png", 400)
    render_png(svg(top_view(accent), 600, 700), out / "right-2.png", 400)


def main():
    for name, brand in BRANDS.items():
        brand_assets(name, brand["accent"], brand["glow"], brand["logo"])
    game_tiles()
    onboarding_video()
    onboarding_pictures(BRANDS["orvik"]["accent"])


if __name__ == "__main__":
    main()
