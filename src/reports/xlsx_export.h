#pragma once

#include "reports/export_progress.h"
#include "reports/report_snapshot.h"

// The Excel workbook of the read-all command, saved under target (an .xlsx file). Three sheets in
// this order: "Основные данные" with OsnPribor from row 1, "--- Данные по каналам ---" in A6 and
// OsnData from row 7; "Архив событий" with AlarmTable and "Архив измерений" with ArhivData, each
// from row 1. Table row r, column c goes to the sheet's row r + first row, column c + 1. Every
// non-empty table text becomes a text cell holding exactly that text (a control character other
// than tab and line breaks, which a workbook cannot hold, as U+FFFD); an empty one leaves its
// cell empty; nothing else (widths, fonts, formats) is set.
//
// A history export adds a sheet for each of its own tables after these, named after the table's
// title (cut to what a sheet name may be): the export's heading in bold in row 1, the table from
// row 3 and its notes in column A below it after an empty row. Their data cells are numbers and
// dates where the table's column kinds say so (dates formatted "dd.mm.yyyy" and "dd.mm.yyyy
// hh:mm:ss"), and each column is as wide as its widest text. The heading becomes the workbook's
// title.
//
// Progress: the title line and the bar at the start, the bar after each sheet, the success line
// and the closing texts; a failure leaves the window's texts alone and goes to the console. The
// old target is replaced only by a complete new workbook.
// The failure, for the operator; %1: the reason.
extern const QString WorkbookFailedText;

ExportOutcome exportWorkbook(const ReportSnapshot &snapshot, const QString &target,
                             ExportProgress &progress);
