#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "bills/billrow.h"

// Open Financial Exchange statements, as banks and card issuers offer them for download
// (.ofx, .qfx): version 1 in SGML, whose leaf elements have no end tag, and version 2 in
// XML. Only statement transactions (STMTTRN) are read, in bank and card statements alike;
// each one's FITID is unique within its account, so the same statement read twice, or two
// statements that overlap, are recognised by it.

// Whether the bytes begin like an OFX file: the "OFXHEADER:" lines of version 1 or the
// <?OFX ?> instruction of version 2, or an <OFX> element at the start.
bool looksLikeOfx(const QByteArray& bytes);

RowsRead readOfx(const QByteArray& bytes);
