#pragma once

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QChartView;

enum class ChartsPictureFormat { Png, Svg };

// What a picture of the charts says above them, one line each: the first in bold.
struct ChartsPictureHeading {
    QStringList lines;
    QColor text;
    QColor background;
};

// The size of the picture of these charts: as wide as the widest, as high as all of them with
// the heading above.
QSize chartsPictureSize(const QList<QChartView *> &charts, const ChartsPictureHeading &heading);

// Saves the heading and below it the charts one below the other, each at its size on the
// screen, as a PNG image or an SVG drawing (lines stay lines, texts stay texts). The file is
// replaced only by a complete new one. On failure returns false and puts the file name and the
// reason into *error.
bool saveChartsPicture(const QList<QChartView *> &charts, const ChartsPictureHeading &heading,
                       ChartsPictureFormat format, const QString &fileName, QString *error);
