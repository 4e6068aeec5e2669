#pragma once

#include "bills/csvtable.h"

class ZipArchive;

// The first worksheet of an xlsx workbook as a table: one record per row holding cells, the
// row's number as its line, every cell as its text (shared and inline strings resolved,
// numbers as written in the sheet). Empty: the workbook has no sheet or cannot be read.
struct XlsxTable {
    QList<TableRecord> records;
    bool readable = false;
};

XlsxTable readFirstSheet(const ZipArchive& workbook);
