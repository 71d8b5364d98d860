#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

// How dates and times are written as text, in one place: the program's own statements of a
// date or a moment (the history, the charts, the reports), and the archive tables' cells of a
// record's date and time.

// A date as the program states it: "31.12.2023"; DayFormat is its format, for a date editor.
extern const QString DayFormat;
QString dayText(const QDate &date);
// A moment as the program states it, to the second: "31.12.2023 23:58:00" (DateTimeFormat); to
// the minute: "31.12.2023 23:58". The date and time are those of the QDateTime as given (its own
// zone or offset).
extern const QString DateTimeFormat;
QString dateTimeText(const QDateTime &moment);
QString dateTimeMinutesText(const QDateTime &moment);

// What separates the three parts of a record's date and of its time in the archive tables.
inline constexpr QStringView RecordDateSeparator = u" . ";
inline constexpr QStringView RecordTimeSeparator = u" : ";

// A record's date and time as the archive tables show them: "31 . 12 . 23" and "23 : 58 : 00"
// (for a valid date these are the texts of the clock's bytes, see dateText in field_codecs.h).
QString recordDateText(const QDate &date);
QString recordTimeText(const QTime &time);
// The date of a record's date cell, "DD . MM . YY" with a year of this century; nullopt when a
// part is not two decimal digits ("1F" of a stray clock byte) or the parts make no date.
std::optional<QDate> recordDateFromText(QStringView text);
// The time of a record's time cell, "HH : MM : SS"; nullopt as for the date.
std::optional<QTime> recordTimeFromText(QStringView text);
