#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Dates and times in the history's own reports (the analysers, the downloads, the calibration
// dates, the exposures, the alarms): one form for people, whatever the system locale, and
// ISO 8601 for programs.
enum class DateForm {
    People, // "01.03.2026", "01.03.2026 09:05:00"
    Iso,    // "2026-03-01", "2026-03-01T09:05:00"
};

// A calendar date.
QString dateText(const QDate &date, DateForm form);

// A reading of a clock that knows no time zone, as it read: the analyser's clock, or this
// computer's clock at a download (held as UTC, see MainDataRecord::hostClock). The ISO form
// carries no offset.
QString clockText(const QDateTime &reading, DateForm form);

// A moment: for people in this computer's local time; in ISO 8601 with its offset from UTC as
// the moment holds it ("2026-03-01T06:05:00Z", "2026-03-01T09:05:00+03:00").
QString momentText(const QDateTime &moment, DateForm form);
