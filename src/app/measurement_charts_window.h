#pragma once

#include <QWidget>

#include <memory>

class ChannelChart;
class QAction;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class Session;
class StyleManager;
class Timer;
class UserPrompts;
struct MeasurementSeries;

// The window "Графики измерений": one chart per channel that the measurement archive holds,
// drawn from the session's tables as they stand, all over one time range. It follows the tables:
// a read, a new read or the main data redraws it a moment later (while it is hidden, when it is
// shown again). The time range zooms with the mouse wheel and the keys + and -, moves by
// dragging and with the arrow keys, and goes back to the whole archive with Home, a double click
// or the reset button. The charts can be saved as one PNG or SVG picture.
class MeasurementChartsWindow : public QWidget {
    Q_OBJECT
public:
    // A read appends a block every few hundred milliseconds; the charts follow at this pace
    // instead of being drawn again for every block.
    static constexpr int RedrawDelayMs = 300;
    // The shortest time range a zoom goes down to.
    static constexpr double MinimumSpanMs = 60 * 1000.0;
    static constexpr double ZoomStep = 1.25;
    // The arrow keys move the range by this share of its span.
    static constexpr double PanShare = 0.1;
    // What the window says instead of charts, under them, and when a picture is not saved;
    // %1: the number of records, the reason.
    static const QString EmptyArchiveText;
    static const QString NoDatedRecordsText;
    static const QString UndatedRecordsText;
    static const QString SaveFailedText;

    MeasurementChartsWindow(Session &session, StyleManager &styles, UserPrompts &prompts,
                            QWidget *parent = nullptr);
    ~MeasurementChartsWindow() override;

    QList<ChannelChart *> charts() const;
    // The time range shown now, in milliseconds since the epoch.
    double viewFrom() const { return m_from; }
    double viewTo() const { return m_to; }
    // The records that could not be placed in time, as the last drawing found them.
    int undatedRecords() const;

    void zoom(double factor, double anchor);
    void pan(double milliseconds);
    void resetView();
    // Asks for a file name and saves the charts as PNG or SVG, by the name's extension or else
    // by the chosen filter.
    void saveCharts();

    QPushButton *ResetButton = nullptr;
    QPushButton *SaveButton = nullptr;
    QLabel *HintText = nullptr;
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
    void showRange(double from, double to);
    void applyStyle();

    Session &m_session;
    StyleManager &m_styles;
    UserPrompts &m_prompts;
    std::unique_ptr<Timer> m_redrawTimer;
    std::shared_ptr<const MeasurementSeries> m_series;
    QStackedWidget *m_pages = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_chartList = nullptr;
    QList<ChannelChart *> m_charts;
    bool m_stale = true;
    // The whole archive's time range, and the one in view.
    double m_first = 0;
    double m_last = 0;
    double m_from = 0;
    double m_to = 0;
    bool m_zoomed = false;
};
