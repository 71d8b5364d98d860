/*
 * Pins down the fixed layout of the four tables that DataTables builds: their sizes, every header
 * and label text, and empty value cells. headerTexts spells the positions out as literal numbers.
 * namedCells_data lists, for each named position from the layout headers (labelCell,
 * channelColumn, the column enums), the text expected there. namedCells then finds the grid by its
 * name() text and reads that cell. A layout name that drifts to another row or column therefore
 * fails against the text it should sit on.
 */
#include "decode/data_tables.h"
#include "decode/table_layouts.h"

#include <QTest>

// The tables as the operator, the CSV files and the reports see them: every header text in its
// place (these checks spell the positions out on purpose), and every name of the layout on the
// cell that its label or header text says.
class TestTableLayouts : public QObject {
    Q_OBJECT
private slots:
    void headerTexts();
    void namedCells_data();
    void namedCells();
};

namespace {

// Reads column c from every row, the header included, so index 0 of the result is the header text
// and the rest are the data rows.
QStringList column(const StringGrid &grid, int c) {
    QStringList texts;
    for (int r = 0; r < grid.rows(); ++r)
        texts << grid.cell(c, r);
    return texts;
}

} // namespace

void TestTableLayouts::headerTexts() {
    DataTables t;
    // A label column and a value column; five rows, the header plus four device rows, matching the
    // five texts checked below.
    QCOMPARE(t.OsnPribor.columns(), 2);
    QCOMPARE(t.OsnPribor.rows(), 5);
    // A label column plus five channel columns; twelve rows, the header plus eleven channel rows.
    QCOMPARE(t.OsnData.columns(), 6);
    QCOMPARE(t.OsnData.rows(), 12);
    QCOMPARE(t.OsnData.cell(1, 0), QStringLiteral("   Канал 1"));
    QCOMPARE(t.OsnData.cell(0, 4), QStringLiteral("Еденицы измерения"));
    QCOMPARE(t.OsnData.cell(0, 11), QStringLiteral("Состояние"));
    QCOMPARE(t.OsnPribor.cell(0, 4), QStringLiteral("Версия ПО"));
    QCOMPARE(t.AlarmTable.row(0), QStringList({"Номер события", "       Тип события",
                                               "Канал измерения", "  Дата", " Время"}));
    // The archive table starts as its header row alone, with 14 columns: number, date, time and
    // sensor count, then a gas-and-unit column and a value column for each of the five channels (4
    // + 2 × 5).
    QCOMPARE(t.ArhivData.columns(), 14);
    QCOMPARE(t.ArhivData.rows(), 1);
    QCOMPARE(t.ArhivData.cell(1, 0), QStringLiteral(" Дата "));
    QCOMPARE(t.ArhivData.cell(13, 0), QStringLiteral("Данные К5"));

    QCOMPARE(t.OsnPribor.row(0), QStringList({"Параметр", "Значение"}));
    QCOMPARE(column(t.OsnPribor, 0), QStringList({"Параметр", "Идентификатор", "Тип прибора",
                                                  "Количество сенсоров", "Версия ПО"}));
    QCOMPARE(t.OsnData.row(0), QStringList({"Параметр", "   Канал 1", "   Канал 2", "   Канал 3",
                                            "   Канал 4", "   Канал 5"}));
    QCOMPARE(
        column(t.OsnData, 0),
        QStringList({"Параметр", "Определяемый компонент", "Диапазон измерения",
                     "Точность измерения", "Еденицы измерения", "Нижний порог", "Верхний порог",
                     "STEL", "TWA", "Дней до калибровки", "Идентификатор", "Состояние"}));
    QCOMPARE(t.ArhivData.row(0),
             QStringList({"N", " Дата ", " Время ", "Сенсоров", "Канал 1", "Данные К1", "Канал 2",
                          "Данные К2", "Канал 3", "Данные К3", "Канал 4", "Данные К4", "Канал 5",
                          "Данные К5"}));
    // Below the header texts the tables start empty.
    QCOMPARE(column(t.OsnPribor, 1).mid(1), QStringList(4));
    for (int c = 1; c < 6; ++c)
        QCOMPARE(column(t.OsnData, c).mid(1), QStringList(11));
}

