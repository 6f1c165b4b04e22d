// Text formatting, vector arithmetic and number parsing used across the stand-in host.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "hostsim/Internal.h"

namespace hostsim {

// Formats into a stack buffer first, and only a longer result costs a second pass with a heap
// buffer of the exact size.
std::string Fmt(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so a second pass needs its own copy, taken before that
    // call.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (n < 0) {
        out = "?";
    } else if (static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else {
        // n leaves out the terminating zero: a 256-character result does not fit small and needs
        // 257 bytes here.
        std::vector<char> big(static_cast<std::size_t>(n) + 1);
        const int m = std::vsnprintf(big.data(), big.size(), format, copy);
        if (m >= 0) {
            const std::size_t len = static_cast<std::size_t>(m);
            out.assign(big.data(), len < big.size() ? len : big.size() - 1);
        }
    }
    va_end(copy);
    return out;
}

// 17 significant digits are enough for a double to read back as the same value.
std::string VecText(const VECTOR3& v) {
    return Fmt("%.17g %.17g %.17g", v.x, v.y, v.z);
}

std::string PtrText(const void* p) {
    return p == nullptr ? std::string("null") : Fmt("%p", p);
}

// Null comes back without quotes, which keeps it apart from the string "null".
std::string QuoteText(const char* s) {
    if (s == nullptr) return "null";
    return "\"" + std::string(s) + "\"";
}

double Length(const VECTOR3& a) {
    return std::sqrt(Dot(a, a));
}

MATRIX3 Identity() {
    return {1, 0, 0, 0, 1, 0, 0, 0, 1};
}

// Rotation by angle in radians about u, which must have length 1. For u = (0,0,1) and 90 degrees
// the rows are (0,-1,0), (1,0,0), (0,0,1), up to rounding.
MATRIX3 AxisRotation(const VECTOR3& u, double angle) {
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    return {t * u.x * u.x + c,       t * u.x * u.y - s * u.z, t * u.x * u.z + s * u.y,
            t * u.x * u.y + s * u.z, t * u.y * u.y + c,       t * u.y * u.z - s * u.x,
            t * u.x * u.z - s * u.y, t * u.y * u.z + s * u.x, t * u.z * u.z + c};
}

MATRIX3 FromColumns(const VECTOR3& a, const VECTOR3& b, const VECTOR3& c) {
    return {a.x, b.x, c.x, a.y, b.y, c.y, a.z, b.z, c.z};
}

// R = Rx(a) * Ry(b) * Rz(c).
MATRIX3 MatrixFromAngles(const VECTOR3& arot) {
    const MATRIX3 rx = AxisRotation({1, 0, 0}, arot.x);
    const MATRIX3 ry = AxisRotation({0, 1, 0}, arot.y);
    const MATRIX3 rz = AxisRotation({0, 0, 1}, arot.z);
    return MatMul(rx, MatMul(ry, rz));
}

// a is chosen so that Rx(-a) * R has no (2,3) element; b and c then come from that product,
// whose remaining elements are sines and cosines of b and c alone. This stays exact near the
// gimbal lock (b = +-90 degrees), where taking a and c from R directly loses precision.
VECTOR3 AnglesFromMatrix(const MATRIX3& R) {
    // b always ends up within +-90 degrees: angles (0, 120, 0) come back as an equal rotation with
    // b = 60 and a and c turned by 180.
    const double a = std::atan2(-R.m23, R.m33);
    const MATRIX3 m = MatMul(AxisRotation({1, 0, 0}, -a), R);  // = Ry(b) * Rz(c)
    // Row 2 of Ry(b) * Rz(c) is (sin c, cos c, 0) and column 3 is (sin b, 0, cos b).
    const double c = std::atan2(m.m21, m.m22);
    const double b = std::atan2(m.m13, m.m33);
    return {a + 0.0, b + 0.0, c + 0.0};  // -0 becomes 0, so saved angles read cleanly
}

// Reads three numbers parted by white space. v and end are written only on success; text after the
// third number is no error, and end points at it.
bool ParseVector(const char* text, VECTOR3& v, const char** end) {
    if (text == nullptr) return false;
    double values[3];
    const char* p = text;
    for (double& value : values) {
        char* e = nullptr;
        value = std::strtod(p, &e);
        // strtod also accepts "nan" and "inf" and returns infinity on overflow, so the value is
        // checked too.
        if (e == p || !std::isfinite(value)) return false;
        p = e;
    }
    v = {values[0], values[1], values[2]};
    if (end != nullptr) *end = p;
    return true;
}

// Empty lines are kept, because ParseScenarioFile takes index + 1 as the line number: "a\r\n\nb"
// gives "a", "", "b".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') {
            line.push_back(c);
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;  // one "\r\n"
        lines.push_back(line);
        line.clear();
    }
    // Text after the last line end still counts as a line, while a final line end adds no empty
    // one.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> SplitPath(const std::string& path, const char* separators) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // After a trailing separator start equals the size; that round finds nothing and ends the
    // loop.
    while (start <= path.size()) {
        const std::size_t end = path.find_first_of(separators, start);
        const std::size_t stop = end == std::string::npos ? path.size() : end;
        if (stop > start) parts.push_back(path.substr(start, stop - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    // Stopping at b keeps e - b from wrapping below zero when s is all blanks; the result is then
    // empty.
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return s.substr(b, e - b);
}

}  // namespace hostsim
