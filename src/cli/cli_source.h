#pragma once

#include "cli_options.h"
#include "clock.h"
#include "transport.h"

#include <memory>
#include <optional>

class VirtualClock;

// Where the bytes of a run come from, and the clock the run keeps time by.
struct CliSource {
    std::unique_ptr<Clock> clock;
    // Set when time is virtual: the run then advances it itself instead of waiting.
    VirtualClock *virtualClock = nullptr;
    std::unique_ptr<Transport> transport;
};

// The source the options name: the simulated analyser in real time, or a replay file on a
// virtual clock that starts at the current wall time (file heads and log lines show when the
// run took place). nullopt with a message when the source cannot be opened.
std::optional<CliSource> openSource(const CliOptions &options, QString *error);
