#pragma once

#include <QByteArray>
#include <optional>

#include "bills/billreader.h"

// The files other household programs write, each told by its content: QIF, OFX, a HomeBank
// file and a GnuCash book in XML. Read as a bill is read, so the import shows the same
// preview and decides the same way; nothing when the bytes are none of these.
std::optional<BillReadResult> readOtherProgramFile(const QByteArray& bytes, const BillReadOptions& options);

// A result of one of the other programs' readers as a bill's result.
BillReadResult billResultOf(BillFormat format, const RowsRead& read);
