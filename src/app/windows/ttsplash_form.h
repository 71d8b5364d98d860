#pragma once

#include <QPixmap>
#include <QWidget>

#include <memory>

class Clock;
class Timer;

// The start-up picture: a borderless window on top of the others, centred on the screen. It
// hides itself 3000 ms after it was created and is never shown again.
class TTSplashForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int ShowMs = 3000;

    explicit TTSplashForm(Clock &clock, QWidget *parent = nullptr);
    ~TTSplashForm() override;

    // Stops the timer and hides the window.
    void Timer1Timer();

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<Timer> m_timer1;
    QPixmap m_picture; // already scaled to fit the window
};
