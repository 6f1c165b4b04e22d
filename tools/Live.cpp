// The live session (see Live.h). Built only where ncurses is found.
#include "tools/Live.h"

#include <iostream>

#if defined(HALVORN_SIM_LIVE)
#include <curses.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "tools/Commands.h"
#include "tools/Scene.h"
#include "tools/Signals.h"
#endif

namespace hsim {

#if !defined(HALVORN_SIM_LIVE)

bool HaveLiveSession() {
    return false;
}

int RunLive(hostsim::World& world, Session& session, const std::string& scenario,
            const char* rootNote) {
    (void)world;
    (void)session;
    (void)scenario;
    (void)rootNote;
    std::cerr << "halvorn-sim: error: this build has no live session (it needs ncurses, "
                 "which the build did not find)"
              << std::endl;
    return kStatusError;
}

#else

bool HaveLiveSession() {
    return true;
}

namespace {

constexpr int kMinColumns = 80;
constexpr int kMinRows = 24;
constexpr int kFrameMs = 50;           // one look at the keys and the clock
constexpr double kStepSeconds = 0.02;  // simulated time of one host step
constexpr int kMaxStepsPerFrame = 400;
constexpr double kSpeeds[] = {0.25, 0.5, 1, 2, 4, 8, 16};
constexpr int kNormalSpeed = 2;  // index of 1x
constexpr std::size_t kMessageLines = 6;
constexpr int kKeyTab = '\t';
constexpr int kKeyEscape = 27;
constexpr int kKeyCtrlC = 3;
constexpr int kEscapeDelayMs = 25;  // Esc alone, not the start of a key's sequence

// The terminal in curses mode for the life of this object, given back on every way out.
class Screen {
  public:
    Screen() {
        initscr();
        raw();  // Ctrl+C arrives as a key and quits cleanly
        noecho();
        keypad(stdscr, TRUE);
        timeout(kFrameMs);
        set_escdelay(kEscapeDelayMs);
        curs_set(0);
    }
    ~Screen() {
        curs_set(1);
        endwin();
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
};

// A line cut to the screen's width; control characters shown as '?'.
void Line(int row, const std::string& text, int width) {
    if (row >= LINES) return;
    std::string shown;
    for (const char c : text) {
        if (static_cast<int>(shown.size()) >= width) break;
        const unsigned char u = static_cast<unsigned char>(c);
        shown += (u < 0x20 || u == 0x7f || u >= 0x80) ? '?' : c;
    }
    mvaddstr(row, 0, shown.c_str());
    clrtoeol();
}

class Live {
  public:
    Live(hostsim::World& world, Session& session) : world(world), session(session) {}
    int Run();

  private:
    void Advance(double realSeconds);
    void Draw();
    void OnKey(int ch);
    void OnPromptKey(int ch);
    void OnBoxKey(int ch);
    void SendKey(const std::string& key, unsigned modifiers);
    void RunCommand(const std::string& line);
    void Message(const std::string& text);
    std::string SceneShip() const;  // the ship whose airlock and roster are shown
    void CycleFocus();

