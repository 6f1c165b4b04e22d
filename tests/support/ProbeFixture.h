// A host fixture whose root folder also holds the class config of HostProbe, the host's own
// test vessel module: two docking ports, at the nose and the tail.
#pragma once

#include "tests/support/HostFixture.h"

namespace testsupport {

constexpr const char* kProbeConfig =
    "; HostProbe: the host's test vessel\n"
    "ClassName = HostProbe\n"
    "Module = HostProbe\n"
    "BEGIN_DOCKLIST\n"
    "0 0 5 0 0 1 0 1 0   ; nose\n"
    "0 0 -5 0 0 -1 0 1 0 ; tail\n"
    "END_DOCKLIST\n";

class ProbeFixture : public HostFixture {
  protected:
    void PrepareRoot(TempRoot& folder) override {
        ASSERT_TRUE(folder.Write("Config/Vessels/HostProbe.cfg", kProbeConfig));
    }
    hostsim::VesselRecord* Probe(const std::string& name, const VECTOR3& pos = VECTOR3{0, 0, 0}) {
        return Create(name, "HostProbe", pos);
    }
    // The probe's step counter (animation 0): pre-steps count 1, post-steps 1000.
    double ProbeSteps(const std::string& name) const {
        const hostsim::VesselRecord* v = world->Find(name);
        if (v == nullptr || v->caps.animations.empty()) return -1.0;
        return v->caps.animations[0]->state;
    }
};

}  // namespace testsupport
