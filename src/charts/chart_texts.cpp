/*
 * Builds the texts shown with the charts: a formatted moment, the hover text of one reading, a
 * sentence about which records the visible time range holds, the analyser line and the legend.
 * recordsSpanText finds the visible records by binary search, so series.times must be ascending.
 */
#include "charts/chart_texts.h"

#include "decode/arhiv_decoder.h"
#include "decode/date_texts.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

QString momentText(double msecsSinceEpoch) {
    // Rounds to the nearest millisecond before converting; 1.6 becomes 2.
    return dateTimeText(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(msecsSinceEpoch))));
}

QString readingText(const MeasurementSeries &series, const ChannelSeries &channel, size_t record,
                    const QLocale &locale) {
    const QString when = momentText(double(series.times[record]));
    // A failed sensor shows "Отказ" even if a value is stored for that record.
    if (channel.failedAt(record))
        return when + u'\n' + SensorFailureText.toString();
    // Up to 15 significant digits in the locale's form, so 12.5 reads "12,5" where the decimal
    // separator is a comma.
    QString value = locale.toString(channel.values[record], 'g', 15);
    if (!channel.unit.isEmpty())
        value += u' ' + channel.unit;
    return when + u'\n' + value;
}

QString recordsSpanText(const MeasurementSeries &series, double from, double to) {
    const std::vector<qint64> &times = series.times;
    const double first = double(times.front());
    const double last = double(times.back());
    // inView is the first record at or after from, and pastView is the first record after to. For
    // times {10, 20, 30} with from 15 and to 25, they point at 20 and 30, so only 20 is shown.
    const auto inView = std::lower_bound(times.begin(), times.end(), from,
                                         [](qint64 t, double x) { return double(t) < x; });
    const auto pastView = std::upper_bound(times.begin(), times.end(), to,
                                           [](double x, qint64 t) { return x < double(t); });
    const QString archive = QStringLiteral("с %1 по %2").arg(momentText(first), momentText(last));
    // Equal iterators mean no record time lies in [from, to].
    if (inView == pastView)
        return QStringLiteral("Показан промежуток с %1 по %2, в нём записей нет; архив %3")
            .arg(momentText(from), momentText(to), archive);
    const double shownFirst = double(*inView);
    const double shownLast = double(*(pastView - 1));
    // The whole archive is in view only when both ends match; otherwise the partial wording is
    // used.
    if (shownFirst == first && shownLast == last)
        return QStringLiteral("Записи ") + archive;
    return QStringLiteral("Показаны записи с %1 по %2 из архива %3")
        .arg(momentText(shownFirst), momentText(shownLast), archive);
}

QString analyserText(const QString &deviceName, const QString &identifier) {
    QString text = QStringLiteral("Газоанализатор: ") +
                   (deviceName.isEmpty() ? QStringLiteral("-") : deviceName);
    if (!identifier.isEmpty())
        text += QStringLiteral(", идентификатор: ") + identifier;
    return text;
}

QString chartsLegendText() {
    return QStringLiteral(
        "Разрыв линии: нет показания или перерыв в записях. Треугольник у нижнего края: «Отказ» "
        "датчика. Точка: показание между двумя разрывами. Пунктир: нижний и "
        "верхний пороги.");
}