    hostsim::World& world;
    Session& session;
    int speed = kNormalSpeed;
    bool paused = false;
    bool quit = false;
    bool prompting = false;  // the ':' line is open
    std::string typed;       // the ':' line or the input box's text
    std::deque<std::string> messages;
    double pending = 0.0;  // simulated seconds still to run
    // The wheel's rate, from its animation state between frames.
    std::string wheelShip;
    double wheelState = 0.0;
    double wheelTime = -1.0;
    double wheelRpm = 0.0;
};

void Live::Message(const std::string& text) {
    messages.push_back(text);
    while (messages.size() > kMessageLines) messages.pop_front();
}

std::string Live::SceneShip() const {
    const hostsim::VesselRecord* focus = world.Focus();
    const hostsim::VesselRecord* best = nullptr;
    double bestDistance = 0.0;
    for (std::size_t i = 0; i < world.VesselCount(); ++i) {
        const hostsim::VesselRecord* v = world.VesselAt(i);
        bool ship = false;
        for (const auto& p : v->childPoints) ship = ship || (p && p->id == "UMmu");
        if (!ship) continue;
        if (v == focus) return v->name;
        if (focus == nullptr) return v->name;
        VECTOR3 d{};
        if (!world.Where(focus->name, d, v->name)) continue;
        const double dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (best == nullptr || dist < bestDistance) {
            best = v;
            bestDistance = dist;
        }
    }
    return best != nullptr ? best->name : std::string();
}

void Live::CycleFocus() {
    const std::size_t n = world.VesselCount();
    if (n == 0) return;
    std::size_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (world.VesselAt(i) == world.Focus()) next = (i + 1) % n;
    }
    (void)world.SetFocus(world.VesselAt(next));
}

void Live::Advance(double realSeconds) {
    if (paused || !std::isfinite(realSeconds) || realSeconds <= 0) return;
    pending += realSeconds * kSpeeds[speed];
    int steps = 0;
    while (pending >= kStepSeconds && steps < kMaxStepsPerFrame) {
        world.Step(kStepSeconds);
        pending -= kStepSeconds;
        ++steps;
    }
    if (steps == kMaxStepsPerFrame) pending = 0.0;  // too fast for this machine: drop behind
    if (steps > 0) TheObserver().Look(world);
}

void Live::SendKey(const std::string& key, unsigned modifiers) {
    const hostsim::VesselRecord* focus = world.Focus();
    if (focus == nullptr) {
        Message("no vessel has the focus");
        return;
    }
    const int code = hostsim::KeyCodeFromName(key);
    if (code < 0) return;
    const std::string name = focus->name;
    (void)world.KeyDown(name, static_cast<DWORD>(code), modifiers);  // consumed or not
    if (world.Find(name) != nullptr) (void)world.KeyUp(name, static_cast<DWORD>(code), modifiers);
    TheObserver().Look(world);
}

void Live::RunCommand(const std::string& line) {
    std::vector<std::string> out;
    std::vector<std::string> failure;
    try {
        const std::vector<std::string> words = SplitWords(line);
        if (words.empty()) return;
        if (words.size() == 1 && (words[0] == "quit" || words[0] == "exit")) {
            quit = true;
            return;
        }
        const bool held = session.Execute(words, out, failure);
        if (!held) out.insert(out.end(), failure.begin(), failure.end());
    } catch (const std::exception& e) {
        out.push_back(std::string("error: ") + e.what());
    }
    TheObserver().Look(world);
    Message(": " + line);
    for (const std::string& l : out) Message("  " + l);
}

void Live::OnPromptKey(int ch) {
    if (ch == kKeyEscape) {
        prompting = false;
        typed.clear();
    } else if (ch == '\n' || ch == '\r' || ch == KEY_ENTER) {
        prompting = false;
        const std::string line = typed;
        typed.clear();
        RunCommand(line);
    } else if (ch == KEY_BACKSPACE || ch == 127 || ch == 8) {
        if (!typed.empty()) typed.pop_back();
    } else if (ch >= 0x20 && ch < 0x7f && typed.size() < 400) {
        typed += static_cast<char>(ch);
    }
}

void Live::OnBoxKey(int ch) {
    if (ch == kKeyEscape) {
        (void)world.EscapeBox();
        typed.clear();
    } else if (ch == '\n' || ch == '\r' || ch == KEY_ENTER) {
        const hostsim::BoxAnswer a = world.AnswerBox(typed);
        Message("answer \"" + typed +
                "\": " + (a == hostsim::BoxAnswer::kAccepted ? "accepted" : "refused"));
        typed.clear();
        TheObserver().Look(world);
    } else if (ch == KEY_BACKSPACE || ch == 127 || ch == 8) {
        if (!typed.empty()) typed.pop_back();
    } else if (ch >= 0x20 && ch < 0x7f && typed.size() < 400) {
        typed += static_cast<char>(ch);
    }
}

void Live::OnKey(int ch) {
    if (ch == kKeyCtrlC) {
        quit = true;
        return;
    }
    if (prompting) return OnPromptKey(ch);
    if (world.BoxOpen()) return OnBoxKey(ch);
    switch (ch) {
        case 'q':
            quit = true;
            return;
        case kKeyTab:
            CycleFocus();
            return;
        case ':':
            prompting = true;
            typed.clear();
            return;
        case '+':
            speed = std::min(speed + 1, static_cast<int>(std::size(kSpeeds)) - 1);
            return;
        case '-':
            speed = std::max(speed - 1, 0);
            return;
        case ' ':
            paused = !paused;
            return;
        case '!':
            SendKey("1", hostsim::kModShift);
            return;  // Shift+1
        case '@':
        case '"':
            SendKey("2", hostsim::kModShift);
            return;  // Shift+2 (US and UK layouts)
        default:
            break;
    }
    if (ch >= '0' && ch <= '9') return SendKey(std::string(1, static_cast<char>(ch)), 0);
    if (ch >= 'a' && ch <= 'z') return SendKey(std::string(1, static_cast<char>(ch)), 0);
    if (ch >= 'A' && ch <= 'Z') {
        return SendKey(std::string(1, static_cast<char>(ch)), hostsim::kModShift);
    }
}

void Live::Draw() {
    erase();
    const int width = COLS;
    if (COLS < kMinColumns || LINES < kMinRows) {
        Line(0,
             "The terminal is too small for the live session: " + std::to_string(COLS) + "x" +
                 std::to_string(LINES) + ", it needs " + std::to_string(kMinColumns) + "x" +
                 std::to_string(kMinRows) + ".",
             width);
        Line(1, "Enlarge the window, or press q to quit.", width);
        refresh();
        return;
    }
    const hostsim::VesselRecord* focus = world.Focus();
    const std::string focusName = focus != nullptr ? focus->name : std::string("none");
    int row = 0;
    Line(row++,
         "halvorn-sim live | focus " + focusName + " | time " + Fixed(world.SimTime(), 1) +
             " s | speed x" + Fixed(kSpeeds[speed], 2) + (paused ? " | PAUSED" : ""),
         width);
    std::string status;
    if (focus != nullptr) {
        for (const hostsim::HudText& t : world.DrawHud(focus->name)) {
            if (!status.empty()) status += " | ";
            status += t.text;
        }
    }
    Line(row++, "status: " + status, width);
    Line(row++, "debug:  " + world.DebugLine(), width);
    ++row;

    const std::string shipName = SceneShip();
    ShipScene scene;
    if (!shipName.empty() && GatherScene(world, shipName, scene)) {
        // The wheel's rate from its animation state between looks (turns per second).
        const hostsim::VesselRecord* ship = world.Find(shipName);
        if (ship != nullptr && !ship->caps.animations.empty() && ship->caps.animations[0]) {
            const double state = ship->caps.animations[0]->state;
            const double now = world.SimTime();
            if (wheelShip == shipName && wheelTime >= 0 && now > wheelTime + 0.2) {
                double delta = state - wheelState;
                delta -= std::floor(delta + 0.5);  // the state wraps at 1: one turn
                wheelRpm = delta / (now - wheelTime) * 60.0;
                wheelState = state;
                wheelTime = now;
            } else if (wheelShip != shipName || wheelTime < 0 || now < wheelTime) {
                wheelShip = shipName;
                wheelState = state;
                wheelTime = now;
                wheelRpm = 0.0;
            }
        }
        Line(row++,
             shipName + ": airlock " +
                 (scene.hasBox ? std::to_string(scene.selectedAirlock) : std::string("-")) +
                 ", door " + (scene.doorOpen ? "open" : "closed") + ", free seats " +
                 std::to_string(scene.freeSeats) + " | wheel " + Fixed(wheelRpm, 2) + " rpm",
             width);
        Line(row++, "roster (" + std::to_string(scene.roster.size()) + " aboard):", width);
        const int rosterRows = std::max(3, (LINES - 18) / 2);
        for (std::size_t i = 0; i < scene.roster.size() && row < 5 + rosterRows; ++i) {
            const RosterRow& r = scene.roster[i];
            const bool selected = static_cast<int>(i) == scene.selectedSlot;
            Line(row++,
                 std::string(selected ? " > " : "   ") + std::to_string(i) + " " +
                     (r.function.empty() ? "" : r.function + " ") + r.name + ", age " +
                     std::to_string(r.age),
                 width);
        }
        Line(row++, "nearby (distance to the airlock box):", width);
        int shown = 0;
        for (const NearbyVessel& n : scene.nearby) {
            if (row >= LINES - static_cast<int>(kMessageLines) - 3) break;
            Line(row++,
                 "   " + n.label + "  " +
                     (n.boxDistance >= 0 ? Fixed(n.boxDistance, 1) + " m" : "-"),
                 width);
            ++shown;
        }
        if (shown == 0) Line(row++, "   (none)", width);
    } else {
        Line(row++, "no ship with a crew system in the world", width);
    }

    int bottom = LINES - 2 - static_cast<int>(kMessageLines);
    for (const std::string& m : messages) Line(bottom++, m, width);
    if (prompting) {
        Line(LINES - 2, ":" + typed, width);
    } else if (world.BoxOpen()) {
        Line(LINES - 2, world.BoxTitle() + ": " + typed + "_   (Enter answers, Esc closes)", width);
    } else {
        Line(LINES - 2, "", width);
    }
    Line(LINES - 1,
         "keys: 1 2 e s k m, ! @ = Shift+1/2, w/s/a/d/r/f walk | Tab focus | + - speed | "
         "space pause | : command | q quit",
         width);
    refresh();
}

int Live::Run() {
    Screen screen;
    auto last = std::chrono::steady_clock::now();
    while (!quit && StopSignal() == 0) {
        Draw();
        const int ch = getch();  // waits at most one frame
        if (ch != ERR && ch != KEY_RESIZE) OnKey(ch);
        const auto now = std::chrono::steady_clock::now();
        const double real = std::chrono::duration<double>(now - last).count();
        last = now;
        if (COLS >= kMinColumns && LINES >= kMinRows) Advance(real);
    }
    return kStatusOk;
}

}  // namespace

int RunLive(hostsim::World& world, Session& session, const std::string& scenario,
            const char* rootNote) {
    std::vector<std::string> out;
    std::vector<std::string> failure;
    try {
        if (!scenario.empty()) {
            (void)session.Execute({"load", scenario}, out, failure);
        } else if (world.VesselCount() == 0) {
            (void)session.Execute({"create", "Halvorn", "Halvorn"}, out, failure);
        }
    } catch (const std::exception& e) {
        std::cerr << "halvorn-sim: error: " << e.what() << std::endl;
        return kStatusError;
    }
    TheObserver().Look(world);
    Live live(world, session);
    live.Run();
    std::cout << "halvorn-sim live ended (root folder: " << rootNote << ")." << std::endl;
    return kStatusOk;
}

#endif

}  // namespace hsim
