// Draws the program's pictures into a folder: splash.png (4400 x 2475), icon.png (256 x 256)
// and logo.png (1089 x 339). Run with QT_QPA_PLATFORM=offscreen; the folder is the argument.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor deepBlue(12, 45, 82);
const QColor sea(18, 104, 128);
const QColor amber(255, 176, 32);
const QColor caseColour(250, 190, 40);
const QColor caseShade(200, 140, 20);
const QColor screenColour(205, 235, 210);
const QColor ink(20, 30, 40);

QFont font(double pixels, int weight = QFont::Normal) {
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(int(pixels));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// A portable gas analyser seen from the front, filling body: a rounded case with a sensor
// grille on top, a display with readings and three keys.
void drawAnalyser(QPainter &p, const QRectF &body, bool withReadings) {
    // u is one hundredth of the body's width, and every length below is a multiple of it, so one
    // drawing scales to any size: the splash body of 1000 px gives u = 10, the icon body of 110 px
    // gives u = 1.1. The lamp reaches 132u down and the clip 6u up, so body needs a height of at
    // least about 132u and room above it.
    const double u = body.width() / 100.0;
    // save and restore keep the pen, brush and font set here from reaching the caller's later
    // drawing.
    p.save();
    p.setPen(Qt::NoPen);

    // Belt clip behind the case.
    p.setBrush(QColor(40, 40, 45));
    // The clip sits 6u above the body's top, half hidden by the case drawn after it.
    p.drawRoundedRect(QRectF(body.left() + 30 * u, body.top() - 6 * u, 40 * u, 12 * u), 3 * u,
                      3 * u);

    // Case with a darker rim.
    p.setBrush(caseShade);
    p.drawRoundedRect(body, 14 * u, 14 * u);
    p.setBrush(caseColour);
    // Inset by 3u after the darker fill, so a 3u rim of caseShade shows all round.
    p.drawRoundedRect(body.adjusted(3 * u, 3 * u, -3 * u, -3 * u), 12 * u, 12 * u);

    // Sensor grille.
    const QRectF grille(body.left() + 18 * u, body.top() + 10 * u, 64 * u, 18 * u);
    p.setBrush(QColor(50, 50, 55));
    p.drawRoundedRect(grille, 8 * u, 8 * u);
    p.setBrush(QColor(120, 120, 128));
    // Two rows of seven holes at 8u steps from 8u: the last column sits at 56u, inside the 64u
    // grille.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 7; ++col)
            p.drawEllipse(
                QPointF(grille.left() + (8 + col * 8) * u, grille.top() + (6 + row * 6) * u), 2 * u,
                2 * u);

    // Display.
    const QRectF frame(body.left() + 12 * u, body.top() + 34 * u, 76 * u, 62 * u);
    p.setBrush(QColor(35, 38, 45));
    p.drawRoundedRect(frame, 5 * u, 5 * u);
    const QRectF screen = frame.adjusted(4 * u, 4 * u, -4 * u, -4 * u);
    p.setBrush(screenColour);
    p.drawRoundedRect(screen, 2 * u, 2 * u);
    p.setPen(ink);
    if (withReadings) {
        const QStringList names{QStringLiteral("O₂"), QStringLiteral("CH₄"), QStringLiteral("CO"),
                                QStringLiteral("H₂S")};
        const QStringList values{QStringLiteral("20.9"), QStringLiteral("0.00"),
                                 QStringLiteral("3"), QStringLiteral("0.0")};
        // Four rows, each a quarter of the screen: on the splash the screen is 54u = 540 px high,
        // so line = 135, names get 83 px and values 94 px.
        const double line = screen.height() / 4.0;
        for (int i = 0; i < 4; ++i) {
            const QRectF r(screen.left() + 3 * u, screen.top() + i * line, screen.width() - 6 * u,
                           line);
            p.setFont(font(line * 0.62));
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, names[i]);
            p.setFont(font(line * 0.7, QFont::Bold));
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, values[i]);
        }
    } else {
        // Bars instead of digits where the picture is too small for text.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // Seven equal slots with bars in slots 1, 3 and 5 leave a gap above, between and below
        // them.
        const double bar = screen.height() / 7.0;
        const double lengths[3] = {0.8, 0.5, 0.65};
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(screen.left() + 5 * u, screen.top() + (1 + 2 * i) * bar,
                              (screen.width() - 10 * u) * lengths[i], bar));
    }

    // Keys and the alarm lamp.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 50, 55));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(body.left() + (28 + 22 * i) * u, body.top() + 112 * u), 7 * u, 7 * u);
    p.setBrush(QColor(230, 40, 40));
    p.drawEllipse(QPointF(body.left() + 50 * u, body.top() + 128 * u), 4 * u, 4 * u);
    p.restore();
}

