#pragma once

#include <QString>

class TPrintReport;
class TStringGrid;

// Where printed reports go: the print preview (from which the user prints) or a PDF file.

// Shows the report in the print preview.
void PreviewReport(const TPrintReport& report);
// Asks for a file name and saves the report there as PDF; cancelling writes nothing.
void SaveReportAsPdf(const TPrintReport& report);
// Raises EFileWriteError; an existing file is replaced only by a complete new one.
void WriteReportPdf(const TPrintReport& report, const QString& fileName);
// A report of one cell grid under its heading, for the period shown, in the print preview.
void PreviewGrid(const TStringGrid* grid, const QString& heading, const QString& period);
