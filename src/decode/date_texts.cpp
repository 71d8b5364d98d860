/*
 * Writes and reads the program's date and time texts. These are fixed formats for whole dates and
 * moments, and the spaced "DD . MM . YY" and "HH : MM : SS" cells of archive records. The two
 * FromText functions parse those cells back through threeFields.
 */
#include "decode/date_texts.h"

#include <QList>

#include <array>

namespace {

// Three two-digit decimal numbers joined by the separator, as the archive shows the three clock
// bytes of a date or a time (a byte that is no decimal digit pair reads as, say, "1F").
std::optional<std::array<int, 3>> threeFields(QStringView text, QStringView separator) {
    const QList<QStringView> parts = text.split(separator);
    if (parts.size() != 3)
        return std::nullopt;
    // Split on " . ", the text "31 . 12 . 23" gives {31, 12, 23}. A part that is not exactly two
    // characters, or a part such as "1F" that is no decimal number, makes the whole text fail.
    std::array<int, 3> fields{};
    for (size_t i = 0; i < fields.size(); ++i) {
        bool ok = false;
        fields[i] = parts[qsizetype(i)].toInt(&ok, 10);
        if (!ok || parts[qsizetype(i)].size() != 2)
            return std::nullopt;
    }
    return fields;
}

} // namespace

const QString DayFormat = QStringLiteral("dd.MM.yyyy");
const QString DateTimeFormat = DayFormat + QStringLiteral(" HH:mm:ss");

QString dayText(const QDate &date) {
    return date.toString(DayFormat);
}

QString dateTimeText(const QDateTime &moment) {
    return moment.toString(DateTimeFormat);
}

QString dateTimeMinutesText(const QDateTime &moment) {
    return moment.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString recordDateText(const QDate &date) {
    return date.toString(QStringLiteral("dd%1MM%1yy").arg(RecordDateSeparator));
}

QString recordTimeText(const QTime &time) {
    return time.toString(QStringLiteral("hh%1mm%1ss").arg(RecordTimeSeparator));
}

std::optional<QDate> recordDateFromText(QStringView text) {
    const auto fields = threeFields(text, RecordDateSeparator);
    if (!fields)
        return std::nullopt;
    // The cell holds only the last two digits of the year, so a date written by recordDateText
    // comes back the same only for years 2000 to 2099. The text "31 . 02 . 23" gives no date.
    const QDate day(2000 + (*fields)[2], (*fields)[1], (*fields)[0]);
    return day.isValid() ? std::optional(day) : std::nullopt;
}

std::optional<QTime> recordTimeFromText(QStringView text) {
    const auto fields = threeFields(text, RecordTimeSeparator);
    if (!fields)
        return std::nullopt;
    const QTime clock((*fields)[0], (*fields)[1], (*fields)[2]);
    return clock.isValid() ? std::optional(clock) : std::nullopt;
}
