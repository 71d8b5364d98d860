#include "history/history_dates.h"

namespace {

QString peopleText(const QDate &date, const QTime &time) {
    return date.toString(QStringLiteral("dd.MM.yyyy")) + u' ' +
           time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

QString dateText(const QDate &date, DateForm form) {
    return date.toString(form == DateForm::People ? QStringLiteral("dd.MM.yyyy")
                                                  : QStringLiteral("yyyy-MM-dd"));
}

QString clockText(const QDateTime &reading, DateForm form) {
    if (form == DateForm::People)
        return peopleText(reading.date(), reading.time());
    return reading.date().toString(QStringLiteral("yyyy-MM-dd")) + u'T' +
           reading.time().toString(QStringLiteral("HH:mm:ss"));
}

QString momentText(const QDateTime &moment, DateForm form) {
    if (form == DateForm::Iso)
        return moment.toString(Qt::ISODate);
    const QDateTime local = moment.toLocalTime();
    return peopleText(local.date(), local.time());
}
