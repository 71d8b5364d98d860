/*
 * Builds the console line for one stored download from StoredText, adding an OverwrittenText
 * clause for each archive whose overwritten count is present.
 */
#include "commands/history_messages.h"

namespace HistoryMessages {

QString storedLine(const HistoryStore::StoreReport &report) {
    // %1 is the sum of both counts: 5 new events and 12 new measurements give 17.
    QString line =
        StoredText.arg(report.newEvents + report.newMeasurements)
            .arg(report.newEvents)
            .arg(report.newMeasurements)
            .arg(report.identified ? report.device : UnidentifiedText.arg(report.device));
    if (report.overwrittenEvents)
        line += OverwrittenText.arg(*report.overwrittenEvents).arg(QStringLiteral("событий"));
    if (report.overwrittenMeasurements)
        line +=
            OverwrittenText.arg(*report.overwrittenMeasurements).arg(QStringLiteral("измерений"));
    return line;
}

} // namespace HistoryMessages
