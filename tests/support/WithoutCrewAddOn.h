// A fixture whose root folder lacks the crew add-on's library: a vessel created there finds no
// crew add-on and its crew system does not start. A test may install the library later by
// writing kCrewAddOnLibrary.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/TempRoot.h"

namespace testsupport {

// The crew add-on's library in the root folder.
constexpr const char* kCrewAddOnLibrary = "Modules/UMmu.dll";

template <class Fixture>
class WithoutCrewAddOn : public Fixture {
  protected:
    void PrepareRoot(TempRoot& folder) override {
        Fixture::PrepareRoot(folder);
        ASSERT_TRUE(folder.Remove(kCrewAddOnLibrary));
    }
};

}  // namespace testsupport
