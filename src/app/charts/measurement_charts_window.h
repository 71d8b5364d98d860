#pragma once

#include "app/charts/charts_picture.h"
#include "charts/time_view.h"

#include <QLocale>
#include <QWidget>

#include <functional>
#include <memory>

class ChannelChart;
class QAction;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class Clock;
struct DataTables;
class StyleManager;
class Timer;
class UserPrompts;
struct MeasurementSeries;

// The window "Графики измерений": one chart per channel that the measurement archive holds,
// drawn from the session's tables as they stand, all over one time range. It follows the tables:
// a read, a new read or the main data redraws it a moment later (while it is hidden, when it is
// shown again). The wheel scrolls the page of charts; the time range zooms with Ctrl+wheel and
// the keys + and -, moves by dragging and with the arrow keys, and goes back to the whole
// archive with Home, a double click or the reset button. The charts can be saved as one PNG or
// SVG picture, drawn light whatever the style, with the analyser and the time span above them.
class MeasurementChartsWindow : public QWidget {
    Q_OBJECT
public:
    // A read appends a block every few hundred milliseconds; the charts follow at this pace
    // instead of being drawn again for every block.
    static constexpr int RedrawDelayMs = 300;
    // What the window says instead of charts, under them, when a picture is not saved and
    // before one replaces a file; %1: the number of records, the reason, the file's name.
    static const QString EmptyArchiveText;
    static const QString NoDatedRecordsText;
    static const QString UndatedRecordsText;
    static const QString SaveFailedText;
    static const QString ReplaceQuestionText;

    // deviceText gives the current text of the device box (CbDevices): the analyser's name in
    // the picture and in the file name proposed for it.
    MeasurementChartsWindow(const DataTables &tables, Clock &clock, const QLocale &locale,
                            StyleManager &styles, UserPrompts &prompts,
                            std::function<QString()> deviceText, QWidget *parent = nullptr);
    ~MeasurementChartsWindow() override;

    QList<ChannelChart *> charts() const;
    // The time range shown now and the widest one.
    const TimeView &view() const { return m_view; }
    // The records that could not be placed in time, as the last drawing found them.
    int undatedRecords() const;

    // Zooms in by this many steps (negative: out) about the moment `anchor`.
    void zoom(double steps, double anchor);
    void pan(double milliseconds);
    void resetView();
    // Asks for a file name and saves the charts as PNG or SVG, by the name's extension or else
    // by the chosen filter; an existing file is replaced only when the operator agrees.
    void saveCharts();
    // The name the save dialog proposes: "DataCharts_", the device, the date and the time.
    QString proposedFileName();
    // The lines above the charts in a saved picture.
    QStringList pictureHeading() const;

    QPushButton *ResetButton = nullptr;
    QPushButton *SaveButton = nullptr;
    QLabel *HintText = nullptr;
    QLabel *LegendText = nullptr;
    QLabel *SpanText = nullptr;
    QLabel *EmptyText = nullptr;
    QLabel *UndatedText = nullptr;
    QAction *ZoomInAction = nullptr;
    QAction *ZoomOutAction = nullptr;
    QAction *EarlierAction = nullptr;
    QAction *LaterAction = nullptr;
    QAction *ResetAction = nullptr;
    QAction *SaveAction = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    QAction *shortcut(const QList<QKeySequence> &keys);
    void tablesChanged();
    void redraw();
    // Changes the range in view (when there are charts), then hands it to every chart.
    void changeView(const std::function<void(TimeView &)> &change);
    // Hands the view's range to every chart and states it.
    void showView();
    void applyStyle();
    void writePicture(const QString &fileName, ChartsPictureFormat format);

    const DataTables &m_tables;
    Clock &m_clock;
    QLocale m_locale;
    StyleManager &m_styles;
    UserPrompts &m_prompts;
    std::function<QString()> m_deviceText;
    std::unique_ptr<Timer> m_redrawTimer;
    std::shared_ptr<const MeasurementSeries> m_series;
    QStackedWidget *m_pages = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_chartList = nullptr;
    QList<ChannelChart *> m_charts;
    bool m_stale = true;
    TimeView m_view;
};
