"""The drawings and the report of halvorn-sim are well-formed, and what they show stands
where the host's records say: the selected airlock's box (the "UMmu" point), a crew vessel
after an EVA, a docked ship, the beacons and thrusters of the class setup, the roster, where
every crew member is (the census, the Courier's crew and a member in flight included), and a
status line too long for one row wrapped inside the drawing.

usage: pictures_test.py HALVORN_SIM"""
import html.parser
import os
import re
import shutil
import sys
import xml.etree.ElementTree as ET

from simtools import (SVG, Panel, check, fail, find_id, near, parse_svg, presence_box, project,
                      run_sim, sections, temp_folder, triple, vessel_groups)

ODD = "odd<&>\"'name"  # a vessel name that must be escaped in markup

STORY = r'''
load "Scenarios/Halvorn crew demo.scn"
key Halvorn 2 shift
key Halvorn 2
report before.html
key Halvorn E
place UMmu_Ensign_Vasko 5 -64 1261 in Halvorn
create "odd<&>\"'name" UMmu 0 0 0
place "odd<&>\"'name" 40 -60 1300 in Halvorn
create UMmu_Navigator-Bob_Ray UMmu
place UMmu_Navigator-Bob_Ray 81 -64 1250 in Halvorn
say === points
points Halvorn
say === crew
where UMmu_Ensign_Vasko in Halvorn
say === odd
where "odd<&>\"'name" in Halvorn
say === tarsis
where Tarsis in Halvorn
say === hud
hud Halvorn
say === caps
caps Halvorn
say === roster
crew Halvorn
say === vessels
vessels
say === config
file read Config/Vessels/Halvorn.cfg
say === census
census
say === draw
draw Halvorn top.svg
draw Halvorn side.svg side
draw Halvorn front.svg front
report after.html
say === end
'''


