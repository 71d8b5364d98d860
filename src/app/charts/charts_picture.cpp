/*
 * Draws a heading and a stack of chart views into one picture, as a PNG image or an SVG drawing,
 * and hands the encoded bytes to replaceFileWith. The size is worked out first (the widest chart's
 * scene width; the heading's wrapped line heights plus every chart's height), then the same
 * paintPicture runs on either an SVG generator or an image. Both kinds of output go into an
 * in-memory buffer, so the file is only touched once encoding has worked. The size pass and the
 * painting pass both measure the heading through lineBox, so the heights they get agree.
 */
#include "app/charts/charts_picture.h"

#include "app/widgets/ui_font.h"
#include "reports/replacing_file.h"

#include <QBuffer>
#include <QChartView>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>

namespace {

// Space above the first heading line, below the last one, and on its left and right: lines wrap in
// the width minus twice this.
constexpr int HeadingMargin = 10;

QFont headingFont(int line) {
    QFont font = uiFont(line == 0 ? 15 : 12);
    font.setBold(line == 0);
    return font;
}

// The heading's lines are set as wide as the charts; a long one wraps.
QRect lineBox(const ChartsPictureHeading &heading, qsizetype line, int width) {
    // The height of 10000 is only a tall bound, so the measured box is as high as the wrapped text
    // needs.
    return QFontMetrics(headingFont(int(line)))
        .boundingRect(QRect(0, 0, width - 2 * HeadingMargin, 10000), Qt::TextWordWrap,
                      heading.lines[line]);
}

int headingHeight(const ChartsPictureHeading &heading, int width) {
    int height = 2 * HeadingMargin;
    for (qsizetype i = 0; i < heading.lines.size(); ++i)
        height += lineBox(heading, i, width).height();
    return height;
}

// An empty list gives width 0.
int chartsWidth(const QList<QChartView *> &charts) {
    int width = 0;
    for (const QChartView *chart : charts)
        width = std::max(width, chart->sceneRect().size().toSize().width());
    return width;
}

// The background is filled over the whole size first, then the heading lines go down from the top
// margin, then each chart follows at its scene size, mapped one to one from its scene rectangle.
void paintPicture(QPainter &painter, const QList<QChartView *> &charts,
                  const ChartsPictureHeading &heading, const QSize &size) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(QPoint(0, 0), size), heading.background);
    painter.setPen(heading.text);
    int top = HeadingMargin;
    for (qsizetype i = 0; i < heading.lines.size(); ++i) {
        const QRect box = lineBox(heading, i, size.width());
        painter.setFont(headingFont(int(i)));
        painter.drawText(box.translated(HeadingMargin, top), Qt::TextWordWrap, heading.lines[i]);
        top += box.height();
    }
    top += HeadingMargin;
    for (QChartView *chart : charts) {
        const QRectF source = chart->sceneRect();
        chart->scene()->render(&painter, QRectF(0, top, source.width(), source.height()), source);
        top += int(source.height());
    }
}

} // namespace

QSize chartsPictureSize(const QList<QChartView *> &charts, const ChartsPictureHeading &heading) {
    const int width = chartsWidth(charts);
    int height = headingHeight(heading, width);
    for (const QChartView *chart : charts)
        height += chart->sceneRect().size().toSize().height();
    return {width, height};
}

bool saveChartsPicture(const QList<QChartView *> &charts, const ChartsPictureHeading &heading,
                       ChartsPictureFormat format, const QString &fileName, QString *error) {
    const QSize size = chartsPictureSize(charts, heading);
    QBuffer content;
    content.open(QIODevice::WriteOnly);
    if (format == ChartsPictureFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&content);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("Графики измерений"));
        QPainter painter(&svg);
        paintPicture(painter, charts, heading, size);
    } else {
        // The fill at the start of paintPicture covers every pixel of the image, so none of its
        // uninitialised memory shows.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        paintPicture(painter, charts, heading, size);
        // Painting is ended before saving, so everything drawn is in the image.
        painter.end();
        if (!image.save(&content, "PNG")) {
            *error = QStringLiteral("%1: рисунок не удалось сжать в PNG").arg(fileName);
            return false;
        }
    }
    // The buffer is reopened for reading so replaceFileWith reads the bytes from the start.
    content.close();
    content.open(QIODevice::ReadOnly);
    return replaceFileWith(fileName, content, error);
}
