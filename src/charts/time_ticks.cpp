#include "charts/time_ticks.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>

#include <array>
#include <cmath>
#include <optional>

namespace {

constexpr qint64 SecondMs = 1000;
constexpr qint64 MinuteMs = 60 * SecondMs;
constexpr qint64 HourMs = 60 * MinuteMs;
constexpr qint64 DayMs = 24 * HourMs;

// The steps below a year, finest first. Every step below a day divides the day, so that its
// marks fall on the same times every day.
constexpr std::array<TimeStep, 25> stepsBelowYear{{
    {1, TimeUnit::Second},  {2, TimeUnit::Second},  {5, TimeUnit::Second},  {10, TimeUnit::Second},
    {15, TimeUnit::Second}, {30, TimeUnit::Second}, {1, TimeUnit::Minute},  {2, TimeUnit::Minute},
    {5, TimeUnit::Minute},  {10, TimeUnit::Minute}, {15, TimeUnit::Minute}, {30, TimeUnit::Minute},
    {1, TimeUnit::Hour},    {2, TimeUnit::Hour},    {3, TimeUnit::Hour},    {6, TimeUnit::Hour},
    {12, TimeUnit::Hour},   {1, TimeUnit::Day},     {2, TimeUnit::Day},     {7, TimeUnit::Day},
    {14, TimeUnit::Day},    {1, TimeUnit::Month},   {2, TimeUnit::Month},   {3, TimeUnit::Month},
    {6, TimeUnit::Month},
}};
// Years are counted in 1, 2, 5 times a power of ten, up to this.
constexpr int LargestYearStep = 100000;

// About how long a step is, to skip those that would give far too many marks without making
// them.
double approximateMs(const TimeStep &step) {
    switch (step.unit) {
    case TimeUnit::Second:
        return double(step.count * SecondMs);
    case TimeUnit::Minute:
        return double(step.count * MinuteMs);
    case TimeUnit::Hour:
        return double(step.count * HourMs);
    case TimeUnit::Day:
        return double(step.count * DayMs);
    case TimeUnit::Month:
        return step.count * 30.44 * double(DayMs);
    case TimeUnit::Year:
        break;
    }
    return step.count * 365.25 * double(DayMs);
}

qint64 stepMs(const TimeStep &step) {
    switch (step.unit) {
    case TimeUnit::Second:
        return step.count * SecondMs;
    case TimeUnit::Minute:
        return step.count * MinuteMs;
    default:
        return step.count * HourMs;
    }
}

// The moments of the step's marks in [from, to], each with the local date and time it stands for.
struct Mark {
    qint64 at;
    QDateTime local;
};

class MarkList {
public:
    MarkList(double from, double to)
        : m_from(from)
        , m_to(to) {}
    // Adds the moment `local` names, if it lies in the range and after the marks so far.
    void add(const QDateTime &local) {
        if (!local.isValid())
            return;
        const qint64 at = local.toMSecsSinceEpoch();
        if (double(at) >= m_from && double(at) <= m_to && (marks.empty() || at > marks.back().at))
            marks.push_back({at, local});
    }
    std::vector<Mark> marks;

private:
    double m_from;
    double m_to;
};

// Marks within a day: every whole multiple of the step on the local clock. A time that the clock
// skips (summer time) gets no mark; one it shows twice (winter time) gets one.
std::vector<Mark> clockMarks(double from, double to, const TimeStep &step, const QTimeZone &zone) {
    const qint64 ms = stepMs(step);
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(from)), zone);
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(qint64(std::ceil(to)), zone);
    if (!start.isValid() || !end.isValid())
        return {};
    QDate day = start.date();
    qint64 ofDay = (start.time().msecsSinceStartOfDay() + ms - 1) / ms * ms;
    MarkList list(from, to);
    while (day < end.date() || (day == end.date() && ofDay <= end.time().msecsSinceStartOfDay())) {
        if (ofDay >= DayMs) {
            day = day.addDays(1);
            ofDay = 0;
            continue;
        }
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(ofDay));
        const QDateTime local(day, time, zone);
        // A time in a gap of the clock comes back moved; it is not the time on the label.
        if (local.date() == day && local.time() == time)
            list.add(local);
        ofDay += ms;
    }
    return std::move(list.marks);
}

