#include "decode/data_tables.h"

namespace {

void writeRow(StringGrid &grid, int row, const QStringList &texts) {
    for (int c = 0; c < texts.size(); ++c)
        grid.setCell(c, row, texts[c]);
}

void writeColumn(StringGrid &grid, int column, const QStringList &texts) {
    for (int r = 0; r < texts.size(); ++r)
        grid.setCell(column, r, texts[r]);
}

} // namespace

DataTables::DataTables()
    : OsnPribor(QStringLiteral("OsnPribor"), 2, 5)
    , OsnData(QStringLiteral("OsnData"), 6, 12)
    , AlarmTable(QStringLiteral("AlarmTable"), 5, 1)
    , ArhivData(QStringLiteral("ArhivData"), 14, 1) {
    writeRow(OsnPribor, 0, {QStringLiteral("Параметр"), QStringLiteral("Значение")});
    writeColumn(OsnPribor, 0,
                {QStringLiteral("Параметр"), QStringLiteral("Идентификатор"),
                 QStringLiteral("Тип прибора"), QStringLiteral("Количество сенсоров"),
                 QStringLiteral("Версия ПО")});

    writeRow(OsnData, 0,
             {QStringLiteral("Параметр"), QStringLiteral("   Канал 1"),
              QStringLiteral("   Канал 2"), QStringLiteral("   Канал 3"),
              QStringLiteral("   Канал 4"), QStringLiteral("   Канал 5")});
    writeColumn(OsnData, 0,
                {QStringLiteral("Параметр"), QStringLiteral("Определяемый компонент"),
                 QStringLiteral("Диапазон измерения"), QStringLiteral("Точность измерения"),
                 QStringLiteral("Еденицы измерения"), QStringLiteral("Нижний порог"),
                 QStringLiteral("Верхний порог"), QStringLiteral("STEL"), QStringLiteral("TWA"),
                 QStringLiteral("Дней до калибровки"), QStringLiteral("Идентификатор"),
                 QStringLiteral("Состояние")});

    writeRow(AlarmTable, 0,
             {QStringLiteral("Номер события"), QStringLiteral("       Тип события"),
              QStringLiteral("Канал измерения"), QStringLiteral("  Дата"),
              QStringLiteral(" Время")});

    writeRow(ArhivData, 0,
             {QStringLiteral("N"), QStringLiteral(" Дата "), QStringLiteral(" Время "),
              QStringLiteral("Сенсоров"), QStringLiteral("Канал 1"), QStringLiteral("Данные К1"),
              QStringLiteral("Канал 2"), QStringLiteral("Данные К2"), QStringLiteral("Канал 3"),
              QStringLiteral("Данные К3"), QStringLiteral("Канал 4"), QStringLiteral("Данные К4"),
              QStringLiteral("Канал 5"), QStringLiteral("Данные К5")});
}

void DataTables::emptyMainData() {
    OsnPribor.clearCells(1, 1);
    OsnData.clearCells(1, 1);
}
