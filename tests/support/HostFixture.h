// The common GoogleTest fixture: a temporary root folder and a World started on it, with short
// helpers for what tests do most. Each test gets a freshly loaded module, because tearing the
// World down unloads every module library.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hostsim/World.h"
#include "tests/support/TempRoot.h"

namespace testsupport {

// Writes the class config of a dockable class that the crew vessel module makes, so that it
// runs no crew system of its own, with one docking port given as "position direction
// rotation" (nine figures).
inline bool WriteDockableClass(const TempRoot& folder, const std::string& className,
                               const std::string& port) {
    return folder.Write("Config/Vessels/" + className + ".cfg",
                        "ClassName = " + className + "\nModule = UMmu\nBEGIN_DOCKLIST\n" + port +
                            "\nEND_DOCKLIST\n");
}

class HostFixture : public ::testing::Test {
  protected:
    // Called before the World starts: a test fixture may change the root folder here (delete
    // the crew add-on's files, add a class config, ...).
    virtual void PrepareRoot(TempRoot& folder) { (void)folder; }

    void SetUp() override;
    void TearDown() override;

    // Tears the World down and starts a new one on the same root folder (modules reloaded).
    void RestartWorld();

    // Creates a vessel at a global position; fails the test when the host gives none.
    hostsim::VesselRecord* Create(const std::string& name, const std::string& className = "Halvorn",
                                  const VECTOR3& pos = VECTOR3{0, 0, 0});
    // The vessel's interface as the host holds it, or null.
    VESSEL* Vessel(const std::string& name) const;
    hostsim::VesselRecord* Record(const std::string& name) const;

    void Step(int count = 1, double dt = 0.02);
    // Key-down (and key-up) events; modifiers are hostsim::kMod* bits.
    int Key(const std::string& name, DWORD key, unsigned modifiers = hostsim::kModNone);
    int KeyUp(const std::string& name, DWORD key, unsigned modifiers = hostsim::kModNone);

    // Every text the vessel's HUD draws on a w x h surface.
    std::vector<hostsim::HudText> Hud(const std::string& name, int w = 1280, int h = 720);
    // The HUD line: the last text the HUD draws, "" when it draws none.
    std::string HudLine(const std::string& name, int w = 1280, int h = 720);
    // The host's debug line.
    std::string Debug() const;

    // The lines the vessel's clbkSaveState writes.
    std::vector<std::string> SavedLines(const std::string& name);

    TempRoot root;
    std::unique_ptr<hostsim::World> world;
};

}  // namespace testsupport
