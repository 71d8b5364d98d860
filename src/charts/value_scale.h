#pragma once

// The value axis of a chart: the range it shows and the spacing of its marks, which fall on the
// whole multiples of `step` within [min, max].
struct ValueScale {
    double min = 0;
    double max = 1;
    double step = 0.2;
};

// The axis for readings from `low` to `high` (low > high: none) with no more than maxTicks
// marks, spaced 1, 2, 2.5 or 5 times a power of ten. The readings keep a little room below and
// above them, so that a reading on the lowest or the highest value is not drawn on the frame of
// the plot. Concentrations are not negative: unless a reading is, the room below zero is this
// little room only, and no mark falls below zero. A single value gets a range around it.
ValueScale valueScale(double low, double high, int maxTicks);
