// Fixed names of the outside crew add-on: its files, folders, vessel class and points.
#pragma once

namespace crewaddon {

constexpr const char* kLibraryFile = "modules\\UMmu.dll";      // presence test only
constexpr const char* kVersionFile = "meshes\\UMmu\\ver.dtf";  // first line: version number
constexpr const char* kProfileSearch = "config\\UMMUIdConfig\\*.cfg";
constexpr const char* kEvaHandoverFile = "config\\UMmutmp.cfg";
constexpr const char* kTransferHandoverFile = "config\\UMmutmpT.cfg";
constexpr const char* kCrewVesselClass = "UMmu";      // class of crew and transfer vessels
constexpr const char* kCrewClassPrefix = "UMmu";      // class names of crew vessels begin so
constexpr const char* kEvaNamePrefix = "UMmu_";       // EVA crew vessel names
constexpr const char* kTransferNamePrefix = "UMmuT";  // transfer vessel names
constexpr const char* kPresencePointId = "UMmu";      // point for children on crew-capable ships
constexpr const char* kIdentityPointId = "U-Mm";      // point to a parent on crew vessels
constexpr const char* kScenarioItem = "UMMUCREW";     // one scenario line per crew member

}  // namespace crewaddon
