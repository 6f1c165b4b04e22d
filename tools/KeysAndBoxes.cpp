// Keys and input boxes: key events delivered to a vessel, and answering or closing the
// oldest open input box.
#include "tools/Commands.h"

namespace hsim {

namespace {

// Turns the words of the key and box commands into calls on the world, and the results into output
// lines. Key down and key up share KeyEvent, which reads the vessel, the key and the modifiers in
// that order before it sends anything, so a bad word throws CommandError with no key delivered.
// Answering and closing need an open box and throw CommandError without one, while asking for the
// title prints "none" instead.
const std::vector<std::string>& ModifierNames() {
    static const std::vector<std::string> names = {"shift", "rshift", "ctrl", "rctrl"};
    return names;
}

// A bad key: when it is a modifier and a key follows among the rest, the command written
// with the key first ("key Halvorn 1 shift").
std::string BadKeyText(const char* command, const std::string& name, const std::string& key,
                       const std::vector<std::string>& rest) {
    const std::string bad = "bad key " + QuoteWord(key);
    if (hostsim::ModifierFromName(key) != 0) {
        // The first word among the rest that parses as a key moves to the front and the others
        // keep their order: "key Halvorn shift ctrl 1" is answered with "key Halvorn 1 shift
        // ctrl".
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (hostsim::KeyCodeFromName(rest[i]) < 0) continue;
            std::string fixed = std::string(command) + " " + name + " " + rest[i] + " " + key;
            for (std::size_t k = 0; k < rest.size(); ++k) {
                if (k != i) fixed += " " + rest[k];
            }
            return bad + " (the key comes before its modifiers: " + fixed + ")";
        }
    }
    return bad + " (a digit, a letter or #N, N 0..255)";
}

}  // namespace

void Session::KeyEvent(Args& a, Lines& out, bool down) {
    const std::string name = a.Vessel("NAME");
    const std::string key = a.Word("KEY");
    const int code = hostsim::KeyCodeFromName(key);
    if (code < 0) throw CommandError(BadKeyText(a.CommandName(), name, key, a.RestWords()));
    unsigned modifiers = hostsim::kModNone;
    while (a.More()) {
        const std::string mod = a.Word("MOD");
        const unsigned bit = hostsim::ModifierFromName(mod);
        if (bit == 0) {
            throw CommandError("bad modifier " + QuoteWord(mod) +
                               Hint(Nearest(mod, ModifierNames()), "shift, rshift, ctrl, rctrl"));
        }
        // The bits are ORed together, so the order of the modifiers does not matter and a repeated
        // one changes nothing.
        modifiers |= bit;
    }
    const DWORD scan = static_cast<DWORD>(code);
    const int result =
        down ? world.KeyDown(name, scan, modifiers) : world.KeyUp(name, scan, modifiers);
    out.push_back(std::to_string(result));
}

void Session::CmdKey(Args& a, Lines& out) {
    KeyEvent(a, out, true);
}
void Session::CmdKeyUp(Args& a, Lines& out) {
    KeyEvent(a, out, false);
}

void Session::CmdBox(Args& a, Lines& out) {
    a.End();
    out.push_back(world.BoxOpen() ? world.BoxTitle() : "none");
}

void Session::CmdAnswer(Args& a, Lines& out) {
    const std::string text = a.Rest("TEXT");
    if (!world.BoxOpen()) throw CommandError("no input box is open");
    const hostsim::BoxAnswer answer = world.AnswerBox(text);
    // AnswerBox has its own result for no box. Without this check it would print as "refused", the
    // word for an answer that was turned down.
    if (answer == hostsim::BoxAnswer::kNoBox) throw CommandError("no input box is open");
    out.push_back(answer == hostsim::BoxAnswer::kAccepted ? "accepted" : "refused");
}

void Session::CmdEscape(Args& a, Lines& out) {
    (void)out;
    a.End();
    if (!world.BoxOpen() || !world.EscapeBox()) throw CommandError("no input box is open");
}

}  // namespace hsim
