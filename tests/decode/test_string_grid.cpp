#include "decode/data_tables.h"

#include <QSignalSpy>
#include <QTest>

class TestStringGrid : public QObject {
    Q_OBJECT
private slots:
    void headerTexts();
    void appendAndCut();
    void outOfRangeIsHarmless();
};

void TestStringGrid::headerTexts() {
    DataTables t;
    QCOMPARE(t.OsnPribor.columns(), 2);
    QCOMPARE(t.OsnPribor.rows(), 5);
    QCOMPARE(t.OsnData.columns(), 6);
    QCOMPARE(t.OsnData.rows(), 12);
    QCOMPARE(t.OsnData.cell(1, 0), QStringLiteral("   Канал 1"));
    QCOMPARE(t.OsnData.cell(0, 4), QStringLiteral("Еденицы измерения"));
    QCOMPARE(t.OsnData.cell(0, 11), QStringLiteral("Состояние"));
    QCOMPARE(t.OsnPribor.cell(0, 4), QStringLiteral("Версия ПО"));
    QCOMPARE(t.AlarmTable.row(0), QStringList({"Номер события", "       Тип события",
                                               "Канал измерения", "  Дата", " Время"}));
    QCOMPARE(t.ArhivData.columns(), 14);
    QCOMPARE(t.ArhivData.rows(), 1);
    QCOMPARE(t.ArhivData.cell(1, 0), QStringLiteral(" Дата "));
    QCOMPARE(t.ArhivData.cell(13, 0), QStringLiteral("Данные К5"));
}

void TestStringGrid::appendAndCut() {
    DataTables t;
    QSignalSpy inserted(&t.AlarmTable, &QAbstractItemModel::rowsInserted);
    t.AlarmTable.appendRows({{"1", "a"}, {"2", "b", "c", "d", "e", "too many"}});
    QCOMPARE(inserted.size(), 1); // one model insertion per batch
    QCOMPARE(t.AlarmTable.rows(), 3);
    QCOMPARE(t.AlarmTable.cell(4, 2), QStringLiteral("e"));
    QCOMPARE(t.AlarmTable.row(1).size(), 5);

    t.AlarmTable.cutToHeader();
    QCOMPARE(t.AlarmTable.rows(), 1);
    QCOMPARE(t.AlarmTable.cell(0, 0), QStringLiteral("Номер события"));
    const int row = t.AlarmTable.appendRow();
    QCOMPARE(row, 1);
    QCOMPARE(t.AlarmTable.row(1), QStringList(5)); // no text of the removed rows survives

    t.OsnData.setCell(3, 5, "x");
    t.OsnPribor.setCell(1, 2, "y");
    t.emptyMainData();
    QVERIFY(t.OsnData.cell(3, 5).isEmpty());
    QVERIFY(t.OsnPribor.cell(1, 2).isEmpty());
    QCOMPARE(t.OsnData.cell(0, 5), QStringLiteral("Нижний порог"));
    QCOMPARE(t.OsnData.cell(3, 0), QStringLiteral("   Канал 3"));
}

void TestStringGrid::outOfRangeIsHarmless() {
    DataTables t;
    t.OsnPribor.setCell(2, 0, "x");
    t.OsnPribor.setCell(0, 5, "x");
    t.OsnPribor.setCell(-1, -1, "x");
    QVERIFY(t.OsnPribor.cell(2, 0).isEmpty());
    QVERIFY(t.OsnPribor.cell(-1, 3).isEmpty());
    QVERIFY(t.OsnPribor.row(99).isEmpty());
}

QTEST_GUILESS_MAIN(TestStringGrid)
#include "test_string_grid.moc"
