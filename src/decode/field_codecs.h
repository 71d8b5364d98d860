#pragma once

#include "decode/analyser_protocol.h"

#include <QByteArrayView>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>

// Conversions of the analyser's field kinds to the texts the tables, the CSV files and the
// reports show. All are pure functions.

// Two upper-case hexadecimal digits per byte, separated by single spaces; empty for no bytes.
QString BytesToString(QByteArrayView bytes);

// A date or time text made fit for a file name: every "." and every ":" becomes "_".
QString FormatsTimes(const QString &text);

// The date in the locale's short format, as the operator's regional settings print it.
QString shortDateText(const QDate &date, const QLocale &locale);
// The time in the locale's long format without its time-zone element: hours, minutes, seconds.
QString longTimeText(const QTime &time, const QLocale &locale);

// Scale factor of a decimal-point (resolution) code: 1 -> 0.1, 2 -> 0.01, 3 -> 0.001, any
// other code -> 1.
double TochnostToFactor(int code);
// The same scale as a count of decimal places: 1 -> 1, 2 -> 2, 3 -> 3, any other code -> 0, for
// arithmetic that must stay in whole numbers.
int TochnostToDecimals(int code);
// Resolution text of the main data for codes 1 to 4 ("0,1", "0,01", "0,001", "1", always with
// a comma); empty for every other code, whose cell is left as it was.
QString TochnostToText(int code);

// Gas formula of a gas (scale) code; "-" outside the table.
QString ShkalaToString(int tipSh);
// Unit of a unit code; empty outside 1 to 7.
QString EdIzmToString(int tipSh);

// A byte as at least two decimal digits: 7 -> "07", 42 -> "42", 255 -> "255".
QString IntaToStra(int x);

// A device or sensor identifier: its four bytes at bytes[at], each as IntaToStra gives it
// ("20240105" for 20 24 01 05); the caller guarantees the bytes are there.
QString identifierText(QByteArrayView bytes, qsizetype at);
// The device table's text of a device type code 1 to 4; empty for every other code.
QString deviceTypeText(int code);
// The channel table's "Состояние" text: "подключен" for state 0, "отключен" for any other.
QString channelStateText(int state);

// A 16-bit field as the analyser sends it: high byte first.
constexpr unsigned bigEndianWord(quint8 high, quint8 low) {
    return unsigned(high) << 8 | low;
}
// A 16-bit field of which either byte is NoValueByte carries no value (shown as "-").
constexpr bool isNoValueWord(quint8 high, quint8 low) {
    return high == NoValueByte || low == NoValueByte;
}
// The word at bytes[at], bytes[at + 1]; the caller guarantees both bytes are there.
inline unsigned wordAt(QByteArrayView bytes, qsizetype at) {
    return bigEndianWord(quint8(bytes[at]), quint8(bytes[at + 1]));
}
inline bool isNoValueAt(QByteArrayView bytes, qsizetype at) {
    return isNoValueWord(quint8(bytes[at]), quint8(bytes[at + 1]));
}

// word x factor in the general format with 15 significant digits, no trailing zeros, no group
// separator, and the locale's decimal separator: 3 x 0.1 -> "0,3", 1000 x 0.01 -> "10".
QString scaledValueText(unsigned word, double factor, const QLocale &locale);
// A reading as scaledValueText writes it, from its number.
QString readingValueText(double value, const QLocale &locale);
// The number a word means at a decimal-point code: the nearest double to word / 10^decimals
// (3 at code 1 -> 0.3, the number "0,3" reads as; 3 x 0.1 would be 0.30000000000000004).
double scaledValue(unsigned word, int resolutionCode);

// Date and time triples are binary-coded decimal bytes, shown as two hexadecimal digits each in
// the order stored, so 0x31 0x12 0x99 reads "31 . 12 . 99" and a stray 0x1F reads "1F".
// Both read the three bytes at bytes[at]; the caller guarantees they are there.
QString dateText(QByteArrayView bytes, qsizetype at);
QString timeText(QByteArrayView bytes, qsizetype at);
// The date of the triple at bytes[at] (day, month, two-digit year read as 20YY); nullopt when a
// byte is not two decimal digits or the three make no date of the calendar.
std::optional<QDate> calendarDate(QByteArrayView bytes, qsizetype at);
// The time of day of the triple at bytes[at] (hours, minutes, seconds); nullopt when a byte is
// not two decimal digits or the three make no time of day.
std::optional<QTime> clockTime(QByteArrayView bytes, qsizetype at);
