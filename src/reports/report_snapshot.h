#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

class DataTables;
class StringGrid;

// The texts of one table as they stood when the snapshot was taken: row 0 is the header row,
// every row holds one text per column. The copies share their text with the live table until
// either side changes, so taking one is cheap and a later change of the table never reaches it.
class GridTexts {
public:
    GridTexts() = default;
    explicit GridTexts(const StringGrid &grid);
    // Rows made elsewhere, row 0 the header row; a row's texts beyond columns are not kept, a
    // row with fewer reads as empty texts at its end.
    GridTexts(int columns, std::vector<QStringList> rows);

    int columns() const { return m_columns; }
    int rows() const { return int(m_rows.size()); }
    // An address outside the table reads as an empty text.
    QString text(int column, int row) const;

private:
    int m_columns = 0;
    std::vector<QStringList> m_rows;
};

// The operator's full name, position and department as typed in the operator details window;
// empty texts when the operator cancelled it.
struct OperatorDetails {
    QString UserInfoFIO;
    QString UserInfoDolzhnost;
    QString UserInfoPodrazdeleniye;
};

// What a column of a history table holds, for the workbook: a data cell of a Number column
// whose text reads as a number ("12", "0,5" or "0.5") is written as a number, one of a Date or
// DateTime column that reads "01.03.2026" or "01.03.2026 09:05:00" as a date; any other text
// ("не задан", "без даты") stays text.
enum class CellKind { Text, Number, Date, DateTime };

// A table of the history's own that its export adds after the four: a sheet of its own in the
// workbook, named after the title, and a section of its own in the report.
struct ReportTable {
    // No table: what a failed read of one answers.
    ReportTable() = default;
    ReportTable(QString title, GridTexts grid, QStringList notes = {},
                std::vector<CellKind> kinds = {}, std::vector<int> highlightedRows = {})
        : title(std::move(title))
        , grid(std::move(grid))
        , notes(std::move(notes))
        , kinds(std::move(kinds))
        , highlightedRows(std::move(highlightedRows)) {}

    QString title;
    GridTexts grid;
    // Lines under the table: how its figures were worked out, what was left out.
    QStringList notes;
    // By column; a column without a kind holds text.
    std::vector<CellKind> kinds;
    // Grid rows the report marks, as a limit exceeded.
    std::vector<int> highlightedRows;
};

// Everything the workbook and the report are made from, owned by the export so that it can run
// on a worker thread while the live tables go on changing.
struct ReportSnapshot {
    GridTexts OsnPribor;
    GridTexts OsnData;
    GridTexts AlarmTable;
    GridTexts ArhivData;
    QString device; // the device box's text
    OperatorDetails user;
    QDateTime madeAt; // the time of the report
    QLocale locale;   // for the short date and long time formats
    // The history export's own; the read-all export leaves them empty. The heading names the
    // analyser and the range: the report's first line and title, the workbook's title.
    QString heading;
    // Lines the report prints under the operator details: where the device and channel tables
    // come from.
    QStringList headingNotes;
    std::vector<ReportTable> extraTables;
};

// Copies the four tables; to be called on the thread that owns them (the user-interface thread).
ReportSnapshot takeReportSnapshot(const DataTables &tables, const QString &device,
                                  const OperatorDetails &user, const QDateTime &madeAt,
                                  const QLocale &locale);
