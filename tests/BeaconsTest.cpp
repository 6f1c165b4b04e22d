// The 132 beacon lights as the host holds them: by the address of each record, read through
// the record's pointers, shared by every vessel of the class.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/HostFixture.h"

namespace {

constexpr std::size_t kBeacons = 132;

struct Vec {
    double x, y, z;
};

struct ExpectedBeacon {
    int index;
    DWORD shape;
    Vec pos;      // m
    Vec col;      // 0..1
    double size;  // m
    double falloff;
    double period;    // s
    double duration;  // s
    double tofs;      // s
};

void ExpectBeacon(const BEACONLIGHTSPEC& b, const ExpectedBeacon& e) {
    SCOPED_TRACE("beacon " + std::to_string(e.index));
    EXPECT_EQ(b.shape, e.shape);
    ASSERT_NE(b.pos, nullptr);
    ASSERT_NE(b.col, nullptr);
    EXPECT_DOUBLE_EQ(b.pos->x, e.pos.x);
    EXPECT_DOUBLE_EQ(b.pos->y, e.pos.y);
    EXPECT_DOUBLE_EQ(b.pos->z, e.pos.z);
    EXPECT_EQ(b.col->x, e.col.x);
    EXPECT_EQ(b.col->y, e.col.y);
    EXPECT_EQ(b.col->z, e.col.z);
    EXPECT_EQ(b.size, e.size);
    EXPECT_EQ(b.falloff, e.falloff);
    EXPECT_EQ(b.period, e.period);
    EXPECT_EQ(b.duration, e.duration);
    // The offset is the 64-bit product step * (j + 1), bit for bit.
    EXPECT_EQ(b.tofs, e.tofs);
    EXPECT_TRUE(b.active);
}

// The telling rows, value for value: first and last of each group, the falloff exception and
// the first light of a middle short-chase row, which starts 20 m further aft.
const ExpectedBeacon kTellingRows[] = {
    {0, 1, {81, -64, 1230.2}, {0, 1, 0}, 0.5, 0.4, 0, 1, 0},
    {23, 1, {-119, -162.1, 1697.2}, {0, 0, 0.5}, 0.5, 0.4, 0, 1, 0},
    {24, 2, {81, -66, 1480.2}, {1, 1, 1}, 0.4, 0.4, 2, 0.1, 0.1},
    {77, 2, {-71, -66, 1820.2}, {1, 1, 1}, 0.4, 0.4, 2, 0.1, 1.8},
    {81, 2, {-65, -116.8, 1827.2}, {1, 1, 1}, 0.3, 0.3, 1, 0.16, 0.64},
    {87, 2, {-92, -116.8, 1747.2}, {1, 1, 1}, 0.3, 0.4, 1, 0.16, 0.16},
    {131, 2, {-119, -164.1, 1927.2}, {1, 1, 1}, 0.3, 0.4, 1, 0.16, 1.44},
};

// Every beacon worked out from the layout of the four groups: markers per airlock row and
// column, chases per row with the offset growing by one step per light.
std::vector<ExpectedBeacon> AllBeacons() {
    std::vector<ExpectedBeacon> all;
    const double upperX[3] = {81, 5, -71};
    const double lowerX[3] = {-65, -92, -119};
    for (int q = 0; q < 4; ++q) {
        for (int k = 0; k < 3; ++k) {
            all.push_back(
                {3 * q + k, 1, {upperX[k], -64, 1230.2 + 75 * q}, {0, 1, 0}, 0.5, 0.4, 0, 1, 0});
        }
    }
    for (int s = 0; s < 2; ++s) {
        for (int q = 0; q < 2; ++q) {
            for (int k = 0; k < 3; ++k) {
                all.push_back({12 + 6 * s + 3 * q + k,
                               1,
                               {lowerX[k], s == 0 ? -114.8 : -162.1, q == 0 ? 1597.2 : 1697.2},
                               {0, 0, 0.5},
                               0.5,
                               0.4,
                               0,
                               1,
                               0});
            }
        }
    }
    for (int r = 0; r < 3; ++r) {
        for (int j = 0; j < 18; ++j) {
            all.push_back({24 + 18 * r + j,
                           2,
                           {upperX[r], -66, 1480.2 + 20 * j},
                           {1, 1, 1},
                           0.4,
                           0.4,
                           2,
                           0.1,
                           0.1 * (j + 1)});
        }
    }
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < 3; ++k) {
            for (int j = 0; j < 9; ++j) {
                const double z0 = k == 1 ? 1747.2 : 1767.2;
                const double falloff = (k == 0 && j == 3) ? 0.3 : 0.4;
                all.push_back({78 + 27 * s + 9 * k + j,
                               2,
                               {lowerX[k], s == 0 ? -116.8 : -164.1, z0 + 20 * j},
                               {1, 1, 1},
                               0.3,
                               falloff,
                               1,
                               0.16,
                               0.16 * (j + 1)});
            }
        }
    }
    return all;
}

