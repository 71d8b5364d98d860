#pragma once

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>

class QChartView;

enum class ChartsPictureFormat { Png, Svg };

// The size of the picture of these charts: as wide as the widest, as high as all of them.
QSize chartsPictureSize(const QList<QChartView *> &charts);

// Saves the charts one below the other, each at its size on the screen, on the background
// colour, as a PNG image or an SVG drawing (lines stay lines, texts stay texts). The file is
// replaced only by a complete new one. On failure returns false and puts the file name and the
// reason into *error.
bool saveChartsPicture(const QList<QChartView *> &charts, const QColor &background,
                       ChartsPictureFormat format, const QString &fileName, QString *error);
