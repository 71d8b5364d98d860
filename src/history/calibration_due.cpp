#include "history/calibration_due.h"

#include "decode/field_codecs.h"
#include "history/main_data_facts.h"

#include <algorithm>
#include <tuple>

namespace {

// Dates a channel whose newest count is 0 (date as of the newest download) by the downloads
// before it, newest first: the last positive count of the same sensor in the same channel gives
// the date, unless a download of that sensor said 0 before that date (the count then came from
// a clock or an interval that no longer held). A download of another sensor ends the search:
// its count was not this sensor's.
void dateByEarlierCounts(CalibrationDate &date, std::span<const MainDataRecord> earlier) {
    const qsizetype j = date.channel - 1;
    QDate firstZero = date.readAt.date();
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
        const std::optional<AnalyserFacts> facts = analyserFacts(it->answer);
        if (!facts)
            continue; // a head cut short says nothing of the sensors
        if (j >= facts->channels.size() ||
            facts->channels[j].sensorIdentifier != date.sensorIdentifier)
            break;
        const QDate day = it->hostClock().date();
        const int days = facts->channels[j].daysToCalibration;
        if (days == 0) {
            firstZero = day;
            continue;
        }
        if (day.addDays(days) <= firstZero) {
            date.dueDate = day.addDays(days);
            return;
        }
        break;
    }
    date.dueDate = firstZero;
    date.dueNotLater = true;
}

} // namespace

// Every channel the analyser reported is listed, switched off or not: the count runs for the
// sensor in place whatever the channel's state, and a channel switched on again measures with
// that sensor. The day count is taken as the analyser sent it, however far it reaches.
QList<CalibrationDate> calibrationDates(std::span<const MainDataRecord> history) {
    QList<CalibrationDate> dates;
    if (history.empty())
        return dates;
    const MainDataRecord &mainData = history.back();
    const std::optional<AnalyserFacts> facts = analyserFacts(mainData.answer);
    if (!facts)
        return dates;
    const QDateTime readAt = mainData.hostClock();
    for (qsizetype j = 0; j < facts->channels.size(); ++j) {
        const ChannelFacts &channel = facts->channels[j];
        CalibrationDate date;
        date.device = mainData.device;
        date.type = mainData.type;
        date.channel = int(j + 1);
        date.gas = ShkalaToString(channel.gasCode);
        date.sensorIdentifier = channel.sensorIdentifier;
        date.daysToCalibration = channel.daysToCalibration;
        date.readAt = readAt;
        date.dueDate = readAt.date().addDays(channel.daysToCalibration);
        if (channel.daysToCalibration == 0)
            dateByEarlierCounts(date, history.first(history.size() - 1));
        dates.append(date);
    }
    return dates;
}

QList<CalibrationDate> calibrationsDue(const QList<MainDataRecord> &mainData, const QDate &today,
                                       std::optional<int> withinDays) {
    QList<CalibrationDate> due;
    const std::span<const MainDataRecord> all(mainData.constData(), std::size_t(mainData.size()));
    for (std::size_t begin = 0, end = 0; begin < all.size(); begin = end) {
        end = begin + 1;
        while (end < all.size() && all[end].device == all[begin].device)
            ++end;
        for (const CalibrationDate &date : calibrationDates(all.subspan(begin, end - begin)))
            if (!withinDays || isOverdue(date, today) || date.dueDate <= today.addDays(*withinDays))
                due.append(date);
    }
    std::ranges::sort(due, [](const CalibrationDate &a, const CalibrationDate &b) {
        return std::tie(a.dueDate, a.device, a.channel) < std::tie(b.dueDate, b.device, b.channel);
    });
    return due;
}
