#pragma once

#include "charts/time_ticks.h"
#include "history/history_store.h"

#include <QList>
#include <QWidget>

class StyleManager;

// The downloads of one analyser on a line of time (the computer's clock): each download a mark,
// the chosen one ringed, and where the analyser overwrote records between two downloads a band
// in the warning colour between their marks, its text in the tooltip. A click chooses the
// nearest mark.
class DownloadTimeline : public QWidget {
    Q_OBJECT
public:
    explicit DownloadTimeline(const StyleManager &styles, QWidget *parent = nullptr);

    void setDownloads(const QList<HistoryStore::DownloadSummary> &downloads);
    void setCurrent(int download);
    int current() const { return m_current; }

    // Where download i's mark is drawn, in the widget's coordinates.
    QPoint markAt(int download) const;
    // The download whose gap band covers x, -1 when none.
    int gapAt(int x) const;
    // The time labels of the axis at the present width: round times between the first and the
    // last download chosen as the charts choose them, never two alike; the first names its day
    // when the others give only the time of day. A single moment is labelled with its date and
    // time.
    std::vector<TimeTick> axisLabels() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void downloadClicked(int download);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    int xOf(const QDateTime &clock) const;
    int axisY() const;
    // The download before download i whose records the gap follows.
    int gapStart(int download) const;
    int nearestMark(const QPoint &at) const;

    const StyleManager &m_styles;
    QList<HistoryStore::DownloadSummary> m_downloads;
    QDateTime m_first;
    QDateTime m_last;
    int m_current = -1;
};
