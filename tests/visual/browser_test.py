"""The report, opened in a real browser (headless Chromium), shows the selected airlock, a crew
vessel and a docked ship where its drawing says they are: a screenshot is taken and its pixels
checked. The browser also measures the page as it lays it out: no two labels of a drawing
overlap, none leaves its panel, the status and debug lines stay inside their drawing, and a
1,400-px window needs no sideways scrolling. When no
browser starts the test fails.

usage: browser_test.py HALVORN_SIM"""
import html
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

from simtools import SVG, check, fail, find_id, parse_svg, run_sim, temp_folder, vessel_groups

# The page's fixed layout: a 40 px header and a 32 px ship heading above the first drawing.
PAGE_TOP = 40 + 32
WINDOW = (1400, 900)

# Airlock 3 selected while Tarsis is docked at airlock 1: E sends the member out on EVA.
STORY = r'''
load "Scenarios/Halvorn crew demo.scn"
key Halvorn 2 shift
key Halvorn 2 shift
key Halvorn E
place UMmu_Capt-Oren_Thale -71 -64 1250 in Halvorn
create UMmu_Navigator-Bob_Ray UMmu
place UMmu_Navigator-Bob_Ray -60 -64 1240 in Halvorn
create UMmu_Crew-Ina_Moss UMmu
place UMmu_Crew-Ina_Moss -80 -64 1235 in Halvorn
report page.html
'''

# Run in a copy of the page: writes what the browser laid out into the page, for --dump-dom.
MEASURE = """<pre id="measured"></pre><script>
var out = {width: document.documentElement.scrollWidth, drawings: []};
document.querySelectorAll("svg").forEach(function (svg) {
  var box = svg.getBoundingClientRect();
  var d = {labels: [], panels: [], lines: [], box: [box.left, box.top, box.right, box.bottom]};
  svg.querySelectorAll("text.lines").forEach(function (t) {
    var r = t.getBoundingClientRect();
    d.lines.push([t.id, r.left, r.top, r.right, r.bottom]);
  });
  svg.querySelectorAll("g.panel").forEach(function (g) {
    var r = g.querySelector("rect").getBoundingClientRect();
    d.panels.push([g.id, r.left, r.top, r.right, r.bottom]);
  });
  svg.querySelectorAll("text.label").forEach(function (t) {
    var r = t.getBoundingClientRect(), panel = t.closest("g.panel");
    d.labels.push([t.textContent, panel ? panel.id : "", r.left, r.top, r.right, r.bottom]);
  });
  out.drawings.push(d);
});
document.getElementById("measured").textContent = JSON.stringify(out);
</script>"""


def read_png(path):
    """Decodes an 8-bit, non-interlaced RGB or RGBA PNG into (width, height, rows)."""
    data = open(path, "rb").read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG")
    pos = 8
    idat = b""
    width = height = 0
    channels = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            check(depth == 8 and colour in (2, 6) and interlace == 0,
                  "unexpected PNG format depth %d colour %d" % (depth, colour))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    prev = bytearray(stride)
    i = 0
    for _ in range(height):
        kind = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 0xFF
        rows.append(line)
        prev = line
    return width, height, channels, rows


def pixel(image, x, y):
    width, height, channels, rows = image
    x, y = int(round(x)), int(round(y))
    check(0 <= x < width and 0 <= y < height, "pixel %d,%d lies outside the screenshot" % (x, y))
    return tuple(rows[y][x * channels:x * channels + 3])


def close_to(rgb, hex_colour, tolerance=40):
    want = tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, want))


def browser():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    fail("no browser: install Debian's chromium (scripts/setup-deps.sh)")


