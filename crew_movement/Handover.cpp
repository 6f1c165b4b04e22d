// The handover record's byte form and files, and crew vessel names.
#include "crew_movement/Handover.h"

#include <cstdio>
#include <cstring>

#include "host/Host.h"

namespace handover {
namespace {

// The offsets are the file layout itself, shared by Encode and Decode, so the record's bytes do
// not depend on how the compiler pads the struct. Moving one changes how existing files are read.
constexpr std::size_t kTextBytes = 40;  // each of the record's two texts
constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kMeshOffset = 40;
constexpr std::size_t kAgeOffset = 80;
constexpr std::size_t kPulseOffset = 84;
constexpr std::size_t kEvaParameterOffset = 88;
constexpr std::size_t kWeightOffset = 92;
constexpr std::size_t kReserved1Offset = 96;
constexpr std::size_t kReserved2Offset = 100;
static_assert(kReserved2Offset + 4 == kRecordBytes, "the record's fields fill its 104 bytes");

// Lowest byte first whatever the machine's own order: 300 (0x12C) is stored as 2C 01 00 00.
// Shifting the unsigned copy keeps negative values well defined; -1 becomes four FF bytes.
void PutInt32(unsigned char* at, std::int32_t value) {
    const std::uint32_t u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFFu);
}

std::int32_t GetInt32(const unsigned char* at) {
    std::uint32_t u = 0;
    // Each byte is widened before the shift, since a high byte shifted by 24 as a plain int could
    // overflow.
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    std::int32_t value;
    // Copies the bits unchanged, so four FF bytes come back as -1.
    std::memcpy(&value, &u, sizeof value);
    return value;
}

// Copies all 40 bytes, including whatever follows the terminator. The array reference lets only
// fields of exactly that size compile.
void PutText(unsigned char* at, const char (&field)[kTextBytes]) {
    std::memcpy(at, field, kTextBytes);
}

void GetText(const unsigned char* at, char (&field)[kTextBytes]) {
    std::memcpy(field, at, kTextBytes);
    field[kTextBytes - 1] = '\0';
}

}  // namespace

void SetFigures(CrewHandoverRecord& record, int age, int pulse, int evaParameter, int weight) {
    record.age = age;
    record.pulse = pulse;
    record.evaParameter = evaParameter;
    record.weight = weight;
    record.reserved1 = 0;
    record.reserved2 = 0;
}

// The eight fields adjoin and together set every byte, which is why WriteFile can pass an
// uninitialised buffer.
void Encode(const CrewHandoverRecord& record, unsigned char (&bytes)[kRecordBytes]) {
    PutText(bytes + kNameOffset, record.crewVesselName);
    PutText(bytes + kMeshOffset, record.meshName);
    PutInt32(bytes + kAgeOffset, record.age);
    PutInt32(bytes + kPulseOffset, record.pulse);
    PutInt32(bytes + kEvaParameterOffset, record.evaParameter);
    PutInt32(bytes + kWeightOffset, record.weight);
    PutInt32(bytes + kReserved1Offset, record.reserved1);
    PutInt32(bytes + kReserved2Offset, record.reserved2);
}

// Figures are taken as stored, with no range check; a caller that needs limits must apply them.
void Decode(const unsigned char (&bytes)[kRecordBytes], CrewHandoverRecord& record) {
    GetText(bytes + kNameOffset, record.crewVesselName);
    GetText(bytes + kMeshOffset, record.meshName);
    record.age = GetInt32(bytes + kAgeOffset);
    record.pulse = GetInt32(bytes + kPulseOffset);
    record.evaParameter = GetInt32(bytes + kEvaParameterOffset);
    record.weight = GetInt32(bytes + kWeightOffset);
    record.reserved1 = GetInt32(bytes + kReserved1Offset);
    record.reserved2 = GetInt32(bytes + kReserved2Offset);
}

bool WriteFile(const char* path, const CrewHandoverRecord& record) {
    unsigned char bytes[kRecordBytes];
    Encode(record, bytes);
    // Opening with "wb" empties an existing file, so the previous record is lost even when the
    // write then fails.
    platform::File* f = platform::FileOpen(path, "wb");
    if (f == nullptr) return false;
    // A full disk or a write error may show only when the buffer is flushed or the file
    // closed, so each of the three is checked.
    const bool written = platform::FileWrite(f, bytes, kRecordBytes) == kRecordBytes;
    const bool flushed = written && platform::FileFlush(f);
    // Closed even after a failed write, so the handle is released before the file is deleted.
    const bool closed = platform::FileClose(f);
    if (written && flushed && closed) return true;
    (void)platform::FileDelete(path);  // a partial record must not be read as a whole one
    return false;
}

bool ReadFile(const char* path, CrewHandoverRecord& record) {
    unsigned char bytes[kRecordBytes] = {};
    // Decoding waits for a whole read, which keeps the caller's record untouched on failure.
    if (!platform::FileReadRecord(path, bytes, kRecordBytes)) return false;
    Decode(bytes, record);
    return true;
}

void BlanksToUnderscores(char* text) {
    if (text == nullptr) return;
    for (; *text != '\0'; ++text) {
        if (*text == ' ') *text = '_';
    }
}

// The name is only looked up, not reserved: until the caller creates the object, a second call can
// return the same one. With "A" and "A1" taken, the result is "A2".
bool MakeFreeName(char* name, std::size_t nameSize) {
    if (name == nullptr || nameSize == 0) return false;
    if (oapiGetObjectByName(name) == nullptr) return true;
    // The extra 8 characters hold the number, so a 47-character name with three digits and its
    // terminator (51) still fits.
    char candidate[kVesselNameSize + 8];
    for (int n = 1; n <= kNameSuffixLimit; ++n) {
        char digits[8];
        const int len = std::snprintf(digits, sizeof digits, "%d", n);
        if (len <= 0 || static_cast<std::size_t>(len) >= sizeof digits) return false;
        // Rebuilt from the unchanged name in each round, so the digits do not pile up: "A2"
        // follows "A1", not "A12".
        text::Copy(candidate, name);
        text::Append(candidate, digits);
        // A candidate that does not fit the caller's field whole cannot be used.
        if (text::BoundedLength(candidate, sizeof candidate) + 1 > nameSize) return false;
        if (oapiGetObjectByName(candidate) == nullptr) {
            // The only write to the caller's field, reached once a fitting free name is found.
            text::Copy(name, nameSize, candidate);
            return true;
        }
    }
    return false;
}

void DeleteTransferFileOf(const char* crewTag, int age, int pulse, int weight) {
    CrewHandoverRecord onDisk = {};
    if (!ReadFile(crewaddon::kTransferHandoverFile, onDisk)) return;
    char expected[kVesselNameSize];
    text::Copy(expected, crewaddon::kEvaNamePrefix);
    text::Append(expected, crewTag);
    // The decoded name ends within its 40 bytes, so an expected name of 40 or more characters
    // never matches and the file stays.
    if (std::strncmp(onDisk.crewVesselName, expected, sizeof onDisk.crewVesselName) != 0) return;
    // Tells apart members who share a tag; the EVA parameter is not compared.
    if (onDisk.age != age || onDisk.pulse != pulse || onDisk.weight != weight) return;
    (void)platform::FileDelete(crewaddon::kTransferHandoverFile);
}

}  // namespace handover
