// The common host fixture.
#include "tests/support/HostFixture.h"

namespace testsupport {

// Starts a World on the temporary root folder before a test, drops it afterwards, and gives tests
// short helpers that forward to it. PrepareRoot runs after the root check and before the World is
// built, so files a derived fixture adds or deletes there are already in place when it starts. The
// helpers use the world pointer unchecked, so they belong between SetUp and TearDown.
void HostFixture::SetUp() {
    ASSERT_TRUE(root.Ok()) << "no temporary root folder";
    PrepareRoot(root);
    world = std::make_unique<hostsim::World>(root.Path());
    ASSERT_TRUE(world->Started()) << world->LastError();
}

void HostFixture::TearDown() {
    world.reset();
}

void HostFixture::RestartWorld() {
    // Dropped first, because assigning alone would build the second World while the first still
    // held its modules loaded.
    world.reset();
    world = std::make_unique<hostsim::World>(root.Path());
    ASSERT_TRUE(world->Started()) << world->LastError();
}

hostsim::VesselRecord* HostFixture::Create(const std::string& name, const std::string& className,
                                           const VECTOR3& pos) {
    hostsim::VesselRecord* v = world->Create(name, className, pos);
    // EXPECT rather than ASSERT, since ASSERT cannot return from a function with a result; the
    // caller still receives the null.
    EXPECT_NE(v, nullptr) << "creating " << name << " of class " << className << ": "
                          << world->LastError();
    return v;
}

VESSEL* HostFixture::Vessel(const std::string& name) const {
    return world->Interface(name);
}

hostsim::VesselRecord* HostFixture::Record(const std::string& name) const {
    return world->Find(name);
}

void HostFixture::Step(int count, double dt) {
    world->Steps(count, dt);
}

int HostFixture::Key(const std::string& name, DWORD key, unsigned modifiers) {
    return world->KeyDown(name, key, modifiers);
}

int HostFixture::KeyUp(const std::string& name, DWORD key, unsigned modifiers) {
    return world->KeyUp(name, key, modifiers);
}

std::vector<hostsim::HudText> HostFixture::Hud(const std::string& name, int w, int h) {
    return world->DrawHud(name, w, h);
}

std::string HostFixture::HudLine(const std::string& name, int w, int h) {
    const std::vector<hostsim::HudText> texts = world->DrawHud(name, w, h);
    // The empty check matters: back() on an empty vector is undefined.
    return texts.empty() ? std::string() : texts.back().text;
}

std::string HostFixture::Debug() const {
    return world->DebugLine();
}

std::vector<std::string> HostFixture::SavedLines(const std::string& name) {
    std::vector<std::string> lines;
    EXPECT_TRUE(world->SaveVesselLines(name, lines)) << "no vessel " << name;
    return lines;
}

}  // namespace testsupport
