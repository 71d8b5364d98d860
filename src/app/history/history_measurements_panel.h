#pragma once

#include "app/history/history_records.h"
#include "app/history/record_selection.h"
#include "charts/time_view.h"
#include "history/main_data_record.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ChannelChart;
class HistoryRecordsModel;
class QLabel;
class QStackedWidget;
class QTableView;
class StyleManager;
struct MeasurementSeries;

// The measurements of the analyser chosen in the history window over a date range: the
// measurement table of those records and, below it, one chart per channel as the main window's
// "Графики измерений" draws them, with the thresholds of the main data in force at the end of
// the range (that of the newest download at or before the range's last reading).
class HistoryMeasurementsPanel : public QWidget {
    Q_OBJECT
public:
    // %1 records shown, %2 stored.
    static const QString CountText;
    // Instead of charts when the range holds no measurement.
    static const QString EmptyRangeText;
    // Above the charts: %1 the computer's date and time of the download whose main data gave
    // the thresholds.
    static const QString ThresholdsText;

    HistoryMeasurementsPanel(const StyleManager &styles, const QLocale &locale,
                             QWidget *parent = nullptr);
    ~HistoryMeasurementsPanel() override;

    // The analyser's stored measurements (from loadHistoryRecords; nullptr shows none) and the
    // main data of each of its downloads, oldest first (HistoryStore::mainDataHistory).
    void setRecords(SharedHistoryRecords measurements, QList<MainDataRecord> mainDataHistory);
    // The date range, by the record's own date, both inclusive; nullopt: no bound.
    void setRange(std::optional<QDate> from, std::optional<QDate> to);

    const RecordFilter &filter() const { return m_filter; }
    HistoryRecordsModel *model() const { return m_model; }
    // The series the charts draw now; nullptr until the panel is first shown.
    std::shared_ptr<const MeasurementSeries> series() const { return m_series; }
    // The main data whose thresholds the charts show; nullopt when none was stored.
    const std::optional<MainDataRecord> &thresholdsFrom() const { return m_thresholdsFrom; }
    QList<ChannelChart *> charts() const { return m_charts; }
    const TimeView &view() const { return m_view; }

    QTableView *Table = nullptr;
    QLabel *CountLabel = nullptr;
    QLabel *SpanLabel = nullptr;
    QLabel *ThresholdsLabel = nullptr;
    QLabel *EmptyLabel = nullptr;
    QLabel *UndatedLabel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyFilter();
    void redrawCharts();
    void showView();
    void changeView(const std::function<void(TimeView &)> &change);
    void applyStyle();

    const StyleManager &m_styles;
    QLocale m_locale;
    HistoryRecordsModel *m_model = nullptr;
    SharedHistoryRecords m_records;
    QList<MainDataRecord> m_mainData;
    RecordFilter m_filter;
    std::shared_ptr<const MeasurementSeries> m_series;
    std::optional<MainDataRecord> m_thresholdsFrom;
    QStackedWidget *m_chartPages = nullptr;
    QWidget *m_chartList = nullptr;
    QList<ChannelChart *> m_charts;
    TimeView m_view;
    bool m_chartsStale = false;
};
