#pragma once

#include <QLabel>

// A label that reads as a link: the palette's link colour (blue), underlined, the hand-shaped
// mouse cursor, and clicked() when the left button is pressed and released over it.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