// Airlock boxes 0 to 11 (x min, x max, y min, y max), m.
struct Box {
    double x0, x1, y0, y1;
};
const Box kUpperAirlocks[12] = {
    {79, 83, -66, -62},   {3, 7, -66, -62},     {-73, -69, -66, -62}, {79, 83, -66, -62},
    {3, 7, -66, -62},     {-73, -69, -66, -62}, {79, 83, -66, -62},   {3, 7, -66, -62},
    {-73, -69, -66, -62}, {79, 83, -66, -62},   {3, 7, -66, -62},     {-73, -69, -66, -62},
};

class BeaconsTest : public testsupport::HostFixture {
  protected:
    const std::vector<BEACONLIGHTSPEC*>& Beacons(const std::string& name) {
        hostsim::VesselRecord* v = Record(name);
        EXPECT_NE(v, nullptr);
        return v->caps.beacons;
    }
};

TEST_F(BeaconsTest, TellingRowsExactly) {
    Create("A");
    const auto& beacons = Beacons("A");
    ASSERT_EQ(beacons.size(), kBeacons);
    for (const ExpectedBeacon& e : kTellingRows) {
        ASSERT_NE(beacons[e.index], nullptr);
        const BEACONLIGHTSPEC& b = *beacons[e.index];
        ExpectBeacon(b, e);
        // The telling rows are exact decimal values, not near ones.
        EXPECT_EQ(b.pos->z, e.pos.z) << "beacon " << e.index;
        EXPECT_EQ(b.tofs, e.tofs) << "beacon " << e.index;
    }
}

TEST_F(BeaconsTest, AllBeaconsLitAsTheirGroupsLayThemOut) {
    Create("A");
    const auto& beacons = Beacons("A");
    ASSERT_EQ(beacons.size(), kBeacons);
    const std::vector<ExpectedBeacon> all = AllBeacons();
    ASSERT_EQ(all.size(), kBeacons);
    std::set<const VECTOR3*> vectors;
    for (const ExpectedBeacon& e : all) {
        ASSERT_NE(beacons[e.index], nullptr);
        ExpectBeacon(*beacons[e.index], e);
        vectors.insert(beacons[e.index]->pos);
        vectors.insert(beacons[e.index]->col);
    }
    EXPECT_EQ(vectors.size(), 2 * kBeacons) << "a position and a colour of its own per beacon";
    std::set<const BEACONLIGHTSPEC*> records(beacons.begin(), beacons.end());
    EXPECT_EQ(records.size(), kBeacons) << "one record per beacon";
}

