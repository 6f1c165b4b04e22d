// The crew add-on's handover record: the 104 bytes that a departing member's ship writes to a
// handover file and that the crew vessel created for the member reads back. Two texts of 40
// bytes (the crew vessel's name and its mesh), then six 32-bit integers, little-endian, no
// gaps. Every writer and reader of the files uses this one layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace crewaddon {

constexpr std::size_t kHandoverRecordBytes = 104;  // the record's size on disk
constexpr std::size_t kHandoverTextBytes = 40;     // each of its two texts, terminator included

// The record's fields as they stand in the file. The texts are the raw 40 bytes: a text may
// fill its field without a terminator, so a reader that needs a C string takes it through
// HandoverText.
struct HandoverFields {
    char crewVesselName[kHandoverTextBytes];
    char meshName[kHandoverTextBytes];
    std::int32_t age;  // years
    std::int32_t pulse;
    std::int32_t evaParameter;
    std::int32_t weight;  // kg
    std::int32_t reserved1;
    std::int32_t reserved2;
};

namespace handoverlayout {
constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kMeshOffset = kNameOffset + kHandoverTextBytes;
constexpr std::size_t kAgeOffset = kMeshOffset + kHandoverTextBytes;
constexpr std::size_t kPulseOffset = kAgeOffset + 4;
constexpr std::size_t kEvaParameterOffset = kPulseOffset + 4;
constexpr std::size_t kWeightOffset = kEvaParameterOffset + 4;
constexpr std::size_t kReserved1Offset = kWeightOffset + 4;
constexpr std::size_t kReserved2Offset = kReserved1Offset + 4;
static_assert(kReserved2Offset + 4 == kHandoverRecordBytes,
              "the record's fields fill its 104 bytes");

inline void PutInt32(unsigned char* at, std::int32_t value) {
    const std::uint32_t u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFFu);
}

inline std::int32_t GetInt32(const unsigned char* at) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    std::int32_t value;
    std::memcpy(&value, &u, sizeof value);  // two's complement on every platform we build
    return value;
}
}  // namespace handoverlayout

// The record's 104 bytes from its fields.
inline void EncodeHandover(const HandoverFields& fields,
                           unsigned char (&bytes)[kHandoverRecordBytes]) {
    using namespace handoverlayout;
    std::memcpy(bytes + kNameOffset, fields.crewVesselName, kHandoverTextBytes);
    std::memcpy(bytes + kMeshOffset, fields.meshName, kHandoverTextBytes);
    PutInt32(bytes + kAgeOffset, fields.age);
    PutInt32(bytes + kPulseOffset, fields.pulse);
    PutInt32(bytes + kEvaParameterOffset, fields.evaParameter);
    PutInt32(bytes + kWeightOffset, fields.weight);
    PutInt32(bytes + kReserved1Offset, fields.reserved1);
    PutInt32(bytes + kReserved2Offset, fields.reserved2);
}

// The fields from the record's 104 bytes, texts as they stand (possibly unterminated).
inline void DecodeHandover(const unsigned char (&bytes)[kHandoverRecordBytes],
                           HandoverFields& fields) {
    using namespace handoverlayout;
    std::memcpy(fields.crewVesselName, bytes + kNameOffset, kHandoverTextBytes);
    std::memcpy(fields.meshName, bytes + kMeshOffset, kHandoverTextBytes);
    fields.age = GetInt32(bytes + kAgeOffset);
    fields.pulse = GetInt32(bytes + kPulseOffset);
    fields.evaParameter = GetInt32(bytes + kEvaParameterOffset);
    fields.weight = GetInt32(bytes + kWeightOffset);
    fields.reserved1 = GetInt32(bytes + kReserved1Offset);
    fields.reserved2 = GetInt32(bytes + kReserved2Offset);
}

// The same from bytes held elsewhere (a file read into memory); false when fewer than 104
// bytes are given. Bytes after the record are not looked at.
inline bool DecodeHandover(const void* data, std::size_t size, HandoverFields& fields) {
    if (data == nullptr || size < kHandoverRecordBytes) return false;
    unsigned char bytes[kHandoverRecordBytes];
    std::memcpy(bytes, data, kHandoverRecordBytes);
    DecodeHandover(bytes, fields);
    return true;
}

// A record text as a C string: cut to 39 characters and terminated, so a text that fills its
// field without a terminator still reads as a bounded text.
inline void HandoverText(const char (&raw)[kHandoverTextBytes], char (&out)[kHandoverTextBytes]) {
    std::memcpy(out, raw, kHandoverTextBytes);
    out[kHandoverTextBytes - 1] = '\0';
}

}  // namespace crewaddon
