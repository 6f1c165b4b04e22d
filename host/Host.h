// Chief header of the host interface.
#pragma once

#include "host/CrewAddOn.h"
#include "host/HandoverRecord.h"
#include "host/ModuleGlue.h"
#include "host/OrbiterApi.h"
#include "host/PlatformFiles.h"
#include "host/SoundLink.h"
#include "host/Text.h"
