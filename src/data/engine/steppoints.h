#pragma once

// Named points along a write where a test can stop the process, to see what a crash at that
// moment leaves behind. Reaching a point costs one pointer test while nobody watches.
using StepObserver = void (*)(const char* step);

// nullptr stops watching.
void setStepObserver(StepObserver observer);
void StepReached(const char* step);
