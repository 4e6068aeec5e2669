#pragma once

#include <QString>

// Writes a new, empty Kestrava database at path from the bundled schema. Used by the
// build (to supply the file beside the executable) and by tests; the program itself never
// creates its database. Raises EDatabaseError when a file is already there or on failure;
// nothing is left behind on failure.
void CreateDatabaseFile(const QString& path);

// The schema's statements, one per entry.
QStringList SchemaStatements();
