// The crew enrolment dialog.
#include "module/Halvorn.h"

int Halvorn::KeyEnrol() { return 1; }
void Halvorn::StepEnrolment() {}
bool Halvorn::EnrolInputCallback(void* box, char* text, void* context) {
    (void)box;
    (void)text;
    (void)context;
    return false;
}
