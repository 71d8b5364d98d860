#pragma once

#include "cli/cli_options.h"
#include "link/ble/le_device_layer.h"
#include "link/clock.h"
#include "link/transport.h"

#include <memory>
#include <optional>
#include <vector>

class VirtualClock;

// Where the bytes of a run come from, and the clock the run keeps time by.
struct CliSource {
    std::unique_ptr<Clock> clock;
    // Set when time is virtual: the run then advances it itself instead of waiting.
    VirtualClock *virtualClock = nullptr;
    std::unique_ptr<Transport> transport;
    // Bluetooth LE sources: the device layers behind the link, the one the link uses last, and
    // the name of the analyser to connect to (empty for a search).
    std::vector<std::unique_ptr<LeDeviceLayer>> layers;
    QString deviceName;

    LeDeviceLayer *layer() const { return layers.empty() ? nullptr : layers.back().get(); }
};

// The source the options name: an analyser over Bluetooth LE, the simulated analyser as a
// Bluetooth device (both in real time, reached through the link), or a replay file on a
// virtual clock that starts at the current wall time (file heads and log lines show when the
// run took place). A search uses the radio, with the simulated analyser beside it for
// --simulate. nullopt with a message when the source cannot be opened.
std::optional<CliSource> openSource(const CliOptions &options, QString *error);
