#pragma once

#include <QString>

#include <vector>

class QTimeZone;

// The spacing of the marks on a time axis: a count of one calendar unit.
enum class TimeUnit { Second, Minute, Hour, Day, Month, Year };
struct TimeStep {
    int count = 1;
    TimeUnit unit = TimeUnit::Second;

    friend bool operator==(const TimeStep &, const TimeStep &) = default;
};

struct TimeTick {
    double at; // milliseconds since the epoch
    QString label;
};

struct TimeTicks {
    TimeStep step;
    std::vector<TimeTick> ticks; // ascending
};

// The marks of a time axis over [from, to] (milliseconds since the epoch): round moments of the
// clock in `zone` (whole seconds, minutes, hours, midnights, firsts of months, new years), the
// finest spacing that gives no more than maxTicks of them. Seconds are counted in 1, 2, 5, 10,
// 15, 30; minutes likewise; hours in 1, 2, 3, 6, 12; days in 1, 2, 7 (Mondays) and 14; months
// in 1, 2, 3, 6; years in 1, 2, 5, 10, 20, 50 and so on. The marks stay on the same moments
// whatever the range, so that they move with the readings when the range moves.
//
// Labels: "HH:mm:ss" for seconds, "HH:mm" for minutes and hours, with the date in front
// ("dd.MM HH:mm") when the marks fall on more than one day; "dd.MM" for days, "MM.yyyy" for
// months, "yyyy" for years. No two labels are the same (a clock set back for winter time shows
// each time of the repeated hour once).
TimeTicks timeTicks(double from, double to, int maxTicks, const QTimeZone &zone);
