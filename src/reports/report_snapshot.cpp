#include "reports/report_snapshot.h"

#include "decode/data_tables.h"

GridTexts::GridTexts(const StringGrid &grid)
    : m_columns(grid.columns()) {
    m_rows.reserve(std::size_t(grid.rows()));
    for (int r = 0; r < grid.rows(); ++r)
        m_rows.push_back(grid.row(r));
}

QString GridTexts::text(int column, int row) const {
    if (row < 0 || row >= rows() || column < 0 || column >= m_columns)
        return {};
    return m_rows[std::size_t(row)].value(column);
}

ReportSnapshot takeReportSnapshot(const DataTables &tables, const QString &device,
                                  const OperatorDetails &user, const QDateTime &madeAt,
                                  const QLocale &locale) {
    return {GridTexts(tables.OsnPribor),
            GridTexts(tables.OsnData),
            GridTexts(tables.AlarmTable),
            GridTexts(tables.ArhivData),
            device,
            user,
            madeAt,
            locale};
}