// Radio waves leaving a point to the right.
void drawWaves(QPainter &p, QPointF from, double radius, const QColor &colour) {
    p.save();
    p.setBrush(Qt::NoBrush);
    // Arcs at a third, two thirds and all of radius, fading from opaque to half alpha outwards.
    for (int i = 1; i <= 3; ++i) {
        QColor c = colour;
        c.setAlphaF(1.0 - 0.25 * (i - 1));
        p.setPen(QPen(c, radius * 0.12, Qt::SolidLine, Qt::RoundCap));
        const double r = radius * i / 3.0;
        // Angles are in sixteenths of a degree: from -45° through 90° gives a quarter arc facing
        // right.
        p.drawArc(QRectF(from.x() - r, from.y() - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
    p.restore();
}

bool save(const QImage &image, const QString &folder, const QString &name) {
    const QString path = QDir(folder).filePath(name);
    // On failure the path is printed and false returned, so main can stop.
    if (image.save(path, "PNG", 9))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

QImage splash() {
    // An opaque format is enough because the gradient fills every pixel.
    QImage image(4400, 2475, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, deepBlue);
    sky.setColorAt(1, sea);
    p.fillRect(image.rect(), sky);

    // Gas molecules drifting in the background.
    p.setPen(Qt::NoPen);
    const struct {
        double x, y, r;
    } bubbles[] = {{300, 300, 90},   {650, 520, 50},   {2500, 260, 70},  {3900, 380, 120},
                   {4150, 900, 60},  {3600, 2150, 90}, {2300, 2250, 55}, {420, 2150, 110},
                   {1100, 1900, 45}, {3150, 1850, 40}};
    for (const auto &b : bubbles) {
        p.setBrush(QColor(255, 255, 255, 28));
        p.drawEllipse(QPointF(b.x, b.y), b.r, b.r);
        p.setBrush(QColor(255, 255, 255, 45));
        // A smaller, brighter disc up and to the right of each bubble: offset 1.1r right and 0.4r
        // up, radius 0.55r.
        p.drawEllipse(QPointF(b.x + b.r * 1.1, b.y - b.r * 0.4), b.r * 0.55, b.r * 0.55);
    }

    // 1000 px wide gives u = 10; 1480 px high leaves room for the keys and lamp at 132u.
    const QRectF body(520, 520, 1000, 1480);
    drawAnalyser(p, body, true);
    // Waves start 60 px right of the case (x = 1580) and 360 px below its top.
    drawWaves(p, QPointF(body.right() + 60, body.top() + 360), 420, amber);

    p.setPen(Qt::white);
    p.setFont(font(560, QFont::Bold));
    p.drawText(QRectF(2050, 650, 2200, 700), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("ЗУВ-ЖЛ"));
    p.setPen(amber);
    // A 24 px amber rule under the title, spanning 2070 to 3970.
    p.fillRect(QRectF(2070, 1400, 1900, 24), amber);
    p.setPen(QColor(230, 240, 245));
    p.setFont(font(150));
    // The explicit newline fixes the break; word wrap only adds breaks if a line is wider than
    // 2250 px.
    p.drawText(QRectF(2070, 1500, 2250, 460), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Программа обработки данных\nгазоанализаторов"));
    return image;
}

QImage icon() {
    QImage image(256, 256, QImage::Format_ARGB32);
    // Filled transparent so the corners outside the rounded square stay see-through in icon.png.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, 256);
    back.setColorAt(0, deepBlue);
    back.setColorAt(1, sea);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    // At u = 1.1 digits would be unreadable, so the screen shows bars.
    drawAnalyser(p, QRectF(40, 44, 110, 168), false);
    drawWaves(p, QPointF(164, 100), 70, amber);
    return image;
}

QImage logo() {
    QImage image(1089, 339, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A light card of its own keeps the dark letters readable on a dark window too.
    p.setPen(QPen(QColor(200, 210, 220), 4));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2, 2, 1085, 335), 40, 40);
    // The 256 px icon is drawn scaled down to 299 px inside the 20 px card margin.
    p.drawImage(QRectF(20, 20, 299, 299), icon());
    p.setPen(deepBlue);
    p.setFont(font(190, QFont::Bold));
    p.drawText(QRectF(350, 0, 739, 339), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("ЗУВ-ЖЛ"));
    return image;
}

} // namespace

int main(int argc, char **argv) {
    // Created before the argument check, since fonts and text drawing need a running
    // QGuiApplication.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // && stops at the first failed save, so later pictures are neither drawn nor written; the exit
    // code is 1 then, 2 for bad usage and 0 when all three are written.
    const bool ok = save(splash(), folder, QStringLiteral("splash.png")) &&
                    save(icon(), folder, QStringLiteral("icon.png")) &&
                    save(logo(), folder, QStringLiteral("logo.png"));
    return ok ? 0 : 1;
}
