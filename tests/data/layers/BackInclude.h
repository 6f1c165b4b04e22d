// A roster header that reaches up into the crew movement: the layer check must refuse it.
#pragma once

#include "crew/CrewManager.h"
#include "crew_movement/CrewMovement.h"
