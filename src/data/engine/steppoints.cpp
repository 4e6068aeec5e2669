/*
 * Holds one process-wide observer and passes it each step reached.
 */
#include "data/engine/steppoints.h"

namespace {
StepObserver observer = nullptr;
}

void setStepObserver(StepObserver newObserver) { observer = newObserver; }

void StepReached(const char* step) {
    if (observer) observer(step);
}
