/*
 * Compares an analyser's main data at two downloads and lists the differences as operator-readable
 * changes. mainDataChanges pairs channels by position up to the shorter list and hands each pair
 * to appendChannelChanges. That function renders both sides through channelTexts and compares the
 * rendered texts, not the raw codes. For one channel the changes come in a fixed order: sensor
 * replaced, set-up, thresholds, state, calibration extended. Channels past the shorter list
 * follow, first the added ones and then the removed ones.
 */
#include "history/main_data_changes.h"

#include "decode/data_tables.h"
#include "decode/field_codecs.h"
#include "decode/table_layouts.h"
#include "history/history_dates.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

using enum ChannelRow;

// One channel's cells of the channel table, by row. A code the table has no text for shows
// as its number, so that a change of it can still be told.
using ChannelTexts = std::array<QString, ChannelTableRows>;

// For example, a unit code 7 for which EdIzmToString gives an empty text shows as "код 7", so a
// change from it to another unknown code still reads as different.
QString textOrCode(const QString &text, int code) {
    return text.isEmpty() ? QStringLiteral("код %1").arg(code) : text;
}

// Values are compared as these texts, so two raw values that render alike in this locale count as
// no change.
ChannelTexts channelTexts(const ChannelFacts &channel, const QLocale &locale) {
    // The channel's own resolution scales its range and all four limits.
    const double factor = TochnostToFactor(channel.resolutionCode);
    // An unset limit reads "-", so setting or clearing a limit shows as "- → 1,5" or "1,5 → -".
    const auto limit = [&](const std::optional<int> &value) {
        return value ? scaledValueText(unsigned(*value), factor, locale) : QStringLiteral("-");
    };
    ChannelTexts texts;
    texts[int(Gas)] = ShkalaToString(channel.gasCode);
    texts[int(Range)] = scaledValueText(unsigned(channel.rangeWord), factor, locale);
    texts[int(Resolution)] =
        textOrCode(TochnostToText(channel.resolutionCode), channel.resolutionCode);
    texts[int(Unit)] = textOrCode(EdIzmToString(channel.unitCode), channel.unitCode);
    texts[int(LowerThreshold)] = limit(channel.lowerThreshold);
    texts[int(UpperThreshold)] = limit(channel.upperThreshold);
    texts[int(Stel)] = limit(channel.stel);
    texts[int(Twa)] = limit(channel.twa);
    // The day count is rendered but belongs to neither group passed to rowsChange; it is judged
    // only by the calibration check further down.
    texts[int(DaysToCalibration)] = QString::number(channel.daysToCalibration);
    texts[int(SensorId)] = channel.sensorIdentifier;
    texts[int(State)] = channelStateText(channel.state);
    return texts;
}

QString channelPrefix(int channel) {
    return QStringLiteral("Канал %1: ").arg(channel);
}

// The rows of the group whose texts differ, as one change: "Канал 1: изменены пороги —
// Нижний порог: 2 → 3; TWA: - → 1,5". None when they all read the same.
std::optional<MainDataChange> rowsChange(MainDataChange::Kind kind, int channel,
                                         const QString &what,
                                         std::initializer_list<ChannelRow> rows,
                                         const ChannelTexts &before, const ChannelTexts &after) {
    // The rows and the text start empty; only rows whose texts differ are added.
    MainDataChange change{kind, channel, {}, {}};
    QStringList parts;
    for (const ChannelRow row : rows)
        if (before[int(row)] != after[int(row)]) {
            change.tableRows.append(int(row));
            parts << QStringLiteral("%1: %2 → %3")
                         .arg(channelRowLabel(row), before[int(row)], after[int(row)]);
        }
    // The unchanged group yields nothing, so it adds no empty change to the list.
    if (parts.isEmpty())
        return std::nullopt;
    change.text =
        channelPrefix(channel) + what + QStringLiteral(" — ") + parts.join(QStringLiteral("; "));
    return change;
}

// Relies on Gas and State being the first and last rows, with every row between them, so that an
// added or removed channel marks its whole column.
QList<int> allRows() {
    QList<int> rows;
    for (int row = int(Gas); row <= int(State); ++row)
        rows.append(row);
    return rows;
}

