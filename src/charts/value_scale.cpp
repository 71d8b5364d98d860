#include "charts/value_scale.h"

#include <algorithm>
#include <cmath>

namespace {

// The room below and above the readings, as a share of their range.
constexpr double RoomShare = 0.04;

// The least of 1, 2, 2.5, 5 times a power of ten that is not below `rough`.
double roundStep(double rough) {
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0})
        if (factor * power >= rough * (1 - 1e-12))
            return factor * power;
    return 10 * power;
}

} // namespace

ValueScale valueScale(double low, double high, int maxTicks) {
    if (!(low <= high) || !std::isfinite(low) || !std::isfinite(high)) {
        low = 0;
        high = 1;
    }
    if (high == low) {
        const double spread = std::max(std::abs(low) * 0.1, 1.0);
        high += spread;
        low = low >= 0 ? std::max(low - spread, 0.0) : low - spread;
    }
    const double room = (high - low) * RoomShare;
    // The marks are spaced so that maxTicks of them cover the readings with their room.
    const double step = roundStep((high - low + 2 * room) / std::max(maxTicks - 1, 1));
    const double min = low - room;
    // However many marks: none below zero when no reading is.
    return {low >= 0 ? std::max(min, -step / 2) : min, high + room, step};
}
