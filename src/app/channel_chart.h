#pragma once

#include "charts/measurement_series.h"

#include <QChartView>
#include <QValueAxis>

#include <memory>
#include <optional>
#include <vector>

class QDateTimeAxis;
class QLineSeries;
class QScatterSeries;

// The chart of one measuring channel: its readings over time, with a gap wherever the archive
// holds no reading, and the channel's lower and upper thresholds as dashed lines when the main
// data has been read. It draws whatever time range it is given, reduced to two points per pixel
// column, and fits the value axis to what is in view. Mouse wheel and dragging ask for a zoom or
// a move of the time range; the window that owns the range decides and hands it to every chart.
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

    QDateTimeAxis *timeAxis() const { return m_time; }
    QValueAxis *valueAxis() const { return m_values; }
    // The line stretches drawn now (unused pool series are left out) and the lone readings.
    QList<QLineSeries *> drawnLines() const;
    QScatterSeries *loneReadings() const { return m_lone; }
    QLineSeries *lowerThreshold() const { return m_lower; }
    QLineSeries *upperThreshold() const { return m_upper; }

signals:
    // Zoom the time range by factor (below 1: in) keeping the moment `anchor` in place.
    void zoomRequested(double factor, double anchor);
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

private:
    void redraw();
    void fitValueAxis(double low, double high);
    QLineSeries *lineSeries(size_t i);
    // The readings in the colour of the channel for the light or the dark window.
    void colourReadings();
    QString titleText() const;
    double millisecondsPerPixel() const;

    QLocale m_locale;
    QChart *m_chart; // owned by the view
    QDateTimeAxis *m_time;
    QValueAxis *m_values;
    QValueAxis m_niceScale; // in no chart
    // Stretches of the line, reused from one drawing to the next; those not needed are empty.
    std::vector<QLineSeries *> m_lines;
    QScatterSeries *m_lone;
    QLineSeries *m_lower;
    QLineSeries *m_upper;
    QColor m_lineColour;
    bool m_light = true;
    std::shared_ptr<const MeasurementSeries> m_series;
    size_t m_index = 0;
    double m_from = 0;
    double m_to = 1;
    std::optional<double> m_dragX;
};
