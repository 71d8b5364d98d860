#pragma once

#include <QLayout>
#include <QRect>

#include <vector>

// Places child widgets the way the windows were designed: each at a fixed rectangle of a
// container of a given design size, following the sides of the container it is anchored to.
// A widget anchored left and right stretches with the container; anchored right only, it moves
// with the right side; the same holds for top and bottom.
class AnchorLayout : public QLayout {
public:
    enum Anchor { Left = 1, Top = 2, Right = 4, Bottom = 8 };
    Q_DECLARE_FLAGS(Anchors, Anchor)

    AnchorLayout(QWidget *container, QSize designSize);
    ~AnchorLayout() override;

    // Puts a widget of the container at designRect (in the container at its design size).
    void place(QWidget *widget, QRect designRect, Anchors anchors = {Left | Top});

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(m_entries.size()); }
    QSize sizeHint() const override { return m_designSize; }
    QSize minimumSize() const override { return {1, 1}; }
    void setGeometry(const QRect &rect) override;

private:
    struct Entry {
        QLayoutItem *item;
        QRect designRect;
        Anchors anchors;
    };
    QSize m_designSize;
    std::vector<Entry> m_entries;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AnchorLayout::Anchors)