// The long-chase offsets are the 64-bit products 0.1 * (j + 1), which for six lights of each
// row lie one step above the nearest decimal: 0.1 * 3 is 0.30000000000000004, not 0.3.
TEST_F(BeaconsTest, LongChaseOffsetsAreTheProductsNotTheDecimals) {
    Create("A");
    const auto& beacons = Beacons("A");
    ASSERT_EQ(beacons.size(), kBeacons);
    const double decimals[18] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9,
                                 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8};
    const double aboveDecimal[] = {0x1.3333333333334p-2, 0x1.3333333333334p-1,
                                   0x1.6666666666667p-1, 0x1.3333333333334p+0,
                                   0x1.6666666666667p+0, 0x1.b333333333334p+0};
    int differing = 0;
    for (int r = 0; r < 3; ++r) {
        for (int j = 0; j < 18; ++j) {
            const double tofs = beacons[24 + 18 * r + j]->tofs;
            if (tofs != decimals[j]) {
                EXPECT_EQ(tofs, aboveDecimal[differing % 6]) << "row " << r << " light " << j;
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 18);
}

TEST_F(BeaconsTest, OnlyTwoLightsFadeFaster) {
    Create("A");
    std::vector<int> faster;
    for (std::size_t i = 0; i < Beacons("A").size(); ++i) {
        if (Beacons("A")[i]->falloff != 0.4) faster.push_back(static_cast<int>(i));
    }
    EXPECT_EQ(faster, (std::vector<int>{81, 108}));
    EXPECT_EQ(Beacons("A")[108]->falloff, 0.3);
    EXPECT_EQ(Beacons("A")[108]->pos->x, -65.0);
    EXPECT_DOUBLE_EQ(Beacons("A")[108]->pos->z, 1827.2);
}

TEST_F(BeaconsTest, UpperMarkersSitAtTheirAirlockBoxCentres) {
    Create("A");
    const auto& beacons = Beacons("A");
    ASSERT_EQ(beacons.size(), kBeacons);
    for (int i = 0; i < 12; ++i) {
        const Box& box = kUpperAirlocks[i];
        EXPECT_EQ(beacons[i]->pos->x, (box.x0 + box.x1) / 2) << "airlock " << i;
        EXPECT_EQ(beacons[i]->pos->y, (box.y0 + box.y1) / 2) << "airlock " << i;
    }
}

// The host keeps the records' addresses: every vessel points at the same module-wide records,
// and setting up another vessel writes the same values again.
TEST_F(BeaconsTest, VesselsShareTheRecordsAndLaterSetupsChangeNoValue) {
    Create("A");
    struct Snapshot {
        BEACONLIGHTSPEC spec;
        VECTOR3 pos, col;
    };
    std::vector<Snapshot> before;
    for (BEACONLIGHTSPEC* b : Beacons("A")) before.push_back({*b, *b->pos, *b->col});

    Create("B", "Halvorn", VECTOR3{20000, 0, 0});
    // Every setup fills all fields again: a record scribbled over is whole after the next one.
    for (BEACONLIGHTSPEC* b : {Beacons("A")[0], Beacons("A")[131]}) {
        *b = BEACONLIGHTSPEC{7, nullptr, nullptr, -1.0, -1.0, -1.0, -1.0, -1.0, false};
    }
    Create("C", "Halvorn", VECTOR3{-20000, 0, 0});
    EXPECT_EQ(Beacons("A"), Beacons("B"));
    EXPECT_EQ(Beacons("A"), Beacons("C"));

    const auto& after = Beacons("A");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE("beacon " + std::to_string(i));
        const BEACONLIGHTSPEC& now = *after[i];
        const Snapshot& then = before[i];
        ASSERT_EQ(now.pos, then.spec.pos);
        ASSERT_EQ(now.col, then.spec.col);
        const BEACONLIGHTSPEC& was = then.spec;
        ExpectBeacon(now, {static_cast<int>(i),
                           was.shape,
                           {then.pos.x, then.pos.y, then.pos.z},
                           {then.col.x, then.col.y, then.col.z},
                           was.size,
                           was.falloff,
                           was.period,
                           was.duration,
                           was.tofs});
    }

    // The records outlive the vessel that first used them.
    ASSERT_TRUE(world->Delete("A"));
    Step();
    ExpectBeacon(*Beacons("B")[131], kTellingRows[6]);
}

}  // namespace
