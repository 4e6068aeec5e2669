#pragma once

#include <QString>

// What poppler's tools read from a PDF the program wrote.

// The text of a PDF as pdftotext extracts it; the test stops when the tool fails.
QString pdfText(const QString& fileName);
// The number of pages pdfinfo reports; 0 when it reports none.
int pdfPages(const QString& fileName);
