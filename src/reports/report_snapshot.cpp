/*
 * Fills the snapshot's four tables from the live grids and copies the device text, operator
 * details, time and locale beside them; the history export's heading, notes and extra tables stay
 * empty.
 */
#include "reports/report_snapshot.h"

#include "decode/data_tables.h"

GridTexts::GridTexts(const StringGrid &grid)
    : m_columns(grid.columns()) {
    // One row list per grid row, the header row included, so the snapshot has exactly as many rows
    // as the grid.
    m_rows.reserve(std::size_t(grid.rows()));
    for (int r = 0; r < grid.rows(); ++r)
        m_rows.push_back(grid.row(r));
}

GridTexts::GridTexts(int columns, std::vector<QStringList> rows)
    : m_columns(columns)
    , m_rows(std::move(rows)) {}

QString GridTexts::text(int column, int row) const {
    if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
        return {};
    // value() answers an empty text for a column the row's list lacks, so a short row reads as
    // empty at its end.
    return m_rows[std::size_t(row)].value(column);
}

ReportSnapshot takeReportSnapshot(const DataTables &tables, const QString &device,
                                  const OperatorDetails &user, const QDateTime &madeAt,
                                  const QLocale &locale) {
    ReportSnapshot snapshot;
    snapshot.OsnPribor = GridTexts(tables.OsnPribor);
    snapshot.OsnData = GridTexts(tables.OsnData);
    snapshot.AlarmTable = GridTexts(tables.AlarmTable);
    snapshot.ArhivData = GridTexts(tables.ArhivData);
    snapshot.device = device;
    snapshot.user = user;
    snapshot.madeAt = madeAt;
    snapshot.locale = locale;
    return snapshot;
}
