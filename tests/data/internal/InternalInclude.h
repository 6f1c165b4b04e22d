// A vessel header that reaches into the crew movement's own header: the layer check must
// refuse it, though it lets the same file include the movement's chief header.
#pragma once

#include "crew_movement/CrewMovement.h"
#include "crew_movement/Internal.h"