def check_drawing(root, view, out, prefix=""):
    check(root.tag == SVG + "svg", "the root element is not an svg element")
    panels = {}
    for e in root.iter(SVG + "g"):
        if e.get("class") == "panel":
            panels[e.get("id")[len(prefix):]] = Panel(e)
    check(set(panels) == {"overview", "airlocks"}, "panels: " + repr(sorted(panels)))
    detail = panels["airlocks"]
    whole = panels["overview"]

    # The selected airlock: the box of the UMmu point, airlock 2, drawn where the box is.
    box = presence_box(out["points"])
    sel = find_id(root, prefix + "selected-airlock")
    check(sel is not None, view + ": no selected airlock drawn")
    check(near(triple(sel.get("data-box")), box, 1e-3),
          "%s: selected box %s, the host holds %s" % (view, sel.get("data-box"), box))
    check(sel.get("data-airlock") == "2", view + ": selected airlock " + sel.get("data-airlock"))
    corners = [(box[i], box[2 + j], box[4 + k]) for i in (0, 1) for j in (0, 1) for k in (0, 1)]
    pts = [detail.px(*project(c, view)) for c in corners]
    cx = sum(p[0] for p in pts) / 8
    cy = sum(p[1] for p in pts) / 8
    x, y = float(sel.get("x")), float(sel.get("y"))
    w, h = float(sel.get("width")), float(sel.get("height"))
    check(abs(x + w / 2 - cx) < 0.05 and abs(y + h / 2 - cy) < 0.05,
          "%s: the box is drawn at %.2f,%.2f, its place is %.2f,%.2f" %
          (view, x + w / 2, y + h / 2, cx, cy))

    # Every mark can be seen: the box wider than the EVA cross (10 px) and a crew mark (12 px),
    # each beacon at least 4 px across in a colour that stands out from the dark ground (the
    # navy airlock markers among them).
    check(w >= 18 and h >= 18, "%s: the selected box is %.1f x %.1f px" % (view, w, h))
    ground = root.find(SVG + "rect").get("fill")
    beacons = [e for e in root.iter(SVG + "circle") if e.get("class") == "beacon"]
    check(any(b.get("data-colour") == "#000080" for b in beacons), view + ": no navy beacon")
    for b in beacons:
        check(float(b.get("r")) >= 2 and contrast(b.get("fill"), ground) >= 3,
              "%s: beacon %s (r %s, %s) is hard to see on %s" %
              (view, b.get("data-pos"), b.get("r"), b.get("fill"), ground))

    # Vessels: each at the position the host gives in the ship's frame, drawn there; a docked
    # ship at the port it is docked at (port 0, the first of the class file's dock list).
    groups = vessel_groups(root)
    port0 = dock_ports(out["config"])[0]
    expected = {
        "UMmu_Ensign_Vasko": ("crew", triple(out["crew"][0]), triple(out["crew"][0])),
        ODD: ("crew", triple(out["odd"][0]), triple(out["odd"][0])),
        "Tarsis": ("docked", triple(out["tarsis"][0]), port0),
    }
    for name, (kind, pos, mark) in expected.items():
        mine = [g for g in groups if g.get("data-name") == name]
        check(mine, "%s: %r is not drawn" % (view, name))
        for g in mine:
            check(kind in g.get("class").split(), "%s: %r drawn as %s" % (view, name,
                                                                          g.get("class")))
            check(near(triple(g.get("data-pos")), pos, 1e-3),
                  "%s: %r at %s, the host says %s" % (view, name, g.get("data-pos"), pos))
            shape = g[0]
            if shape.tag == SVG + "circle":
                at = (float(shape.get("cx")), float(shape.get("cy")))
            else:
                at = (float(shape.get("x")) + float(shape.get("width")) / 2,
                      float(shape.get("y")) + float(shape.get("height")) / 2)
            panel_ok = any(abs(at[0] - p.px(*project(mark, view))[0]) < 0.05 and
                           abs(at[1] - p.px(*project(mark, view))[1]) < 0.05
                           for p in (whole, detail))
            check(panel_ok, "%s: %r drawn at %s, not at its position" % (view, name, at))
    tarsis = [g for g in groups if g.get("data-name") == "Tarsis"]
    check(len(tarsis) == 2, "%s: Tarsis drawn %d times, once in each panel" % (view, len(tarsis)))
    for g in tarsis:
        check(g.get("data-port") == "0", view + ": Tarsis not shown docked at port 0")
        text = "".join(g.itertext())
        check("docked at airlock 1" in text and "port" not in text,
              "%s: Tarsis labelled %r, not by the airlock users count" % (view, text))
        # Airlock 2 is selected: its box (x 3..7) is 74 m from port 0 (x 81).
        check(abs(float(g.get("data-box-distance")) - 74.0) < 0.01,
              view + ": Tarsis's port to the box " + g.get("data-box-distance"))
    vasko = [g for g in groups if g.get("data-name") == "UMmu_Ensign_Vasko"]
    labels = "".join("".join(g.itertext()) for g in vasko)
    check("Ensign Vasko" in labels, view + ": the crew vessel is not labelled by the member")
    # Every crew vessel is labelled by the member the census finds in it, a function code
    # of any length cut off ("Navigator-Bob_Ray" is Bob Ray).
    outside = [l.split(" outside ") for l in out["census"] if " outside " in l]
    check(["Bob Ray", "UMmu_Navigator-Bob_Ray"] in outside, view + ": census " + repr(outside))
    for member, vessel in outside:
        label = "".join("".join(g.itertext()) for g in groups if g.get("data-name") == vessel)
        check(label.startswith(member + ",") and "Navigator" not in label,
              "%s: %r labelled %r, the census says %r" % (view, vessel, label, member))
    # 30 m along z from the EVA position, 29 m from the box's z maximum.
    check(abs(float(vasko[0].get("data-box-distance")) - 29.0) < 0.01,
          view + ": distance to the box " + vasko[0].get("data-box-distance"))

    # The class setup: as many beacons (overview) and thrusters as the host holds.
    caps = out["caps"]
    overview = find_id(root, prefix + "overview")
    beacons = [e for e in overview.iter(SVG + "circle") if e.get("class") == "beacon"]
    check(len(beacons) == sum(1 for l in caps if l.startswith("beacon ")),
          "%s: %d beacons drawn" % (view, len(beacons)))
    thrusters = [e for e in root.iter(SVG + "g") if e.get("class") == "thruster"]
    host_thrusters = [l.split() for l in caps if l.startswith("thruster ")]
    check(len(thrusters) == len(host_thrusters), view + ": thrusters drawn")
    for t, words in zip(thrusters, host_thrusters):
        check(near(triple(t.get("data-pos")), tuple(float(v) for v in words[3:6]), 1e-3) and
              near(triple(t.get("data-dir")), tuple(float(v) for v in words[7:10]), 1e-3),
              view + ": thruster " + " ".join(words[:2]) + " drawn elsewhere")

    # The EVA position: where the crew vessel stepped out, inside the selected box.
    exit_mark = find_id(root, prefix + "eva-position")
    check(exit_mark is not None, view + ": no EVA position")
    ex = triple(exit_mark.get("data-pos"))
    check(all(box[2 * i] <= ex[i] <= box[2 * i + 1] for i in range(3)),
          view + ": EVA position %s outside the box" % (ex,))

    status = find_id(root, prefix + "status-line")
    hud = out["hud"][0]
    check(hud.startswith("text ") and hud.split('"', 1)[1][:-1] in "".join(status.itertext()),
          view + ": the status line is not the HUD's: " + "".join(status.itertext()))
    check(find_id(root, prefix + "debug-line") is not None, view + ": no debug line")
    check(find_id(root, prefix + "legend") is not None, view + ": no legend")
    check(len([e for e in root.iter(SVG + "g") if e.get("class") == "scale-bar"]) == 2,
          view + ": scale bars")


