#pragma once

#include "reports/export_progress.h"
#include "reports/report_snapshot.h"

// The PDF report of the read-all command, saved under fileName: A4 landscape pages with a
// heading (device, time of the report, operator details) and the four tables as text-only
// tables, titled "Основные параметры прибора", "Данные по измерительным каналам", "Архив
// событий" and "Архив измерений". Author "ZUV Gaz 4.5", title "Экспорт данных: <device> от
// <short date>". A history export's heading takes the place of the first line of the heading
// and of the title, its heading notes follow the operator details, each of its own tables
// follows the four as a section of its own, its notes under it and its highlighted rows on a
// light red ground, and every page says "Стр. N из M" at its foot. Reports the success line and the
// closing texts, or the failure on the console; the progress bar is not touched. The old file is
// replaced only by a complete new report.
//
// Needs a QGuiApplication (the fonts come from the platform's font database).
// The failure, for the operator; %1: the reason.
extern const QString ReportFailedText;

ExportOutcome exportReport(const ReportSnapshot &snapshot, const QString &fileName,
                           ExportProgress &progress);