// Marks at the start of whole days, months or years.
std::vector<Mark> calendarMarks(double from, double to, const TimeStep &step,
                                const QTimeZone &zone) {
    const QDate first = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(from)), zone).date();
    const QDate last = QDateTime::fromMSecsSinceEpoch(qint64(std::ceil(to)), zone).date();
    if (!first.isValid() || !last.isValid())
        return {};
    QDate day;
    switch (step.unit) {
    case TimeUnit::Day: {
        // Julian day 0 was a Monday: a step of 7 or 14 days marks Mondays.
        const qint64 behind = first.toJulianDay() % step.count;
        day = first.addDays(behind == 0 ? 0 : step.count - behind);
        break;
    }
    case TimeUnit::Month:
        day = QDate(first.year(), (first.month() - 1) / step.count * step.count + 1, 1);
        break;
    default:
        day = QDate(first.year() / step.count * step.count, 1, 1);
        break;
    }
    MarkList list(from, to);
    while (day.isValid() && day <= last) {
        list.add(day.startOfDay(zone));
        day = step.unit == TimeUnit::Day     ? day.addDays(step.count)
              : step.unit == TimeUnit::Month ? day.addMonths(step.count)
                                             : day.addYears(step.count);
    }
    return std::move(list.marks);
}

std::vector<Mark> marksOf(double from, double to, const TimeStep &step, const QTimeZone &zone) {
    const bool withinDay = step.unit == TimeUnit::Second || step.unit == TimeUnit::Minute ||
                           step.unit == TimeUnit::Hour;
    return withinDay ? clockMarks(from, to, step, zone) : calendarMarks(from, to, step, zone);
}

QString labelFormat(const TimeStep &step, bool severalDays) {
    switch (step.unit) {
    case TimeUnit::Second:
        return severalDays ? QStringLiteral("dd.MM HH:mm:ss") : QStringLiteral("HH:mm:ss");
    case TimeUnit::Minute:
    case TimeUnit::Hour:
        return severalDays ? QStringLiteral("dd.MM HH:mm") : QStringLiteral("HH:mm");
    case TimeUnit::Day:
        return QStringLiteral("dd.MM");
    case TimeUnit::Month:
        return QStringLiteral("MM.yyyy");
    case TimeUnit::Year:
        break;
    }
    return QStringLiteral("yyyy");
}

// The marks of the step with their labels, or nullopt when there are more than maxTicks or two
// labels would read the same.
std::optional<TimeTicks> ticksOf(double from, double to, int maxTicks, const TimeStep &step,
                                 const QTimeZone &zone) {
    if ((to - from) / approximateMs(step) > maxTicks + 1)
        return std::nullopt;
    const std::vector<Mark> marks = marksOf(from, to, step, zone);
    if (marks.size() > size_t(maxTicks))
        return std::nullopt;
    const bool severalDays =
        !marks.empty() && marks.front().local.date() != marks.back().local.date();
    const QString format = labelFormat(step, severalDays);
    TimeTicks result{step, {}};
    QSet<QString> labels;
    for (const Mark &mark : marks) {
        QString label = mark.local.toString(format);
        if (labels.contains(label))
            return std::nullopt;
        labels.insert(label);
        result.ticks.push_back({double(mark.at), std::move(label)});
    }
    return result;
}

} // namespace

TimeTicks timeTicks(double from, double to, int maxTicks, const QTimeZone &zone) {
    maxTicks = std::max(maxTicks, 1);
    // Beyond a million years either way there is no calendar to mark.
    constexpr double Farthest = 3.2e16;
    if (!(to > from) || !(std::abs(from) < Farthest) || !(std::abs(to) < Farthest))
        return {};
    for (const TimeStep &step : stepsBelowYear)
        if (auto ticks = ticksOf(from, to, maxTicks, step, zone))
            return *ticks;
    for (int power = 1; power <= LargestYearStep; power *= 10)
        for (int count : {1, 2, 5})
            if (auto ticks = ticksOf(from, to, maxTicks, {count * power, TimeUnit::Year}, zone))
                return *ticks;
    return {};
}