def screenshot(page, png, profile):
    args = [browser(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile, "--hide-scrollbars", "--force-device-scale-factor=1",
            "--window-size=%d,%d" % WINDOW, "--screenshot=" + png, "file://" + page]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")  # Chromium refuses to run its sandbox as root
    try:
        done = subprocess.run(args, capture_output=True, text=True, timeout=120)
    except (OSError, subprocess.TimeoutExpired) as e:
        fail("the browser did not run: %s" % e)
    if done.returncode != 0 or not os.path.isfile(png):
        fail("the browser made no screenshot (exit %d)\n%s" % (done.returncode,
                                                                done.stderr[-2000:]))


def measure(page, work):
    """What the browser laid out: the page's width and, per drawing, its labels and panels."""
    text = open(page, encoding="utf-8").read()
    copy = os.path.join(work, "measure.html")
    with open(copy, "w", encoding="utf-8") as f:
        f.write(text.replace("</body>", MEASURE + "</body>"))
    args = [browser(), "--headless", "--disable-gpu", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + os.path.join(work, "profile"), "--hide-scrollbars",
            "--force-device-scale-factor=1", "--window-size=%d,%d" % WINDOW, "--dump-dom",
            "file://" + copy]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")
    done = subprocess.run(args, capture_output=True, text=True, timeout=120)
    found = re.search(r'<pre id="measured">(.*?)</pre>', done.stdout, re.S)
    check(found and found.group(1), "the browser measured nothing (exit %d)\n%s" %
          (done.returncode, done.stderr[-2000:]))
    return json.loads(html.unescape(found.group(1)))


def check_layout(layout):
    check(layout["width"] <= WINDOW[0], "the page is %d px wide: a %d-px window scrolls sideways"
          % (layout["width"], WINDOW[0]))
    check(len(layout["drawings"]) == 6, "%d drawings measured" % len(layout["drawings"]))
    for n, d in enumerate(layout["drawings"]):
        panels = {p[0]: p[1:] for p in d["panels"]}
        labels = d["labels"]
        check(len(labels) >= 10, "drawing %d: only %d labels" % (n, len(labels)))
        # The status and debug lines stay inside the drawing, Tarsis's long welcome text too.
        sx0, sy0, sx1, sy1 = d["box"]
        check(len(d["lines"]) == 2, "drawing %d: lines %s" % (n, d["lines"]))
        for ident, x0, y0, x1, y1 in d["lines"]:
            check(x0 >= sx0 - 0.5 and y0 >= sy0 - 0.5 and x1 <= sx1 + 0.5 and y1 <= sy1 + 0.5,
                  "drawing %d: %s (%.0f,%.0f-%.0f,%.0f) leaves the drawing %s" %
                  (n, ident, x0, y0, x1, y1, d["box"]))
        for text, panel, x0, y0, x1, y1 in labels:
            px0, py0, px1, py1 = panels[panel]
            check(x0 >= px0 - 0.5 and y0 >= py0 - 0.5 and x1 <= px1 + 0.5 and y1 <= py1 + 0.5,
                  "drawing %d: label %r (%.0f,%.0f-%.0f,%.0f) leaves its panel %s" %
                  (n, text, x0, y0, x1, y1, panels[panel]))
        for i, a in enumerate(labels):
            for b in labels[i + 1:]:
                overlap = (min(a[4], b[4]) - max(a[2], b[2]), min(a[5], b[5]) - max(a[3], b[3]))
                check(overlap[0] <= 0.5 or overlap[1] <= 0.5,
                      "drawing %d: labels %r and %r overlap" % (n, a[0], b[0]))


def main():
    sim = sys.argv[1]
    work = temp_folder("halvorn-browser-")
    try:
        run_sim(sim, STORY, work)
        page = os.path.join(work, "page.html")
        # The first drawing of the page: the Halvorn's top view, at the page's top left.
        text = open(page, encoding="utf-8").read()
        start = text.index("<svg")
        end = text.index("</svg>", start) + len("</svg>")
        first = os.path.join(work, "first.svg")
        with open(first, "w", encoding="utf-8") as f:
            f.write(text[start:end])
        root = parse_svg(first)
        sel = find_id(root, "v0-top-selected-airlock")
        check(sel is not None, "the page draws no selected airlock")
        check(sel.get("data-airlock") == "3", "airlock 3 is not the selected one")
        detail = find_id(root, "v0-top-airlocks")
        crew = [g for g in vessel_groups(detail) if "crew" in g.get("class").split()]
        check(sorted(g.get("data-name") for g in crew) ==
              ["UMmu_Capt-Oren_Thale", "UMmu_Crew-Ina_Moss", "UMmu_Navigator-Bob_Ray"],
              "crew vessels drawn in the airlock area: %s" % [g.get("data-name") for g in crew])
        # The one who went out: its marker is checked against the box below.
        crew = [g for g in crew if g.get("data-name") == "UMmu_Capt-Oren_Thale"]
        circles = [c for c in crew[0].iter(SVG + "circle")]
        check(circles, "the crew vessel has no marker")
        x, y = float(sel.get("x")), float(sel.get("y"))
        w, h = float(sel.get("width")), float(sel.get("height"))
        cx, cy = float(circles[0].get("cx")), float(circles[0].get("cy"))

        png = os.path.join(work, "page.png")
        screenshot(page, png, os.path.join(work, "profile"))
        image = read_png(png)
        # The crew marker is drawn last, on top of the box: its centre shows the crew colour.
        got = pixel(image, cx, cy + PAGE_TOP)
        check(close_to(got, "#ff8000"), "crew vessel at %.0f,%.0f shows %s, not orange" %
              (cx, cy + PAGE_TOP, got))
        # The box's corners lie outside the marker (radius 6 px) and show the selection colour.
        corners = [(x + 1.5, y + 1.5), (x + w - 1.5, y + 1.5), (x + 1.5, y + h - 1.5),
                   (x + w - 1.5, y + h - 1.5)]
        outside = [(px, py) for px, py in corners if (px - cx) ** 2 + (py - cy) ** 2 > 7 ** 2]
        check(outside, "the box is hidden under the crew marker")
        seen = [pixel(image, px, py + PAGE_TOP) for px, py in outside]
        check(any(close_to(p, "#ff00ff") for p in seen),
              "selected airlock corners show %s, not magenta" % seen)
        # And the background elsewhere is not magenta: the check can tell them apart.
        check(not close_to(pixel(image, 5, PAGE_TOP + 345), "#ff00ff"), "magenta everywhere")
        # Tarsis is drawn at the port it is docked at, airlock 1, in its colour.
        docked = [g for g in vessel_groups(detail) if "docked" in g.get("class").split()]
        check(len(docked) == 1 and docked[0].get("data-port") == "0",
              "the airlock area does not show Tarsis at its port")
        mark = docked[0].find(SVG + "rect")
        dx = float(mark.get("x")) + float(mark.get("width")) / 2
        dy = float(mark.get("y")) + float(mark.get("height")) / 2
        got = pixel(image, dx, dy + PAGE_TOP)
        check(close_to(got, "#40c0ff"), "docked ship at %.0f,%.0f shows %s, not light blue" %
              (dx, dy + PAGE_TOP, got))
        check(float(mark.get("width")) >= 12, "the docked ship's mark is too small to see")
        check_layout(measure(page, work))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("browser: the screenshot shows the selected airlock, the crew vessel and the docked "
          "ship; labels keep apart and inside their panels; the page fits the window")


if __name__ == "__main__":
    main()
