// EVA: sending a member out as a crew vessel, and the creation steps shared with transfers.
#include "crew/CrewManager.h"

CrewHandoverRecord handoverRecord = {};

int CrewManager::EvaOrTransfer(const char*) { return kNotReadyOrNotMade; }
int CrewLink::SpawnCrewVessel(const char*, int, int, int, int, const char*, const VECTOR3&,
                              const VECTOR3&) {
    return -3;
}
void OrientCrewVessel(const VECTOR3&, OBJHANDLE) {}
MATRIX3 MatrixProduct(const MATRIX3& A, const MATRIX3& B) {
    (void)B;
    return A;
}
