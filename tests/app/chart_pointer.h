#pragma once

#include "app/charts/channel_chart.h"

#include <QApplication>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>

// Where a point of the chart's readings (time, value) lies in the view.
inline QPoint viewPoint(const ChannelChart *chart, const QPointF &reading) {
    const QPointF inChart = chart->chart()->mapToPosition(
        reading, chart->drawnLines().isEmpty()
                     ? static_cast<QAbstractSeries *>(chart->loneReadings())
                     : chart->drawnLines().constFirst());
    return chart->mapFromScene(chart->chart()->mapToScene(inChart));
}

// Moves the mouse, no button pressed, to a point of the chart's view.
inline void moveMouse(ChannelChart *chart, const QPoint &at) {
    QMouseEvent move(QEvent::MouseMove, at, chart->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart->viewport(), &move);
}
