"""Shared pieces of the halvorn-sim picture, browser, root-folder and live-session tests:
running halvorn-sim on a story, reading its outputs, and the drawing's mapping from the ship's
frame to the picture."""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def run_sim(sim, script_text, cwd, extra_args=(), timeout=120, env=None):
    """Runs halvorn-sim on a script (given as text) and returns its standard output."""
    path = os.path.join(cwd, "story.hsim")
    with open(path, "w") as f:
        f.write(script_text)
    done = subprocess.run([sim, *extra_args, path], cwd=cwd, capture_output=True, text=True,
                          timeout=timeout, env=env)
    if done.returncode != 0:
        fail("halvorn-sim exited %d\n--- stdout\n%s--- stderr\n%s" %
             (done.returncode, done.stdout, done.stderr))
    return done.stdout


def sections(output):
    """Splits output at lines "=== NAME" (printed by `say`) into {NAME: [lines]}."""
    found = {}
    current = None
    for line in output.splitlines():
        if line.startswith("=== "):
            current = line[4:].strip()
            found[current] = []
        elif current is not None:
            found[current].append(line)
    return found


def triple(text):
    return tuple(float(v) for v in text.split())


def near(a, b, tolerance=0.02):
    return len(a) == len(b) and all(abs(x - y) <= tolerance for x, y in zip(a, b))


def presence_box(points_lines):
    """The airlock box of the "UMmu" point in `points` output: x/y/z min and max."""
    for line in points_lines:
        words = line.split()
        if len(words) >= 12 and words[0] == "child" and words[2] == "UMmu":
            return tuple(float(v) for v in words[4:7] + words[8:11])
    fail("no UMmu point in " + repr(points_lines))


class Panel:
    """A panel of a drawing: its scale (px per m), the centre of the view (m) and its
    rectangle (px), as the drawing states them."""

    def __init__(self, element):
        self.scale = float(element.get("data-scale"))
        self.uc, self.vc = triple(element.get("data-centre"))
        self.x, self.y, self.w, self.h = triple(element.get("data-rect"))

    def px(self, u, v):
        return (self.x + self.w / 2 + (u - self.uc) * self.scale,
                self.y + self.h / 2 - (v - self.vc) * self.scale)


def project(pos, view):
    x, y, z = pos
    return {"top": (z, x), "side": (z, y), "front": (x, y)}[view]


def parse_svg(path):
    try:
        return ET.parse(path).getroot()
    except ET.ParseError as e:
        fail("%s is not well-formed XML: %s" % (path, e))


def find_id(root, ident):
    for e in root.iter():
        if e.get("id") == ident:
            return e
    return None


def vessel_groups(root):
    return [e for e in root.iter(SVG + "g") if "vessel" in (e.get("class") or "").split()]


def temp_folder(prefix):
    return tempfile.mkdtemp(prefix=prefix)
