#include "app/widgets/anchor_layout.h"

#include <QWidget>

#include <algorithm>

namespace {

// One axis: where a child starts and how long it is once the container grew by delta.
std::pair<int, int> follow(int start, int length, int delta, bool nearSide, bool farSide) {
    if (nearSide && farSide)
        return {start, std::max(0, length + delta)};
    if (farSide)
        return {start + delta, length};
    return {start, length};
}

} // namespace

AnchorLayout::AnchorLayout(QWidget *container, QSize designSize)
    : QLayout(container)
    , m_designSize(designSize) {
    setContentsMargins(0, 0, 0, 0);
}

AnchorLayout::~AnchorLayout() {
    for (const Entry &entry : m_entries)
        delete entry.item;
}

void AnchorLayout::place(QWidget *widget, QRect designRect, Anchors anchors) {
    addChildWidget(widget);
    // At its design place until the container is laid out, so that it has its box from the start.
    widget->setGeometry(designRect);
    m_entries.push_back({new QWidgetItem(widget), designRect, anchors});
    invalidate();
}

void AnchorLayout::addItem(QLayoutItem *item) {
    const QRect at = item->widget() ? item->widget()->geometry() : item->geometry();
    m_entries.push_back({item, at, {Left | Top}});
}

QLayoutItem *AnchorLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? m_entries[size_t(index)].item : nullptr;
}

QLayoutItem *AnchorLayout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = m_entries[size_t(index)].item;
    m_entries.erase(m_entries.begin() + index);
    return item;
}

void AnchorLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    const int dx = rect.width() - m_designSize.width();
    const int dy = rect.height() - m_designSize.height();
    for (const Entry &entry : m_entries) {
        const QRect &d = entry.designRect;
        const auto [x, width] =
            follow(d.x(), d.width(), dx, entry.anchors & Left, entry.anchors & Right);
        const auto [y, height] =
            follow(d.y(), d.height(), dy, entry.anchors & Top, entry.anchors & Bottom);
        const QRect placed(rect.x() + x, rect.y() + y, width, height);
        // Straight to the widget: the designed size wins over the widget's own size hints.
        if (QWidget *widget = entry.item->widget())
            widget->setGeometry(placed);
        else
            entry.item->setGeometry(placed);
    }
}
