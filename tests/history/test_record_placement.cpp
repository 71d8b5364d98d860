/*
 * Checks placeNewRecords, which takes a download's records in order, each either the stored
 * position it matched or nullopt for a new record, and returns positions for the new ones, or
 * nothing when they no longer fit and the history must be renumbered. stored() builds the
 * StoredPositions lookups over a std::set, so each test sets m_stored and then calls
 * placeNewRecords.
 */
#include "history/record_placement.h"

#include <QTest>

#include <iterator>
#include <set>

// Placement against stored positions held in memory: new records must land in the analyser's
// order next to their matched neighbours.
class TestRecordPlacement : public QObject {
    Q_OBJECT

    std::set<qint64> m_stored;

    StoredPositions stored() const {
        // Nearest stored position strictly below p: lower_bound finds the first value not less
        // than p, so the one before it is the largest smaller one. With {100, 200} and p = 200
        // this gives 100; when p is at or below the smallest value there is none.
        return {[this](qint64 p) -> std::optional<qint64> {
                    auto it = m_stored.lower_bound(p);
                    if (it == m_stored.begin())
                        return std::nullopt;
                    return *std::prev(it);
                },
                [this](qint64 p) -> std::optional<qint64> {
                    // Nearest stored position strictly above p: upper_bound skips a value equal to
                    // p, so p = 100 in {100, 200} gives 200; past the largest there is none.
                    auto it = m_stored.upper_bound(p);
                    if (it == m_stored.end())
                        return std::nullopt;
                    return *it;
                },
                [this]() -> std::optional<qint64> {
                    if (m_stored.empty())
                        return std::nullopt;
                    return *m_stored.rbegin();
                }};
    }

private slots:
    void emptyHistoryAppends() {
        m_stored.clear();
        const auto positions = placeNewRecords({std::nullopt, std::nullopt}, stored());
        // With nothing stored, new records are numbered upward from PositionStep in steps of
        // PositionStep.
        QCOMPARE(positions, (QList<qint64>{PositionStep, 2 * PositionStep}));
    }

    // A download whose order disagrees with the stored one still gets distinct positions that
    // sit between its neighbours.
    void runsSharingAGapStayApart() {
        m_stored = {100, 200};
        const auto positions = placeNewRecords({std::nullopt, 200, 100, std::nullopt}, stored());
        QVERIFY(positions);
        QCOMPARE(positions->size(), 2);
        QVERIFY(positions->at(0) > 100 && positions->at(0) < 200);
        // Both new records fall into the single gap between 100 and 200, and the second is placed
        // below the first.
        QVERIFY(positions->at(1) > 100 && positions->at(1) < positions->at(0));
    }

    void narrowGapAsksForRenumbering() {
        // Only 101 and 102 lie strictly between 100 and 103, so two new records after 100 fit and
        // a third makes the call return nothing.
        m_stored = {100, 103};
        QVERIFY(placeNewRecords({100, std::nullopt, std::nullopt}, stored()));
        QVERIFY(!placeNewRecords({100, std::nullopt, std::nullopt, std::nullopt}, stored()));
    }

    void positionsNearTheLimitAskForRenumbering() {
        // Appending after a position a quarter of the qint64 range up is refused, as is placing
        // before one a quarter down.
        m_stored = {std::numeric_limits<qint64>::max() / 4};
        QVERIFY(!placeNewRecords({std::nullopt}, stored()));
        m_stored = {-std::numeric_limits<qint64>::max() / 4};
        QVERIFY(!placeNewRecords({std::nullopt, *m_stored.begin()}, stored()));
    }
};

QTEST_GUILESS_MAIN(TestRecordPlacement)
#include "test_record_placement.moc"
