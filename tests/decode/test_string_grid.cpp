/*
 * Checks the string grids held by DataTables. A batch append raises a single rowsInserted signal
 * and pads or cuts each row to the table's width. Cutting back to the header leaves no old text in
 * rows added later. Emptying the main data clears the values but keeps labels and headers. Cells
 * outside the grid are ignored when written and read as empty.
 */
#include "decode/data_tables.h"
#include "decode/table_layouts.h"

#include <QSignalSpy>
#include <QTest>

class TestStringGrid : public QObject {
    Q_OBJECT
private slots:
    void appendAndCut();
    void outOfRangeIsHarmless();
};

void TestStringGrid::appendAndCut() {
    DataTables t;
    QSignalSpy inserted(&t.AlarmTable, &QAbstractItemModel::rowsInserted);
    // Three rows result: the header and two given rows. The second given row has six texts, so the
    // sixth is dropped and "e" lands in the Time column, while the short first row is padded to
    // EventTableColumns.
    t.AlarmTable.appendRows({{"1", "a"}, {"2", "b", "c", "d", "e", "too many"}});
    QCOMPARE(inserted.size(), 1); // one model insertion per batch
    QCOMPARE(t.AlarmTable.rows(), 3);
    QCOMPARE(t.AlarmTable.cell(EventColumn::Time, 2), QStringLiteral("e"));
    QCOMPARE(t.AlarmTable.row(1).size(), EventTableColumns);

    t.AlarmTable.cutToHeader();
    QCOMPARE(t.AlarmTable.rows(), 1);
    QCOMPARE(t.AlarmTable.cell(EventColumn::Number, StringGrid::HeaderRow),
             QStringLiteral("Номер события"));
    const int row = t.AlarmTable.appendRow();
    QCOMPARE(row, 1);
    QCOMPARE(t.AlarmTable.row(1),
             QStringList(EventTableColumns)); // no text of the removed rows survives

    t.OsnData.setCell(channelCell(2, ChannelRow::LowerThreshold), "x");
    t.OsnPribor.setCell(deviceCell(DeviceRow::Type), "y");
    t.emptyMainData();
    QVERIFY(t.OsnData.cell(channelCell(2, ChannelRow::LowerThreshold)).isEmpty());
    QVERIFY(t.OsnPribor.cell(deviceCell(DeviceRow::Type)).isEmpty());
    QCOMPARE(t.OsnData.cell(labelCell(ChannelRow::LowerThreshold)), QStringLiteral("Нижний порог"));
    QCOMPARE(t.OsnData.cell(channelColumn(2), StringGrid::HeaderRow), QStringLiteral("   Канал 3"));
}

void TestStringGrid::outOfRangeIsHarmless() {
    DataTables t;
    // DeviceTableColumns and DeviceTableRows are each one past the last valid index, so these
    // writes fall just outside the grid.
    t.OsnPribor.setCell(DeviceTableColumns, 0, "x");
    t.OsnPribor.setCell(0, DeviceTableRows, "x");
    t.OsnPribor.setCell(-1, -1, "x");
    QVERIFY(t.OsnPribor.cell(DeviceTableColumns, 0).isEmpty());
    QVERIFY(t.OsnPribor.cell(-1, 3).isEmpty());
    QVERIFY(t.OsnPribor.row(99).isEmpty());
}

QTEST_GUILESS_MAIN(TestStringGrid)
#include "test_string_grid.moc"
