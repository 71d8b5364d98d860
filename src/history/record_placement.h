#pragma once

#include <QList>

#include <functional>
#include <optional>

// Positions order an analyser's stored records. Records appended after everything stored are
// PositionStep apart, so that later downloads' records fit between them.
constexpr qint64 PositionStep = qint64(1) << 20;

// Looks up stored positions of the analyser's records of one kind.
struct StoredPositions {
    std::function<std::optional<qint64>(qint64)> before; // the greatest stored one below
    std::function<std::optional<qint64>(qint64)> after;  // the least stored one above
    std::function<std::optional<qint64>()> last;         // the greatest stored one
};

// Where a download's new records go. matched[i] is the stored position of the download's i-th
// record, nullopt for a record the history does not hold. New records go next to the matched
// ones in the download's order: those before the first match just before it, those after a
// match just after it (so a download that bridges two stored runs fills the space between
// them), and all of them after everything stored when nothing matched. Returns the positions of
// the new records in the download's order, or nullopt when the space between two stored
// positions is too narrow for the records that belong there (the caller renumbers the stored
// positions PositionStep apart and asks again).
std::optional<QList<qint64>> placeNewRecords(const QList<std::optional<qint64>> &matched,
                                             const StoredPositions &stored);
