#pragma once

#include "charts/measurement_series.h"

#include <optional>

// The record nearest in time to `at` (milliseconds since the epoch) that holds a reading of the
// channel or its sensor's failure, if one lies within maxDistance of it.
std::optional<size_t> nearestReading(const MeasurementSeries &series, const ChannelSeries &channel,
                                     double at, double maxDistance);
