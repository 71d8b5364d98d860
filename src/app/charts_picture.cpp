/*
 * Draws a list of chart views one below another into a single picture and writes it as PNG or SVG.
 * chartsPictureSize sets the canvas, paintCharts fills it with the background and renders each
 * scene, and saveChartsPicture builds the whole picture in a memory buffer before it hands the
 * bytes to replaceFileWith.
 */
#include "app/charts_picture.h"

#include "reports/replacing_file.h"

#include <QBuffer>
#include <QChartView>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>

namespace {

void paintCharts(QPainter &painter, const QList<QChartView *> &charts, const QColor &background,
                 const QSize &size) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(QPoint(0, 0), size), background);
    int top = 0;
    // Each scene is drawn at its own size from the left edge, so a narrower chart leaves
    // background to its right. Charts of 800×300 and 600×200 give an 800×500 canvas, with the
    // second chart starting at top 300.
    for (QChartView *chart : charts) {
        const QRectF source = chart->sceneRect();
        chart->scene()->render(&painter, QRectF(0, top, source.width(), source.height()), source);
        top += int(source.height());
    }
}

} // namespace

QSize chartsPictureSize(const QList<QChartView *> &charts) {
    QSize size(0, 0);
    for (const QChartView *chart : charts) {
        const QSize one = chart->sceneRect().size().toSize();
        size.setWidth(std::max(size.width(), one.width()));
        size.rheight() += one.height();
    }
    return size;
}

bool saveChartsPicture(const QList<QChartView *> &charts, const QColor &background,
                       ChartsPictureFormat format, const QString &fileName, QString *error) {
    const QSize size = chartsPictureSize(charts);
    QBuffer content;
    content.open(QIODevice::WriteOnly);
    if (format == ChartsPictureFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&content);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("Графики измерений"));
        // The painter ends when this block closes, and only then is the SVG complete, so the
        // buffer is read after the block.
        QPainter painter(&svg);
        paintCharts(painter, charts, background, size);
    } else {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        paintCharts(painter, charts, background, size);
        // The painter is ended before save, so every chart is in the image when it is encoded.
        painter.end();
        if (!image.save(&content, "PNG")) {
            *error = QStringLiteral("%1: рисунок не удалось сжать в PNG").arg(fileName);
            return false;
        }
    }
    content.close();
    content.open(QIODevice::ReadOnly);
    return replaceFileWith(fileName, content, error);
}