def contrast(a, b):
    """The contrast of two colours "#rrggbb": the ratio of their relative luminances."""
    def luminance(c):
        channels = [int(c[i:i + 2], 16) / 255 for i in (1, 3, 5)]
        lin = [v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4 for v in channels]
        return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def dock_ports(config_lines):
    """The port positions of a class file's dock list, in order."""
    ports = []
    inside = False
    for line in config_lines:
        line = line.split(";")[0].strip()
        if line == "BEGIN_DOCKLIST":
            inside = True
        elif line == "END_DOCKLIST":
            inside = False
        elif inside and line:
            ports.append(tuple(float(v) for v in line.split()[:3]))
    check(len(ports) == 24, "the dock list holds %d ports" % len(ports))
    return ports


class Tags(html.parser.HTMLParser):
    """Collects the page's elements and checks that every opened element is closed."""
    VOID = {"meta", "br", "img", "link", "input", "hr"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.tags = []
        self.problems = []

    def handle_starttag(self, tag, attrs):
        self.tags.append((tag, dict(attrs)))
        if tag not in self.VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.tags.append((tag, dict(attrs)))

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.problems.append("</%s> closes %s" % (tag, self.stack[-1:] or "nothing"))
        else:
            self.stack.pop()


def check_page(path, out, selected_name, ships=("Halvorn", "Tarsis")):
    text = open(path, encoding="utf-8").read()
    parser = Tags()
    parser.feed(text)
    parser.close()
    check(not parser.problems and not parser.stack,
          "%s: %s, unclosed %s" % (path, parser.problems[:3], parser.stack))
    # Self-contained: nothing is fetched from elsewhere.
    for tag, attrs in parser.tags:
        check(tag not in ("script", "link", "img", "iframe", "object", "embed"),
              path + ": loads <%s>" % tag)
        for key, value in attrs.items():
            check(key not in ("src", "href") and not key.startswith("on"),
                  path + ": attribute %s=%r" % (key, value))
    check("@import" not in text and not re.search(r"url\((?!#)", text),
          path + ": refers to something outside the page")
    # Well-formed as XML too, so each inline drawing can be read back.
    try:
        page = ET.fromstring(text.replace("<!DOCTYPE html>", "", 1))
    except ET.ParseError as e:
        fail(path + " is not well-formed: " + str(e))
    svgs = [e for e in page.iter() if e.tag == SVG + "svg"]
    check(len(svgs) == 3 * len(ships), "%s: %d drawings, %d ships need %d" %
          (path, len(svgs), len(ships), 3 * len(ships)))
    ids = [e.get("id") for e in page.iter() if e.get("id")]
    check(len(ids) == len(set(ids)), path + ": identifiers repeat")
    tables = [e for e in page.iter("table") if e.get("class") == "roster"]
    check([t.get("data-vessel") for t in tables] == list(ships), path + ": rosters")
    rows = [[("".join(td.itertext())) for td in tr.iter("td")]
            for tr in (tables[0].iter("tr") if tables else [])]
    rows = [r for r in rows if r]
    if out is not None:
        roster = out["roster"]
        check(len(rows) == len(roster), "%s: %d roster rows, the ship has %d" %
              (path, len(rows), len(roster)))
        for r, value in zip(rows, roster):
            expected = "%s-%s-%s-%s-%s" % (r[5], r[1].replace(" ", "_"), r[2], r[3], r[4])
            check(expected == value, "%s: row %s, the crew line is %s" % (path, r, value))
        # Where everyone is: the census as the page's crew section gives it.
        check(crew_lines(page, False) == out["census"], "%s: crew section %s, the census says %s"
              % (path, crew_lines(page, False), out["census"]))
        vessel_rows = [[("".join(td.itertext())) for td in tr.iter("td")]
                       for tr in find_vessel_table(page).iter("tr")]
        listed = [" ".join(r[:3]) for r in vessel_rows if r]
        check(listed == out["vessels"], "%s: vessels %s, the host lists %s" %
              (path, listed, out["vessels"]))
        check("GravStart" in text or "nothing logged" in text or "connect" in text.lower(),
              path + ": no sound log")
    if selected_name is not None:
        # An empty name: the roster changed since the selection was announced, so none is
        # marked rather than a member who may no longer be the selected one.
        chosen = [r for r in rows if r[6] == "selected"]
        if selected_name == "":
            check(not chosen, "%s: %s marked selected after the roster changed" % (path, chosen))
            return page
        check(len(chosen) == 1 and chosen[0][1] == selected_name,
              "%s: selected rows %s, expected %s" % (path, chosen, selected_name))
    return page


def crew_lines(page, figures):
    """The page's crew table written as the census prints it (census, or census figures)."""
    table = [e for e in page.iter("table") if e.get("id") == "crew"]
    check(len(table) == 1, "the page has %d crew tables" % len(table))
    lines = []
    for tr in table[0].iter("tr"):
        cells = ["".join(td.itertext()) for td in tr.iter("td")]
        if not cells:
            continue
        if cells == ["nobody"]:
            lines.append("nobody")
            continue
        name, function, age, pulse, weight, where, vessel, carrier, sender = cells
        check((where, tr.get("data-place")) in (("aboard", "aboard"), ("outside in", "outside"),
                                                ("in transit to", "in-transit")),
              "crew row %s marked %s" % (cells, tr.get("data-place")))
        line = "%s %s %s" % (name, where.replace("outside in", "outside"), vessel)
        check(bool(sender) == (where == "in transit to"), "crew row %s: sender" % cells)
        if figures:
            if carrier:
                line += " by " + carrier
            line += ": function %s, age %s, pulse %s, weight %s" % (function or "-", age, pulse,
                                                                    weight)
        lines.append(line)
    return lines


def find_vessel_table(page):
    for e in page.iter("table"):
        if e.get("id") == "vessels":
            return e
    fail("no vessel table")


# The Courier's crew, a member on EVA and one in flight to the Courier, in the crew section;
# the welcome text, too long for one row, in the drawing; the Halvorn in the Courier's drawing.
CREW_STORY = r'''
create Halvorn Halvorn
create C Courier
draw Halvorn welcome.svg
say === welcome
hud Halvorn
dock Halvorn 0 C 0
step
draw C courier.svg
key Halvorn E
key Halvorn 2 shift
key Halvorn E
say === census
census figures
say === reports
report crew.html
clear
report nobody.html
say === end
'''


COURIER = r'''
create Halvorn Halvorn
create C Courier
dock Halvorn 0 C 0
step
draw C courier.svg
say === end
'''


def check_crew_story(sim, work):
    out = sections(run_sim(sim, CREW_STORY, work))
    check("end" in out, "the crew story did not run to its end")
    census = out["census"]
    check(any(" in transit to C by UMmuTC: " in l for l in census) and
          any(" aboard C: " in l for l in census) and any(" outside " in l for l in census),
          "the crew story's census lacks a place: %s" % census)
    page = check_page(os.path.join(work, "crew.html"), None, None, ships=("Halvorn",))
    check(crew_lines(page, True) == census, "crew.html: crew section %s, the census says %s" %
          (crew_lines(page, True), census))
    page = check_page(os.path.join(work, "nobody.html"), None, None, ships=())
    check(crew_lines(page, False) == ["nobody"], "nobody.html: " + repr(crew_lines(page, False)))
    # The Courier's drawing shows the Halvorn docked at its port 0, in both panels, though the
    # Halvorn's origin lies more than a kilometre away.
    groups = vessel_groups(parse_svg(os.path.join(work, "courier.svg")))
    docked = [g for g in groups if g.get("data-name") == "Halvorn"]
    check(len(docked) == 2 and all("docked" in g.get("class").split() and
                                   g.get("data-port") == "0" for g in docked),
          "courier.svg: the docked Halvorn is drawn as %s" % [g.attrib for g in docked])
    # The welcome text wraps onto a second row inside the drawing, which grows to hold it; the
    # rows joined are the status line.
    root = parse_svg(os.path.join(work, "welcome.svg"))
    status = find_id(root, "status-line")
    rows = [t for t in status.iter(SVG + "tspan")]
    hud = out["welcome"][0].split('"', 1)[1][:-1]
    check(len(rows) == 2 and "".join(status.itertext()) == "status: " + hud,
          "welcome.svg: the status line in %d rows: %r" % (len(rows), "".join(status.itertext())))
    height = float(root.get("height"))
    check(root.get("viewBox") == "0 0 960 %g" % height and height == 760 + 16,
          "welcome.svg: %s high, viewBox %s" % (root.get("height"), root.get("viewBox")))
    debug = find_id(root, "debug-line")
    baselines = [float(t.get("y")) for t in rows] + [float(debug.get("y"))]
    check(baselines == sorted(baselines) and baselines[-1] < height - 6,
          "welcome.svg: rows at %s in a drawing %g high" % (baselines, height))


def check_courier(root):
    """The Courier's box stands 1 m short of its port 0: its airlock is the one at port 0, as
    the drawing labels that port (airlock 1), not an airlock 0 that no port carries."""
    sel = find_id(root, "selected-airlock")
    check(sel is not None, "courier.svg: no selected airlock drawn")
    check(sel.get("data-airlock") == "1", "courier.svg: selected airlock " + sel.get("data-airlock"))
    ports = [e for e in root.iter(SVG + "rect") if e.get("class") == "port"]
    selected = [e.get("data-airlock") for e in ports if e.get("fill") == "#ffffff"]
    check(selected == ["1"], "courier.svg: the port drawn selected is airlock %r" % selected)
    legend = "".join(root.itertext())
    check("selected airlock 1 (box)" in legend, "courier.svg: the legend does not say airlock 1")


def main():
    sim = sys.argv[1]
    work = temp_folder("halvorn-pictures-")
    try:
        check_crew_story(sim, work)
        out = sections(run_sim(sim, STORY, work))
        check("end" in out, "the story did not run to its end")
        for view in ("top", "side", "front"):
            root = parse_svg(os.path.join(work, view + ".svg"))
            check(root.get("data-view") == view, view + ".svg is not the " + view + " view")
            check_drawing(root, view, out)
        page = check_page(os.path.join(work, "after.html"), out, "")
        for view in ("top", "side", "front"):
            drawing = find_id(page, "v0-%s-overview" % view)
            check(drawing is not None, "after.html: no %s view of the Halvorn" % view)
        # The first drawing of the page read back like the file: same positions.
        svg0 = [e for e in page.iter() if e.tag == SVG + "svg"][0]
        check_drawing(svg0, "top", out, prefix="v0-top-")
        check_page(os.path.join(work, "before.html"), None, "Ensign Vasko")
        check("end" in sections(run_sim(sim, COURIER, work)), "the Courier story did not end")
        check_courier(parse_svg(os.path.join(work, "courier.svg")))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("pictures: every check held")


if __name__ == "__main__":
    main()
