#pragma once

#include <QString>
#include <functional>

#include "data/engine/errors.h"

class QIODevice;

// A file the program writes for the user could not be written.
class EFileWriteError : public Exception {
public:
    using Exception::Exception;
};

// Writes a file through a work file beside it: write fills the work file, which replaces the
// target only once it is complete and flushed, so an existing file stays as it was when
// anything fails. Raises EFileWriteError naming the file and the reason.
void SaveFileSafely(const QString& fileName, const std::function<void(QIODevice*)>& write);
