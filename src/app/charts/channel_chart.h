#pragma once

#include "charts/measurement_series.h"

#include <QChartView>
#include <QTimeZone>

#include <memory>
#include <optional>
#include <vector>

class QCategoryAxis;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

// The chart of one measuring channel: its readings over time, with a gap wherever the archive
// holds no reading, a mark at the foot of the plot where the sensor failed, a dot for a reading
// between two gaps, and the channel's lower and upper thresholds as dashed lines when the main
// data has been read. It draws whatever time range it is given, reduced to two points per pixel
// column, with time marks at round times, and fits the value axis to what is in view.
// Ctrl+wheel and dragging ask for a zoom or a move of the time range (the window that owns the
// range decides and hands it to every chart); the wheel alone is left to the page, which
// scrolls. Hovering over the plot shows the time and value of the nearest reading.
class ChannelChart : public QChartView {
    Q_OBJECT
public:
    ChannelChart(const QLocale &locale, QWidget *parent = nullptr);
    ~ChannelChart() override;

    // Shows channels[index] of the series.
    void setChannel(std::shared_ptr<const MeasurementSeries> series, size_t index);
    // Redraws over the times [from, to] (milliseconds since the epoch).
    void showRange(double from, double to);
    // Colours for a light or a dark window, from the palette of the active style.
    void applyPalette(const QPalette &palette, bool light);

    QCategoryAxis *timeAxis() const { return m_time; }
    QValueAxis *valueAxis() const { return m_values; }
    // The line stretches drawn now (unused pool series are left out) and the lone readings.
    QList<QLineSeries *> drawnLines() const;
    QScatterSeries *loneReadings() const { return m_lone; }
    QScatterSeries *failureMarks() const { return m_failures; }
    QLineSeries *lowerThreshold() const { return m_lower; }
    QLineSeries *upperThreshold() const { return m_upper; }
    // What hovering shows now (the time and value of the nearest reading); empty when nothing.
    const QString &hoverText() const { return m_hoverText; }
    // Takes away what hovering shows.
    void hideNearestReading();

signals:
    // Zoom the time range in by this many steps (negative: out) keeping the moment `anchor` in
    // place.
    void zoomRequested(double steps, double anchor);
    // Move the time range by this many milliseconds (positive: towards later).
    void panRequested(double milliseconds);
    void resetRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void redraw();
    void markTime();
    void fitValueAxis(double low, double high);
    // Where the marks of a failed sensor stand on the value axis.
    double failureMarkHeight() const;
    QLineSeries *lineSeries(size_t i);
    // The readings in the colour of the channel for the light or the dark window.
    void colourReadings();
    QString titleText() const;
    double millisecondsPerPixel() const;
    // The moment under a point of the view, when the point is over the plot.
    std::optional<double> timeAt(const QPointF &viewPoint) const;
    void showNearestReading(const QPointF &viewPoint, const QPoint &globalPoint);

    QLocale m_locale;
    // The zone of the archive's clock times (taken as local time): round times are its own.
    QTimeZone m_zone;
    QChart *m_chart; // owned by the view
    QCategoryAxis *m_time;
    QValueAxis *m_values;
    // Stretches of the line, reused from one drawing to the next; those not needed are empty.
    std::vector<QLineSeries *> m_lines;
    QScatterSeries *m_lone;
    QScatterSeries *m_failures;
    QScatterSeries *m_hover;
    QLineSeries *m_lower;
    QLineSeries *m_upper;
    QColor m_lineColour;
    bool m_light = true;
    std::shared_ptr<const MeasurementSeries> m_series;
    size_t m_index = 0;
    double m_from = 0;
    double m_to = 1;
    std::optional<double> m_dragX;
    QString m_hoverText;
};
