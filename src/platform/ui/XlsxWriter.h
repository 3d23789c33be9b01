#pragma once

#include "platform/ui/ListExport.h"

#include <string>

class QFileDevice;

namespace ui {

// Raises the error of a file that cannot be written, with its name and the reason.
[[noreturn]] void cannotWrite(const QString& path, const QString& reason);

}  // namespace ui

namespace ui::xlsx {

// Writes the rows as a workbook to `out` through libxlsxwriter in its constant-memory mode: one
// sheet per 1,048,576 lines (header included), numbers and dates as such in the list's formats,
// texts that look like formulas as text cells, the header bold and frozen, widths from the list.
// Returns false when the progress cancelled; raises ui::Error when it cannot be written.
bool writeWorkbook(ListRows& rows, QFileDevice& out, const ExportProgress& progress);

// A workbook's number format for a display pattern of a number (Delphi's FormatFloat) or a date
// (dd, mm, yyyy, hh, nn, ss ...); literal characters are escaped.
std::string numberFormat(const QString& pattern);
std::string dateFormat(const QString& pattern);

}  // namespace ui::xlsx
