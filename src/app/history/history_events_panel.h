#pragma once

#include "app/history/history_records.h"
#include "app/history/record_selection.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <optional>

class HistoryRecordsModel;
class QCheckBox;
class QLabel;
class QTableView;
class StyleManager;

// The events of the analyser chosen in the history window: the event table of the records of a
// date range, coloured as the main window's event table, with a filter for the alarms only and
// one for the analyser's faults (sensor error, battery, pump) and the count of the events shown
// out of those stored.
class HistoryEventsPanel : public QWidget {
    Q_OBJECT
public:
    // %1 events shown, %2 stored.
    static const QString CountText;

    explicit HistoryEventsPanel(const StyleManager &styles, QWidget *parent = nullptr);

    // The analyser's stored events (from loadHistoryRecords); nullptr shows none.
    void setRecords(SharedHistoryRecords events);
    // The date range, by the event's own date, both inclusive; nullopt: no bound.
    void setRange(std::optional<QDate> from, std::optional<QDate> to);
    // Ticks or clears "Только тревоги" (the operator can too).
    void setAlarmsOnly(bool alarmsOnly);
    // Ticks or clears "Неисправности" (the operator can too).
    void setFaultsOnly(bool faultsOnly);

    const RecordFilter &filter() const { return m_filter; }
    HistoryRecordsModel *model() const { return m_model; }

    QTableView *Table = nullptr;
    QCheckBox *AlarmsOnlyBox = nullptr;
    QCheckBox *FaultsOnlyBox = nullptr;
    QLabel *CountLabel = nullptr;

private:
    void applyFilter();

    HistoryRecordsModel *m_model = nullptr;
    SharedHistoryRecords m_records;
    RecordFilter m_filter;
};
