#pragma once

// The time range the charts show, within the range of the archive they are drawn from. All
// times are milliseconds since the epoch. The operator zooms it about a moment, moves it, and
// goes back to the whole archive; it never leaves the archive and never gets shorter than a
// minute.
class TimeView {
public:
    // The shortest time range a zoom goes down to.
    static constexpr double MinimumSpanMs = 60 * 1000.0;
    // One zoom step (a wheel notch, a key press) shortens or lengthens the range by this factor.
    static constexpr double ZoomStep = 1.25;
    // One step of a move (an arrow key) is this share of the range.
    static constexpr double PanShare = 0.1;
    // The whole archive is shown with this share of its span as room on either side, so that
    // neither the first nor the last reading sits on the edge of the plot.
    static constexpr double RoomShare = 0.015;

    // The archive now runs from the reading at `first` to the one at `last`. A range the
    // operator chose stays where it is (within the new archive) while the archive grows;
    // otherwise the view is the whole archive.
    void setArchive(double first, double last);

    double from() const { return m_from; }
    double to() const { return m_to; }
    double span() const { return m_to - m_from; }
    // The whole archive with its room: the widest range.
    double wholeFrom() const { return m_wholeFrom; }
    double wholeTo() const { return m_wholeTo; }
    // The view is narrower than the whole archive.
    bool isZoomed() const { return m_zoomed; }

    // Zooms in by `steps` zoom steps (negative: out), keeping the moment `anchor` where it is
    // on the plot. At the shortest range a further zoom in changes nothing.
    void zoom(double steps, double anchor);
    // The same about the middle of the range.
    void zoomAboutCentre(double steps);
    // Moves the range by this many milliseconds (positive: towards later), up to the ends.
    void pan(double milliseconds);
    // Moves the range by `steps` pan steps.
    void panSteps(double steps);
    // The whole archive.
    void reset();

private:
    void show(double from, double to);

    double m_wholeFrom = 0;
    double m_wholeTo = MinimumSpanMs;
    double m_from = 0;
    double m_to = MinimumSpanMs;
    bool m_zoomed = false;
};
