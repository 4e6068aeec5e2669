#pragma once

#include <QString>

// A writer that dies in the middle of a write, as a crash or a power cut stops one: run in
// a process of its own, it begins a write large enough to spill pages into the database
// file, with the journal beside it, and ends the process with kDiedMidWrite before the
// commit. What it leaves is a hot journal, which the next handle that may write rolls back.
namespace DeadWriter {

constexpr int kDiedMidWrite = 9;

// Ends the process; returns (with another code) only when the database cannot be written.
int dieMidWrite(const QString& database);

}  // namespace DeadWriter