// A channel present at one download only: "Канал 3: добавлен — CO, датчик 00000003".
MainDataChange presenceChange(MainDataChange::Kind kind, int channel, const ChannelFacts &facts) {
    // Any kind other than ChannelAdded reads as removed.
    const QString what = kind == MainDataChange::Kind::ChannelAdded ? QStringLiteral("добавлен")
                                                                    : QStringLiteral("удалён");
    return {kind, channel, allRows(),
            channelPrefix(channel) +
                QStringLiteral("%1 — %2, датчик %3")
                    .arg(what, ShkalaToString(facts.gasCode), facts.sensorIdentifier)};
}

void appendChannelChanges(QList<MainDataChange> &changes, int channel, const ChannelFacts &before,
                          const QDate &beforeRead, const ChannelFacts &after,
                          const QDate &afterRead, const QLocale &locale) {
    using Kind = MainDataChange::Kind;
    const ChannelTexts was = channelTexts(before, locale);
    const ChannelTexts is = channelTexts(after, locale);
    // Sensors are told apart by identifier text alone.
    const bool replaced = was[int(SensorId)] != is[int(SensorId)];
    if (replaced)
        changes.append({Kind::SensorReplaced,
                        channel,
                        {int(SensorId)},
                        channelPrefix(channel) + QStringLiteral("заменён датчик %1 на %2")
                                                     .arg(was[int(SensorId)], is[int(SensorId)])});
    // Both groups are always evaluated, so set-up and threshold changes of one channel appear as
    // two separate entries, set-up first.
    for (const std::optional<MainDataChange> &change :
         {rowsChange(Kind::ChannelSetUp, channel, QStringLiteral("изменена настройка"),
                     {Gas, Range, Resolution, Unit}, was, is),
          rowsChange(Kind::Thresholds, channel, QStringLiteral("изменены пороги"),
                     {LowerThreshold, UpperThreshold, Stel, Twa}, was, is)})
        if (change)
            changes.append(*change);
    // "Канал 2: отключен"
    if (was[int(State)] != is[int(State)])
        changes.append(
            {Kind::State, channel, {int(State)}, channelPrefix(channel) + is[int(State)]});
    // The count runs down day by day; more days than before means the deadline was set anew,
    // as a calibration does. A new sensor brings its own count, which renews the calibration
    // when it falls due later than the old one.
    const QDate wasDue = beforeRead.addDays(before.daysToCalibration);
    const QDate isDue = afterRead.addDays(after.daysToCalibration);
    // With a new sensor the counts of different sensors cannot be compared, so the two due dates
    // are compared instead. For example, 100 days read on 2026-01-01 gives a due date of
    // 2026-04-11, and 70 days read on 2026-02-01 gives 2026-04-12. That counts as extended after a
    // replacement, but not when the sensor is the same, because 70 is less than 100.
    if (replaced ? isDue > wasDue : after.daysToCalibration > before.daysToCalibration)
        changes.append({Kind::CalibrationExtended,
                        channel,
                        {int(DaysToCalibration)},
                        channelPrefix(channel) + QStringLiteral("калибровка продлена: срок %1 → %2")
                                                     .arg(dateText(wasDue, DateForm::People),
                                                          dateText(isDue, DateForm::People))});
}

} // namespace

QList<MainDataChange> mainDataChanges(const AnalyserFacts &before, const QDate &beforeRead,
                                      const AnalyserFacts &after, const QDate &afterRead,
                                      const QLocale &locale) {
    QList<MainDataChange> changes;
    // Channels are matched by position: channel j+1 before is compared with channel j+1 after.
    const qsizetype common = std::min(before.channels.size(), after.channels.size());
    for (qsizetype j = 0; j < common; ++j)
        appendChannelChanges(changes, int(j + 1), before.channels[j], beforeRead, after.channels[j],
                             afterRead, locale);
    // Only one of these two loops can run, since common equals the smaller size.
    for (qsizetype j = common; j < after.channels.size(); ++j)
        changes.append(
            presenceChange(MainDataChange::Kind::ChannelAdded, int(j + 1), after.channels[j]));
    for (qsizetype j = common; j < before.channels.size(); ++j)
        changes.append(
            presenceChange(MainDataChange::Kind::ChannelRemoved, int(j + 1), before.channels[j]));
    return changes;
}
