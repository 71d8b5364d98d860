/*
 * Formats dates and clock readings either for people, through the decode layer's texts, or as ISO
 * 8601.
 */
#include "history/history_dates.h"

#include "decode/date_texts.h"

QString dateText(const QDate &date, DateForm form) {
    return form == DateForm::People ? dayText(date) : date.toString(Qt::ISODate);
}

QString clockText(const QDateTime &reading, DateForm form) {
    if (form == DateForm::People)
        return dateTimeText(reading);
    // The date and time are joined apart so that the ISO text carries no offset, whatever time
    // spec the reading holds.
    return reading.date().toString(Qt::ISODate) + u'T' + reading.time().toString(Qt::ISODate);
}

QString momentText(const QDateTime &moment, DateForm form) {
    return form == DateForm::Iso ? moment.toString(Qt::ISODate)
                                 : dateTimeText(moment.toLocalTime());
}
