// User interaction: buffered key events with the key-state array, and input boxes.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "host/Text.h"
#include "hostsim/Internal.h"

namespace hostsim {
namespace {

// Turns simulated user input into calls to a vessel's module code. For a key event, KeyDown and
// KeyUp build a key-state array from the modifier bits, and KeyEvent hands it to the named
// vessel's callback. Input boxes form a queue: oapiOpenInputBox adds at the back, while BoxTitle,
// AnswerBox and EscapeBox work on the front, the oldest box. An observer, when set, hears of the
// input after it was handled.
constexpr int kKeyStateSize = 256;

// Scan codes of the main keyboard block, by character.
struct KeyName {
    // Upper case only, since KeyCodeFromName raises its character before comparing.
    char name;
    int code;
};
constexpr KeyName kKeys[] = {
    {'1', 2},  {'2', 3},  {'3', 4},  {'4', 5},  {'5', 6},  {'6', 7},  {'7', 8},  {'8', 9},
    {'9', 10}, {'0', 11}, {'Q', 16}, {'W', 17}, {'E', 18}, {'R', 19}, {'T', 20}, {'Y', 21},
    {'U', 22}, {'I', 23}, {'O', 24}, {'P', 25}, {'A', 30}, {'S', 31}, {'D', 32}, {'F', 33},
    {'G', 34}, {'H', 35}, {'J', 36}, {'K', 37}, {'L', 38}, {'Z', 44}, {'X', 45}, {'C', 46},
    {'V', 47}, {'B', 48}, {'N', 49}, {'M', 50},
};

void SetModifiers(char* state, unsigned modifiers) {
    // The high bit marks a key as held; bytes not set here stay 0, meaning up.
    const auto hold = [state](DWORD code) { state[code] = static_cast<char>(0x80); };
    if ((modifiers & kModShift) != 0) hold(OAPI_KEY_LSHIFT);
    if ((modifiers & kModRShift) != 0) hold(OAPI_KEY_RSHIFT);
    if ((modifiers & kModCtrl) != 0) hold(OAPI_KEY_LCONTROL);
    if ((modifiers & kModRCtrl) != 0) hold(OAPI_KEY_RCONTROL);
}

}  // namespace

// A single character is looked up in kKeys; '#' with one to three digits gives the code itself. So
// "#57" yields 57, while "#300" is past 255 and yields -1, as does whatever else does not match.
int KeyCodeFromName(const std::string& name) {
    if (name.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        for (const KeyName& k : kKeys) {
            if (k.name == c) return k.code;
        }
        return -1;
    }
    // At most three digits get through, so code cannot exceed 999 and the sum cannot overflow.
    if (name.size() >= 2 && name.size() <= 4 && name[0] == '#') {
        int code = 0;
        for (std::size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return -1;
            code = code * 10 + (name[i] - '0');
        }
        return code < kKeyStateSize ? code : -1;
    }
    return -1;
}

// 0 means the name is no modifier. SetModifiers tests the results as bits, so several may be
// combined.
unsigned ModifierFromName(const std::string& name) {
    if (text::EqualsIgnoreCase(name.c_str(), "shift")) return kModShift;
    if (text::EqualsIgnoreCase(name.c_str(), "rshift")) return kModRShift;
    if (text::EqualsIgnoreCase(name.c_str(), "ctrl")) return kModCtrl;
    if (text::EqualsIgnoreCase(name.c_str(), "rctrl")) return kModRCtrl;
    return 0;
}

int World::KeyDown(const std::string& name, DWORD key, unsigned modifiers) {
    char state[kKeyStateSize] = {};
    SetModifiers(state, modifiers);
    // A key of 256 or more marks no byte but is still delivered to the vessel.
    if (key < static_cast<DWORD>(kKeyStateSize)) state[key] = static_cast<char>(0x80);
    const int result = KeyEvent(name, key, true, state);
    if (inputObserver != nullptr) inputObserver->Key(name, key, true, modifiers, result);
    return result;
}

int World::KeyUp(const std::string& name, DWORD key, unsigned modifiers) {
    // Unlike in KeyDown, the key itself is not marked: it counts as up by the time the vessel
    // hears of its release.
    char state[kKeyStateSize] = {};
    SetModifiers(state, modifiers);
    const int result = KeyEvent(name, key, false, state);
    if (inputObserver != nullptr) inputObserver->Key(name, key, false, modifiers, result);
    return result;
}

// Returns -1 when no vessel has that name or it offers no VESSEL2 callbacks, otherwise the
// callback's own result.
int World::KeyEvent(const std::string& name, DWORD key, bool down, const char* keyState256) {
    VesselRecord* v = Find(name);
    if (v == nullptr) return -1;
    VESSEL2* cb = Callbacks(*v);
    if (cb == nullptr) return -1;
    // The vessel gets a copy it may write to, as the host's own array.
    char state[kKeyStateSize] = {};
    // A non-null array must hold at least 256 bytes; null means no key is held.
    if (keyState256 != nullptr) std::memcpy(state, keyState256, sizeof state);
    CallbackScope scope(*this, v);
    return cb->clbkConsumeBufferedKey(key, down, state);
}

void World::OpenInputBox(const char* title, InputBoxCallback clbk, const char* buf, int vislen,
                         void* usrdata) {
    InputBoxRecord box;
    box.title = title != nullptr ? title : "";
    box.hasInitialText = buf != nullptr;
    box.initialText = buf != nullptr ? buf : "";
    box.width = vislen;
    box.callback = clbk;
    box.context = usrdata;
    // The vessel whose code is running now, or null outside such a call; AnswerOldestBox runs the
    // callback under this owner.
    box.owner = callbackVessels.empty() ? nullptr : callbackVessels.back();
    box.serial = nextBoxSerial++;
    boxes.push_back(box);
}

std::string World::BoxTitle() const {
    return boxes.empty() ? std::string() : boxes.front().title;
}

BoxAnswer World::AnswerBox(const std::string& answer) {
    const BoxAnswer result = AnswerOldestBox(answer);
    if (inputObserver != nullptr) inputObserver->Answer(answer, result);
    return result;
}

// A refused box stays at the front, so the next answer goes to it again.
BoxAnswer World::AnswerOldestBox(const std::string& answer) {
    if (boxes.empty()) return BoxAnswer::kNoBox;
    // A copy, because the callback may change the queue while its serial and context are still
    // needed.
    const InputBoxRecord box = boxes.front();
    bool accepted = true;  // a box without a callback takes any text
    if (box.callback != nullptr) {
        // Lives only for this call, so a callback must copy text it wants to keep.
        char buffer[kInputBoxTextSize];
        text::Copy(buffer, answer.c_str());  // the box holds at most kInputBoxTextSize - 1
        CallbackScope scope(*this, box.owner);
        accepted = box.callback(reinterpret_cast<void*>(static_cast<std::uintptr_t>(box.serial)),
                                buffer, box.context);
    }
    if (accepted) {
        // The callback may have opened further boxes: close this one by its serial.
        boxes.erase(
            std::remove_if(boxes.begin(), boxes.end(),
                           [&box](const InputBoxRecord& b) { return b.serial == box.serial; }),
            boxes.end());
        return BoxAnswer::kAccepted;
    }
    return BoxAnswer::kRefused;
}

// Drops the oldest box without running its callback; with no box open, the observer is not told
// either.
bool World::EscapeBox() {
    if (boxes.empty()) return false;
    boxes.pop_front();
    if (inputObserver != nullptr) inputObserver->Escape();
    return true;
}

}  // namespace hostsim

OAPIFUNC void oapiOpenInputBox(const char* title, InputBoxCallback Clbk, const char* buf,
                               int vislen, void* usrdata) {
    hostsim::World* w = hostsim::World::Current();
    if (w == nullptr) return;
    // When a fault fires for this call, Gate returns true and no box is opened.
    if (hostsim::Host(w).Gate(HOST_CALL("oapiOpenInputBox"), [&] {
            return hostsim::QuoteText(title) + ", " + hostsim::QuoteText(buf) +
                   hostsim::Fmt(", %d, %s", vislen, hostsim::PtrText(usrdata).c_str());
        }))
        return;
    hostsim::Host(w).OpenInputBox(title, Clbk, buf, vislen, usrdata);
}
