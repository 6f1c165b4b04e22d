// The status line on the HUD: where it is drawn, that it always shows the latest message, and
// that a message longer than the line is shortened, never written past it.
#include <string>

#include "tests/support/CrewFixture.h"

namespace {

using testsupport::CrewFixture;

class StatusLineTest : public CrewFixture {};

TEST_F(StatusLineTest, LineStandsAtFifteenTimesHeightDivSixty) {
    Create("H");
    struct Case {
        int h;
        int y;
    };
    const Case cases[] = {{59, 0}, {60, 15}, {600, 150}, {768, 180}, {1079, 255}, {1080, 270}};
    for (const Case& c : cases) {
        const std::vector<hostsim::HudText> texts = Hud("H", 1024, c.h);
        ASSERT_EQ(texts.size(), 1u) << c.h;
        EXPECT_EQ(texts[0].x, 5) << c.h;
        EXPECT_EQ(texts[0].y, c.y) << c.h;
        EXPECT_EQ(texts[0].text.compare(0, 15, "Welcome aboard!"), 0) << c.h;
    }
}

TEST_F(StatusLineTest, LatestMessageStaysUntilTheNextOne) {
    Create("H");
    ASSERT_EQ(Key("H", OAPI_KEY_2, hostsim::kModShift), 1);
    ASSERT_EQ(Key("H", OAPI_KEY_2, hostsim::kModShift), 1);  // two postings: the second shows
    Step(5000, 0.5);                                         // a long time later
    EXPECT_EQ(HudLine("H"), "Active dock number changed to: 3");
}

TEST_F(StatusLineTest, HeadCountWithALongVesselNameIsShortenedToTheLine) {
    const std::string name(250, 'N');
    Create(name);
    ASSERT_EQ(Key(name, OAPI_KEY_S), 1);
    const std::string full = "4 souls aboard ship " + name;
    EXPECT_EQ(HudLine(name), full.substr(0, 255));
    // The vessel goes on working: the next message replaces the shortened one.
    ASSERT_EQ(Key(name, OAPI_KEY_2, hostsim::kModShift), 1);
    EXPECT_EQ(HudLine(name), "Active dock number changed to: 2");
}

}  // namespace