void TestTableLayouts::namedCells_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text"); // the label or header text at (column, row)

    // Each row names its table by the text that name() returns, so namedCells can pick the grid.
    // The GridCell is stored as two plain ints.
    const auto cell = [](const char *table, const char *name, GridCell at, const QString &text) {
        QTest::newRow(name) << table << at.column << at.row << text;
    };
    // Column headers all sit on StringGrid::HeaderRow, so only the column varies.
    const auto header = [&](const char *table, const char *name, int column, const QString &text) {
        cell(table, name, {column, StringGrid::HeaderRow}, text);
    };
    using enum DeviceRow;
    cell("OsnPribor", "device identifier", labelCell(Identifier), QStringLiteral("Идентификатор"));
    cell("OsnPribor", "device type", labelCell(Type), QStringLiteral("Тип прибора"));
    cell("OsnPribor", "sensor count", labelCell(SensorCount),
         QStringLiteral("Количество сенсоров"));
    cell("OsnPribor", "software version", labelCell(SoftwareVersion), QStringLiteral("Версия ПО"));
    header("OsnPribor", "device values", DeviceValueColumn, QStringLiteral("Значение"));

    using enum ChannelRow;
    cell("OsnData", "gas", labelCell(Gas), QStringLiteral("Определяемый компонент"));
    cell("OsnData", "range", labelCell(Range), QStringLiteral("Диапазон измерения"));
    cell("OsnData", "resolution", labelCell(Resolution), QStringLiteral("Точность измерения"));
    cell("OsnData", "unit", labelCell(Unit), QStringLiteral("Еденицы измерения"));
    cell("OsnData", "lower threshold", labelCell(LowerThreshold), QStringLiteral("Нижний порог"));
    cell("OsnData", "upper threshold", labelCell(UpperThreshold), QStringLiteral("Верхний порог"));
    cell("OsnData", "STEL", labelCell(Stel), QStringLiteral("STEL"));
    cell("OsnData", "TWA", labelCell(Twa), QStringLiteral("TWA"));
    cell("OsnData", "days to calibration", labelCell(DaysToCalibration),
         QStringLiteral("Дней до калибровки"));
    // This label text is the same as the device identifier label in OsnPribor, so the row's table
    // column is what tells the two cases apart.
    cell("OsnData", "sensor identifier", labelCell(SensorId), QStringLiteral("Идентификатор"));
    cell("OsnData", "state", labelCell(State), QStringLiteral("Состояние"));
    // Only the first and last channel columns are listed here; headerTexts checks all five header
    // texts.
    header("OsnData", "channel 1 column", channelColumn(0), QStringLiteral("   Канал 1"));
    header("OsnData", "channel 5 column", channelColumn(4), QStringLiteral("   Канал 5"));

    header("AlarmTable", "event number", EventColumn::Number, QStringLiteral("Номер события"));
    header("AlarmTable", "event type", EventColumn::Type, QStringLiteral("       Тип события"));
    header("AlarmTable", "event gas", EventColumn::Gas, QStringLiteral("Канал измерения"));
    header("AlarmTable", "event date", EventColumn::Date, QStringLiteral("  Дата"));
    header("AlarmTable", "event time", EventColumn::Time, QStringLiteral(" Время"));
    header("ArhivData", "record number", MeasurementColumn::Number, QStringLiteral("N"));
    header("ArhivData", "record date", MeasurementColumn::Date, QStringLiteral(" Дата "));
    header("ArhivData", "record time", MeasurementColumn::Time, QStringLiteral(" Время "));
    header("ArhivData", "record sensors", MeasurementColumn::SensorCount,
           QStringLiteral("Сенсоров"));
    // Channel j has a gas-and-unit column and a value column, with header numbers starting at 1.
    // Together with headerTexts, this means gasAndUnit(0) must be column 4 and value(0) column 5.
    for (int j = 0; j < MaxChannels; ++j) {
        const QString n = QString::number(j + 1);
        header("ArhivData", qPrintable(QStringLiteral("gas and unit ") + n),
               MeasurementColumn::gasAndUnit(j), QStringLiteral("Канал ") + n);
        header("ArhivData", qPrintable(QStringLiteral("value ") + n), MeasurementColumn::value(j),
               QStringLiteral("Данные К") + n);
    }
}

void TestTableLayouts::namedCells() {
    QFETCH(QString, table);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, text);
    DataTables t;
    const StringGrid *grid = nullptr;
    // If no grid carries the row's table name, grid stays null and the QVERIFY below ends the row
    // before any cell is read.
    for (const StringGrid *each : {&t.OsnPribor, &t.OsnData, &t.AlarmTable, &t.ArhivData})
        if (each->name() == table)
            grid = each;
    QVERIFY(grid);
    QCOMPARE(grid->cell(column, row), text);
}

QTEST_GUILESS_MAIN(TestTableLayouts)
#include "test_table_layouts.moc"
