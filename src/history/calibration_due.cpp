#include "history/calibration_due.h"

#include "decode/field_codecs.h"
#include "history/main_data_facts.h"

#include <algorithm>
#include <tuple>

// Every channel the analyser reported is listed, switched off or not: the count runs for the
// sensor in place whatever the channel's state, and a channel switched on again measures with
// that sensor. The day count is taken as the analyser sent it, however far it reaches.
QList<CalibrationDate> calibrationDates(const MainDataRecord &mainData) {
    QList<CalibrationDate> dates;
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
        dates.append(date);
    }
    return dates;
}

QList<CalibrationDate> calibrationsDue(const QList<MainDataRecord> &newestMainData,
                                       const QDate &today, std::optional<int> withinDays) {
    QList<CalibrationDate> due;
    for (const MainDataRecord &mainData : newestMainData)
        for (const CalibrationDate &date : calibrationDates(mainData))
            if (!withinDays || isOverdue(date, today) || date.dueDate <= today.addDays(*withinDays))
                due.append(date);
    std::ranges::sort(due, [](const CalibrationDate &a, const CalibrationDate &b) {
        return std::tie(a.dueDate, a.device, a.channel) < std::tie(b.dueDate, b.device, b.channel);
    });
    return due;
}
