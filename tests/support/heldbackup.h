#pragma once

// Holds an automatic backup's thread a while once its copy is written (at the step "work file
// written"), so that a test meets the backup running; the test's own thread passes through.
// Watches the named steps (steppoints.h) from start() until stop().
namespace HeldBackup {

void start(int holdMs = 400);
void stop();
// Whether a backup's thread has reached the hold since start().
bool reached();

}  // namespace HeldBackup
