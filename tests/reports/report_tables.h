/*
 * Test data for the report tests: fixed device and channel cells, generated event and measurement
 * archives, and a ReportSnapshot with a fixed device name, time and Russian locale. Every
 * generated row depends only on its number, so two DataTables filled with the same counts hold the
 * same cells. That lets a test fill a second copy and compare it with a written file.
 */
#pragma once

#include "decode/data_tables.h"
#include "decode/table_layouts.h"
#include "reports/report_snapshot.h"
#include "table_rows.h"

#include <QTimeZone>

// Tables as the decoders leave them, with every kind of text a cell can hold: Cyrillic,
// no-break spaces, double and leading spaces, texts that look like numbers, dates or formulas,
// "Отказ", "-" and empty cells.

// An analyser with three channels; the columns of channels 4 and 5 stay empty.
inline void fillMainData(DataTables &tables) {
    // The four device values go down DeviceValueColumn, one per row from StringGrid::FirstDataRow
    // on.
    const QStringList device = {QStringLiteral("00 12 34 56"), QStringLiteral("ЗУВ-ЖЛ-4"),
                                QStringLiteral("3"), QStringLiteral("1.05")};
    for (int r = 0; r < device.size(); ++r)
        tables.OsnPribor.setCell(DeviceValueColumn, StringGrid::FirstDataRow + r, device[r]);
    // Each list fills one channel's column, top to bottom from FirstDataRow.
    const QStringList channels[3] = {
        {QStringLiteral("CH4"), QStringLiteral("0-100"), QStringLiteral("0,1"),
         QStringLiteral("%НКПР"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("-"),
         QStringLiteral("-"), QStringLiteral("180"), QStringLiteral("A1 B2 C3 D4"),
         QStringLiteral("Норма")},
        {QStringLiteral("CO"), QStringLiteral("0-500"), QStringLiteral("1"),
         QStringLiteral("мг/м³"), QStringLiteral("20"), QStringLiteral("100"),
         QStringLiteral("100"), QStringLiteral("20"), QStringLiteral("0"),
         QStringLiteral("00 00 00 01"), QStringLiteral("Отказ")},
        {QStringLiteral("O2"), QStringLiteral("0-30"), QStringLiteral("0,1"),
         QStringLiteral("%\u00A0об."), QStringLiteral("18"), QStringLiteral("23"),
         QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-12"),
         QStringLiteral("FF FF FF FF"), QStringLiteral("Норма")}};
    for (int j = 0; j < 3; ++j)
        for (int r = 0; r < channels[j].size(); ++r)
            tables.OsnData.setCell(channelColumn(j), StringGrid::FirstDataRow + r, channels[j][r]);
}

inline QStringList eventRow(int n) {
    // Texts and gases are picked by n modulo five, so rows repeat every five numbers. With n 2 the
    // text has a double space and the gas is empty; with n 3 the text looks like a formula.
    static const QStringList texts = {
        QStringLiteral("Сработал 1 Порог"), QStringLiteral("ТРЕВОГА КНОПКИ SOS\u00A0СНЯТА"),
        QStringLiteral("Неизвестное  событие"), QStringLiteral("=SUM(A1:A2)"),
        QStringLiteral(" Включение прибора ")};
    static const QStringList gases = {QStringLiteral("CH4"), QStringLiteral("-"), QString(),
                                      QStringLiteral("H2S"), QStringLiteral("CO")};
    // The day is n modulo 28 plus one, padded to two digits: n 1 gives "02", n 27 gives "28", n 28
    // gives "01". The minutes are n modulo 60.
    return eventCells(QString::number(n), texts[n % texts.size()], gases[n % gases.size()],
                      QStringLiteral("%1 . 03 . 24").arg(n % 28 + 1, 2, 10, QLatin1Char('0')),
                      QStringLiteral("09 : %1 : 1F").arg(n % 60, 2, 10, QLatin1Char('0')));
}

// A record with `channels` channel groups; the cells of the others stay empty.
inline QStringList measurementRow(int n, int channels) {
    // Channel j reads values[(n + j) % 5]: for n 1 with two channels the readings are "Отказ" then
    // "-".
    static const QStringList values = {QStringLiteral("0,3"), QStringLiteral("Отказ"),
                                       QStringLiteral("-"), QStringLiteral("1E5"),
                                       QStringLiteral("0012")};
    QStringList readings;
    for (int j = 0; j < channels; ++j)
        readings << QStringLiteral("CO, мг/м³") << values[(n + j) % values.size()];
    return measurementCells(QString::number(n), QStringLiteral("15 . 03 . 24"),
                            QStringLiteral("12 : 00 : %1").arg(n % 60, 2, 10, QLatin1Char('0')),
                            readings);
}

inline void fillArchives(DataTables &tables, int events, int measurements) {
    std::vector<QStringList> rows;
    for (int n = 1; n <= events; ++n)
        rows.push_back(eventRow(n));
    tables.AlarmTable.appendRows(rows);
    // The vector is reused; clearing it keeps the event rows out of ArhivData.
    rows.clear();
    // Record n gets n % 5 + 1 channel groups, so the counts run 2, 3, 4, 5, 1 from n 1 on.
    for (int n = 1; n <= measurements; ++n)
        rows.push_back(measurementRow(n, n % 5 + 1));
    tables.ArhivData.appendRows(rows);
}

inline QDateTime reportTime() {
    // A fixed moment with a three-hour offset keeps the formation line the same on every run.
    return QDateTime(QDate(2024, 3, 12), QTime(13, 5, 7), QTimeZone(3 * 3600));
}

inline ReportSnapshot snapshotOf(const DataTables &tables, const OperatorDetails &user = {}) {
    return takeReportSnapshot(tables, QStringLiteral("ZUV-0815"), user, reportTime(),
                              QLocale(QLocale::Russian, QLocale::Russia));
}
