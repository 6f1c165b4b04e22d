// Inspection: what the host holds, printed in the tool's own forms: the HUD texts, the debug
// line, a vessel's saved lines and crew lines, its mass, attachment points, class setup
// record and animations, the sound add-on's log and a handover record.
#include <cstdint>
#include <string>

#include "census/Census.h"
#include "host/CrewAddOn.h"
#include "host/HandoverRecord.h"
#include "host/Text.h"
#include "tools/Commands.h"

namespace hsim {

namespace {

// The class setup record, one item per line ("size 3000", "thruster 0 pos ... dir ...", ...).
Lines CapsLines(const hostsim::VesselRecord& v) {
    using namespace hostsim;
    Lines out;
    const ClassCaps& c = v.caps;
    out.push_back(Fmt("class %s", v.className.c_str()));
    out.push_back(Fmt("size %g", c.size));
    out.push_back(Fmt("empty_mass %g", v.emptyMass));
    out.push_back(Fmt("pmi %g %g %g", c.pmi.x, c.pmi.y, c.pmi.z));
    out.push_back(
        Fmt("cross_sections %g %g %g", c.crossSections.x, c.crossSections.y, c.crossSections.z));
    // The number printed is the position in the vector, here and in the lists below. The cast
    // matches the %u of the format, which a size_t need not fit.
    for (std::size_t i = 0; i < c.propellants.size(); ++i) {
        const PropellantRecord& p = *c.propellants[i];
        out.push_back(Fmt("propellant %u max %g mass %g efficiency %g", static_cast<unsigned>(i),
                          p.maxMass, p.mass, p.efficiency));
    }
    for (std::size_t i = 0; i < c.thrusters.size(); ++i) {
        const ThrusterRecord& t = *c.thrusters[i];
        out.push_back(
            Fmt("thruster %u pos %g %g %g dir %g %g %g thrust %g propellant %d isp %g "
                "isp_ref %g p_ref %g",
                static_cast<unsigned>(i), t.pos.x, t.pos.y, t.pos.z, t.dir.x, t.dir.y, t.dir.z,
                t.maxThrust, t.propellant, t.isp, t.ispRef, t.pRef));
    }
    // Each member brings its own leading space, so members 4 and 5 print as "members 4 5" and an
    // empty group ends at the word "members".
    for (std::size_t i = 0; i < c.groups.size(); ++i) {
        std::string members;
        for (int m : c.groups[i]->members) members += Fmt(" %d", m);
        out.push_back(Fmt("group %u type %d members%s", static_cast<unsigned>(i), c.groups[i]->type,
                          members.c_str()));
    }
    for (std::size_t i = 0; i < c.exhausts.size(); ++i) {
        // The texture is told only as "default" for a null pointer or "own" for any other; the
        // pointer's value is not printed.
        const ExhaustRecord& e = c.exhausts[i];
        out.push_back(
            Fmt("exhaust %u thruster %d length %g width %g pos %g %g %g dir %g %g %g "
                "texture %s",
                static_cast<unsigned>(i), e.thruster, e.length, e.width, e.pos.x, e.pos.y, e.pos.z,
                e.dir.x, e.dir.y, e.dir.z, e.texture == nullptr ? "default" : "own"));
    }
    for (std::size_t i = 0; i < c.beacons.size(); ++i) {
        // The class record keeps pointers to the beacon specs, so the line shows what a spec holds
        // at the time of printing. A null entry still gets a line, which keeps the numbers of the
        // later beacons in step with their positions.
        const BEACONLIGHTSPEC* b = c.beacons[i];
        if (b == nullptr) {
            out.push_back(Fmt("beacon %u null", static_cast<unsigned>(i)));
            continue;
        }
        // Position and colour are pointers inside the spec and are tested separately, so a beacon
        // lacking one of them still prints the other and the rest of its figures.
        const std::string pos = b->pos != nullptr ? Fmt("%g %g %g", b->pos->x, b->pos->y, b->pos->z)
                                                  : std::string("null");
        const std::string col = b->col != nullptr ? Fmt("%g %g %g", b->col->x, b->col->y, b->col->z)
                                                  : std::string("null");
        out.push_back(
            Fmt("beacon %u shape %u pos %s col %s size %g falloff %g period %g "
                "duration %g tofs %g active %d",
                static_cast<unsigned>(i), static_cast<unsigned>(b->shape), pos.c_str(), col.c_str(),
                b->size, b->falloff, b->period, b->duration, b->tofs, b->active ? 1 : 0));
    }
    // The line is left out when no camera offset was set, which tells that case apart from an
    // offset set to 0 0 0.
    if (c.cameraSet) {
        out.push_back(Fmt("camera %g %g %g", c.cameraOffset.x, c.cameraOffset.y, c.cameraOffset.z));
    }
    for (std::size_t i = 0; i < c.meshes.size(); ++i) {
        const MeshRecord& m = c.meshes[i];
        out.push_back(m.hasOffset ? Fmt("mesh %u %s offset %g %g %g", static_cast<unsigned>(i),
                                        m.name.c_str(), m.offset.x, m.offset.y, m.offset.z)
                                  : Fmt("mesh %u %s", static_cast<unsigned>(i), m.name.c_str()));
    }
    for (std::size_t i = 0; i < c.animations.size(); ++i) {
        const AnimationRecord& a = *c.animations[i];
        // Nine significant digits are enough to tell any two different float values apart, where
        // the plain %g used for other figures shows six and could hide a small change of state.
        out.push_back(Fmt("animation %u initial %.9g state %.9g components %u",
                          static_cast<unsigned>(i), a.initialState, a.state,
                          static_cast<unsigned>(a.components.size())));
        // Components follow directly after their own animation. The first number is the
        // animation's and the second the component's within it, so "component 2 0" is the first
        // component of animation 2.
        for (std::size_t k = 0; k < a.components.size(); ++k) {
            const AnimationComponentRecord& ac = *a.components[k];
            std::string groups;
            for (UINT g : ac.groups) groups += Fmt(" %u", g);
            std::string line =
                Fmt("component %u %u range %g %g mesh %u groups%s", static_cast<unsigned>(i),
                    static_cast<unsigned>(k), ac.state0, ac.state1, ac.mesh, groups.c_str());
            // Reference point, axis and angle are printed for rotations only. A component of
            // another transform type shows just its range, mesh and groups.
            if (ac.transformType == MGROUP_TRANSFORM::ROTATE) {
                line +=
                    Fmt(" rotate ref %g %g %g axis %g %g %g angle %.9g", ac.ref.x, ac.ref.y,
                        ac.ref.z, ac.axis.x, ac.axis.y, ac.axis.z, static_cast<double>(ac.angle));
            }
            // A negative parent means there is none. Otherwise the parent is named by its
            // animation first and then its component, in the order the component lines use.
            if (ac.parent >= 0) line += Fmt(" parent %d %d", ac.parentAnimation, ac.parent);
            out.push_back(line);
        }
    }
    return out;
}

// One line per animation: "INDEX STATE" (%.9g).
Lines AnimationLines(const hostsim::VesselRecord& v) {
    Lines out;
    // The same state, in the same nine digits, as the animation lines of CapsLines, so the two
    // outputs can be compared as text.
    for (std::size_t i = 0; i < v.caps.animations.size(); ++i)
        out.push_back(Fmt("%u %.9g", static_cast<unsigned>(i), v.caps.animations[i]->state));
    return out;
}

// One line per attachment point, points to a parent first: "parent|child INDEX ID pos X Y Z
// dir X Y Z rot X Y Z" (%g), INDEX counted within its kind.
Lines PointLines(const hostsim::VesselRecord& v) {
    Lines out;
    // The helper appends to out by reference, and each loop below passes its own counter. Two
    // parent points and one child point therefore print as parent 0, parent 1, child 0.
    const auto line = [&out](const char* kind, std::size_t i, const hostsim::AttachmentRecord& a) {
        out.push_back(Fmt("%s %u %s pos %g %g %g dir %g %g %g rot %g %g %g", kind,
                          static_cast<unsigned>(i), a.id.c_str(), a.pos.x, a.pos.y, a.pos.z,
                          a.dir.x, a.dir.y, a.dir.z, a.rot.x, a.rot.y, a.rot.z));
    };
    for (std::size_t i = 0; i < v.parentPoints.size(); ++i) line("parent", i, *v.parentPoints[i]);
    for (std::size_t i = 0; i < v.childPoints.size(); ++i) line("child", i, *v.childPoints[i]);
    return out;
}

// A text field of the handover record: the bytes up to its terminator, or all of them when it
// has none; bytes that are not printable ASCII are shown as \xNN, the backslash as \\.
std::string RecordText(const char (&field)[crewaddon::kHandoverTextBytes]) {
    std::string text;
    std::size_t n = 0;
    // The parameter is a reference to the array, so sizeof gives the field's full length; for a
    // plain char pointer it would give the pointer's size. The bound is tested before the byte is
    // read, which keeps a field without terminator from being overrun.
    for (; n < sizeof field && field[n] != 0; ++n) {
        // Where char is signed, a byte such as 0xE9 would be negative, and widened to unsigned it
        // would print as FFFFFFE9 instead of E9.
        const unsigned char c = static_cast<unsigned char>(field[n]);
        // Doubling the backslash keeps the output unambiguous: a field holding the four characters
        // \x41 prints as \\x41 and cannot be taken for an escaped byte.
        if (c == '\\') {
            text += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            text += static_cast<char>(c);
        } else {
            // Control bytes are escaped as well, so a newline in the field shows as \x0A and the
            // field stays on one output line.
            text += Fmt("\\x%02X", static_cast<unsigned>(c));
        }
    }
    // n reaches the field's size only when no zero byte was met.
    if (n == sizeof field) text += " (no terminator)";
    return text;
}

// The vessel's record; Args::Vessel has checked that it exists.
const hostsim::VesselRecord& VesselOf(const hostsim::World& world, const std::string& name) {
    // The reference points into the world's own record, so it should be used at once, as the
    // callers here do, and not be kept across commands that can change or remove vessels.
    const hostsim::VesselRecord* v = world.Find(name);
    if (v == nullptr) throw CommandError("unknown vessel " + QuoteWord(name));
    return *v;
}

}  // namespace

void Session::CmdHud(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    int w = 1280;
    int h = 720;
    // Width and height come as a pair: any word after the name makes both be read, and without one
    // the picture size stays 1280 by 720.
    if (a.More()) {
        w = static_cast<int>(a.Integer("W", 1, 100000));
        h = static_cast<int>(a.Integer("H", 1, 100000));
    }
    a.End();
    const std::vector<hostsim::HudText> texts = world.DrawHud(name, w, h);
    for (const hostsim::HudText& t : texts) {
        // The text goes between the quotes as it is, so a quote inside it is not marked.
        out.push_back("text " + std::to_string(t.x) + " " + std::to_string(t.y) + " \"" + t.text +
                      "\"");
    }
    if (texts.empty()) out.push_back("nothing drawn");
}

void Session::CmdDebug(Args& a, Lines& out) {
    a.End();
    // One line is printed even when the debug text is empty.
    out.push_back(world.DebugLine());
}

std::vector<std::string> Session::SavedLines(const std::string& name) {
    std::vector<std::string> lines;
    // A failed save throws here, so neither crew nor scenario prints lines from a save that did
    // not succeed.
    if (!world.SaveVesselLines(name, lines)) throw CommandError("cannot save " + QuoteWord(name));
    return lines;
}

void Session::CmdCrew(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    a.End();
    for (const std::string& line : SavedLines(name)) {
        // Blanks before the item are skipped, and a line of nothing but blanks has no item to
        // compare.
        const std::size_t item = line.find_first_not_of(" \t");
        if (item == std::string::npos) continue;
        const std::size_t itemEnd = line.find_first_of(" \t", item);
        const std::string itemName =
            line.substr(item, itemEnd == std::string::npos ? std::string::npos : itemEnd - item);
        // The whole first word has to match, in any case of letters. An item whose name merely
        // begins with the same letters is passed over.
        if (!text::EqualsIgnoreCase(itemName.c_str(), crewaddon::kScenarioItem)) continue;
        const std::size_t value = itemEnd == std::string::npos
                                      ? std::string::npos
                                      : line.find_first_not_of(" \t", itemEnd);
        // Only the blanks between item and value are removed; blanks inside or after the value
        // stay. An item without a value adds an empty line, which still counts, so "no crew lines"
        // is not printed then.
        out.push_back(value == std::string::npos ? std::string() : line.substr(value));
    }
    if (out.empty()) out.push_back("no crew lines");
}

void Session::CmdScenario(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    a.End();
    // Every saved line is shown unchanged, indentation included, where crew picks out one item and
    // drops its name.
    const Lines lines = SavedLines(name);
    out.insert(out.end(), lines.begin(), lines.end());
}

void Session::CmdMass(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    a.End();
    double mass = 0.0;
    if (!world.EmptyMass(name, mass)) throw CommandError("no mass of " + QuoteWord(name));
    out.push_back(Fixed(mass, 3));
}

void Session::CmdPoints(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    a.End();
    const Lines lines = PointLines(VesselOf(world, name));
    out.insert(out.end(), lines.begin(), lines.end());
}

void Session::CmdCaps(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    a.End();
    const Lines lines = CapsLines(VesselOf(world, name));
    out.insert(out.end(), lines.begin(), lines.end());
}

void Session::CmdAnim(Args& a, Lines& out) {
    const std::string name = a.Vessel("NAME");
    a.End();
    const Lines lines = AnimationLines(VesselOf(world, name));
    out.insert(out.end(), lines.begin(), lines.end());
}

void Session::CmdSounds(Args& a, Lines& out) {
    a.End();
    // An empty log prints nothing at all, without a placeholder such as the "nobody" of census.
    const Lines lines = world.SoundLog();
    out.insert(out.end(), lines.begin(), lines.end());
}

void Session::CmdHandover(Args& a, Lines& out) {
    const std::string path = a.Word("PATH");
    a.EndAfterPath();
    CheckRootPath(world, path);
    std::string content;
    if (!world.ReadFile(path, content)) throw CommandError(UnreadableText(path, "cannot read"));
    crewaddon::HandoverFields r;
    // The size is passed along with the bytes, as a record can contain zero bytes and its length
    // cannot be found from a terminator. When decoding is refused, the message gives the size
    // found beside the size of a record.
    if (!crewaddon::DecodeHandover(content.data(), content.size(), r)) {
        throw CommandError(QuoteWord(path) + " holds " + std::to_string(content.size()) +
                           " bytes, not a " + std::to_string(crewaddon::kHandoverRecordBytes) +
                           "-byte handover record");
    }
    out.push_back("crewVesselName " + RecordText(r.crewVesselName));
    out.push_back("meshName " + RecordText(r.meshName));
    // Pairing each name with its value in one table keeps the printed order fixed and lets a
    // single loop write them all as decimal numbers.
    const struct {
        const char* name;
        std::int32_t value;
    } figures[] = {
        {"age", r.age},       {"pulse", r.pulse},         {"evaParameter", r.evaParameter},
        {"weight", r.weight}, {"reserved1", r.reserved1}, {"reserved2", r.reserved2}};
    for (const auto& f : figures)
        out.push_back(std::string(f.name) + " " + std::to_string(f.value));
}

// "NAME aboard SHIP", "NAME outside VESSEL" or "NAME in transit to SHIP" per member, in host
// vessel order; with "figures", the vessel that carries a member in transit and each member's
// function and figures after it. "nobody" when the world holds no crew.
void Session::CmdCensus(Args& a, Lines& out) {
    // More is asked before Peek, so the next word is looked at only when there is one. The word is
    // then consumed, which leaves End to deal with anything after it.
    const bool figures = a.More() && a.Peek() == "figures";
    if (figures) (void)a.Word("figures");
    a.End({"figures"});
    for (const census::Entry& e : census::Take(world)) {
        out.push_back(figures ? census::FiguresLine(e) : census::Line(e));
    }
    if (out.empty()) out.push_back("nobody");
}

}  // namespace hsim
