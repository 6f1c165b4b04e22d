// The crew add-on's handover record: the byte layout every writer and reader shares.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/HandoverRecord.h"

namespace {

using crewaddon::HandoverFields;
using crewaddon::kHandoverRecordBytes;

// The values are chosen to expose layout mistakes: four different bytes in the age show a swapped
// byte order, and the negative figures show a lost sign. The braces zero the struct first, so the
// bytes after the name's terminator are defined.
HandoverFields Sample() {
    HandoverFields f{};
    // Twenty characters and their terminator make the 21 bytes.
    std::memcpy(f.crewVesselName, "UMmu_Capt-Oren_Thale", 21);
    std::memset(f.meshName, 'm', sizeof f.meshName);  // fills its field: no terminator
    f.age = 0x01020304;
    f.pulse = -1;
    f.evaParameter = 100;
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so it cannot be
    // negated as one.
    f.weight = -2147483647 - 1;
    f.reserved1 = 0;
    f.reserved2 = 7;
    return f;
}

TEST(HandoverRecordTest, FieldsStandAtTheirOffsetsLittleEndian) {
    unsigned char bytes[kHandoverRecordBytes];
    // Filling with 0xAA beforehand means a byte the encoder skips cannot pass for a written zero,
    // for example in the reserved field at 96.
    std::memset(bytes, 0xAA, sizeof bytes);
    crewaddon::EncodeHandover(Sample(), bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 21),
              std::string("UMmu_Capt-Oren_Thale", 21));
    // Bytes 40 and 79 are the two ends of the mesh name, which runs right up to the age at 80.
    EXPECT_EQ(bytes[40], 'm');
    EXPECT_EQ(bytes[79], 'm');
    const struct {
        std::size_t at;
        unsigned char b[4];
    } figures[] = {
        {80, {0x04, 0x03, 0x02, 0x01}},  // age
        {84, {0xFF, 0xFF, 0xFF, 0xFF}},  // pulse -1
        {88, {100, 0, 0, 0}},            // EVA parameter
        {92, {0x00, 0x00, 0x00, 0x80}},  // weight, the lowest int32
        {96, {0, 0, 0, 0}},
        {100, {7, 0, 0, 0}},
    };
    for (const auto& f : figures) {
        for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[f.at + i], f.b[i]) << f.at << "+" << i;
    }
}

TEST(HandoverRecordTest, DecodingGivesBackWhatWasEncodedAndNeedsAllBytes) {
    unsigned char bytes[kHandoverRecordBytes];
    crewaddon::EncodeHandover(Sample(), bytes);
    const HandoverFields sent = Sample();
    HandoverFields back{};
    ASSERT_TRUE(crewaddon::DecodeHandover(bytes, sizeof bytes, back));
    EXPECT_EQ(std::memcmp(back.crewVesselName, sent.crewVesselName, sizeof back.crewVesselName), 0);
    EXPECT_EQ(std::memcmp(back.meshName, sent.meshName, sizeof back.meshName), 0);
    EXPECT_EQ(back.age, sent.age);
    EXPECT_EQ(back.pulse, sent.pulse);
    EXPECT_EQ(back.evaParameter, sent.evaParameter);
    EXPECT_EQ(back.weight, sent.weight);
    EXPECT_EQ(back.reserved1, sent.reserved1);
    EXPECT_EQ(back.reserved2, sent.reserved2);
    // The 5 is a marker: a refused decode, one byte short or with no buffer, has to leave the
    // output alone.
    HandoverFields untouched{};
    untouched.age = 5;
    EXPECT_FALSE(crewaddon::DecodeHandover(bytes, kHandoverRecordBytes - 1, untouched));
    EXPECT_FALSE(crewaddon::DecodeHandover(nullptr, kHandoverRecordBytes, untouched));
    EXPECT_EQ(untouched.age, 5);
    // A text that fills its field reads as 39 characters, terminated.
    char mesh[crewaddon::kHandoverTextBytes];
    crewaddon::HandoverText(back.meshName, mesh);
    EXPECT_EQ(std::string(mesh), std::string(39, 'm'));
}

}  // namespace
