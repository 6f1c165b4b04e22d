// Bounded text and number helpers: every copy into a fixed field and every conversion of
// outside numbers goes through these, so no field is overrun and no conversion is undefined.
#pragma once

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace text {

// Copies src into field (fieldSize bytes), at most maxChars characters, stopping at src's
// terminator. Always terminates (when fieldSize > 0) and never writes past the field.
// A null src gives an empty field. Returns the number of characters copied.
inline std::size_t Copy(char* field, std::size_t fieldSize, const char* src,
                        std::size_t maxChars = SIZE_MAX) {
    if (field == nullptr || fieldSize == 0) return 0;
    std::size_t n = 0;
    if (src != nullptr) {
        while (n + 1 < fieldSize && n < maxChars && src[n] != '\0') {
            field[n] = src[n];
            ++n;
        }
    }
    field[n] = '\0';
    return n;
}

template <std::size_t N>
inline std::size_t Copy(char (&field)[N], const char* src, std::size_t maxChars = SIZE_MAX) {
    return Copy(field, N, src, maxChars);
}

// Appends src to the text already in field, bounded like Copy. Returns the new length.
inline std::size_t Append(char* field, std::size_t fieldSize, const char* src) {
    if (field == nullptr || fieldSize == 0) return 0;
    std::size_t len = 0;
    while (len + 1 < fieldSize && field[len] != '\0') ++len;
    return len + Copy(field + len, fieldSize - len, src);
}

template <std::size_t N>
inline std::size_t Append(char (&field)[N], const char* src) {
    return Append(field, N, src);
}

// Formats into field, cutting a text that does not fit; a formatting error leaves the field
// empty. The text is formatted aside first, so an argument may be the field's own text. The
// compilers check each caller's format against its arguments (the callers carry the same
// attribute), so the format passed on here is checked too.
template <std::size_t N>
__attribute__((format(printf, 2, 0))) inline void FormatList(char (&field)[N], const char* format,
                                                             std::va_list args) {
    char formatted[N];
    const int n = std::vsnprintf(formatted, sizeof formatted, format, args);
    if (n < 0) formatted[0] = '\0';
    Copy(field, formatted);
}

// Length of a text held in a field of fieldSize bytes that may lack a terminator.
inline std::size_t BoundedLength(const char* s, std::size_t fieldSize) {
    if (s == nullptr) return 0;
    std::size_t n = 0;
    while (n < fieldSize && s[n] != '\0') ++n;
    return n;
}

inline char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equality ignoring the case of ASCII letters. Null equals nothing.
inline bool EqualsIgnoreCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return false;
    std::size_t i = 0;
    for (; a[i] != '\0' && b[i] != '\0'; ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return a[i] == b[i];
}

// Whether the first n characters of a and b agree ignoring ASCII case (both at least n long).
inline bool PrefixEqualsIgnoreCase(const char* a, const char* b, std::size_t n) {
    if (a == nullptr || b == nullptr) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == '\0' || b[i] == '\0') return false;
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// Truncates a 64-bit float toward zero into a 32-bit signed integer with a defined result for
// every input: NaN gives nanResult, values beyond the range (infinities included) saturate.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the value, then what a NaN gives instead
inline std::int32_t TruncToInt32(double v, std::int32_t nanResult = 0) {
    if (std::isnan(v)) return nanResult;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// The leading decimal integer of a text as strtol reads it in base 10 (blanks skipped, an
// optional sign, digits; 0 when there are none), saturated to the 32-bit range on every
// platform.
inline std::int32_t LeadingInt32(const char* s) {
    if (s == nullptr) return 0;
    errno = 0;
    long v = std::strtol(s, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

}  // namespace text
