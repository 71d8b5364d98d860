#include "cli_source.h"

#include "qt_clock.h"
#include "replay_script.h"
#include "replay_transport.h"
#include "simulated_analyser.h"
#include "virtual_clock.h"

std::optional<CliSource> openSource(const CliOptions &options, QString *error) {
    CliSource source;
    switch (options.source) {
    case CliOptions::Source::Simulate: {
        SimulatedAnalyserConfig config;
        config.events = options.simEvents.value_or(config.events);
        config.measurements = options.simMeasurements.value_or(config.measurements);
        if (options.simChannels) {
            // An analyser with n channels records n channel groups in every measurement.
            config.channels = *options.simChannels;
            config.measurementChannels = *options.simChannels;
        }
        source.clock = std::make_unique<QtClock>();
        source.transport = std::make_unique<SimulatedAnalyser>(*source.clock, config);
        return source;
    }
    case CliOptions::Source::Replay: {
        const std::optional<ReplayScript> script = ReplayScript::load(options.replayFile, error);
        if (!script)
            return std::nullopt;
        auto clock = std::make_unique<VirtualClock>(QDateTime::currentDateTime());
        source.virtualClock = clock.get();
        source.clock = std::move(clock);
        source.transport = std::make_unique<ReplayTransport>(*script, *source.clock);
        return source;
    }
    }
    return std::nullopt;
}
