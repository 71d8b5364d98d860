/*
 * Shows the start-up picture in a borderless, always-on-top window centred on the primary screen.
 * A single-shot timer from the given Clock fires after ShowMs, hides the window and emits
 * finished. The picture is decoded once at its scaled size, and paintEvent centres it on white.
 */
#include "app/windows/ttsplash_form.h"

#include "link/clock.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

namespace {

constexpr QSize clientSize(947, 526);

// The picture scaled proportionally to fit the window, once, when the window is made.
QPixmap loadPicture() {
    QImageReader reader(QStringLiteral(":/art/splash.png"));
    const QSize full = reader.size();
    // An invalid size, as for an unreadable file, leaves the reader unscaled rather than scaling
    // to nothing.
    if (full.isValid())
        reader.setScaledSize(full.scaled(clientSize, Qt::KeepAspectRatio));
    return QPixmap::fromImage(reader.read());
}

} // namespace

TTSplashForm::TTSplashForm(Clock &clock, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_timer1(clock.createTimer())
    , m_picture(loadPicture()) {
    setObjectName(QStringLiteral("TSplashForm"));
    setWindowTitle(QStringLiteral("StartImage"));
    setFixedSize(clientSize);
    // Without a primary screen the window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_timer1->setSingleShot(true);
    connect(m_timer1.get(), &Timer::timeout, this, &TTSplashForm::Timer1Timer);
    m_timer1->start(ShowMs);
}

TTSplashForm::~TTSplashForm() = default;

void TTSplashForm::Timer1Timer() {
    m_timer1->stop();
    hide();
    emit finished();
}

void TTSplashForm::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Example: a 947×473 picture in the 947×526 window is drawn centred, with white bands of about
    // 26 px above and below.
    const QRect target(QPoint(), m_picture.size().scaled(size(), Qt::KeepAspectRatio));
    painter.drawPixmap(target.translated(rect().center() - target.center()), m_picture);
}
