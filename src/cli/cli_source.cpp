/*
 * Builds the clock, transport and Bluetooth LE device layers that a run reads through, chosen by
 * the options' source. A simulated analyser runs on a real-time Qt clock and is exposed through a
 * simulated device layer. A device gets only the Qt radio layer and the name to connect to. A
 * replay file is loaded into a transport driven by a virtual clock, which the run advances itself.
 * Callers reach the link through layer(), the layer pushed last.
 */
#include "cli/cli_source.h"

#include "link/ble/composite_le_device_layer.h"
#include "link/ble/qt_le_device_layer.h"
#include "link/qt_clock.h"
#include "link/replay_script.h"
#include "link/standins/replay_transport.h"
#include "link/standins/simulated_analyser.h"
#include "link/standins/simulated_le_device_layer.h"
#include "link/virtual_clock.h"

std::optional<CliSource> openSource(const CliOptions &options, QString *error) {
    CliSource source;
    switch (options.source) {
    case CliOptions::Source::Simulate: {
        SimulatedAnalyserConfig config;
        // value_or keeps the config's own defaults for counts the options leave unset.
        config.events = options.simEvents.value_or(config.events);
        config.measurements = options.simMeasurements.value_or(config.measurements);
        config.link = options.simLink;
        if (options.simChannels) {
            // An analyser with n channels records n channel groups in every measurement.
            config.channels = *options.simChannels;
            config.measurementChannels = *options.simChannels;
        }
        // The clock is made first because the transport and the simulated layer hold references to
        // it; CliSource declares clock before transport and layers, so it is destroyed after them.
        source.clock = std::make_unique<QtClock>();
        source.transport = std::make_unique<SimulatedAnalyser>(*source.clock, config);
        // The simulated layer presents the simulated transport as a Bluetooth device, and its
        // device name becomes the name to connect to, so a later connect finds it.
        auto simulated = std::make_unique<SimulatedLeDeviceLayer>(*source.clock, *source.transport);
        source.deviceName = simulated->device().name;
        // For a scan the composite layer is pushed last, so layer() returns it and a search covers
        // both the radio and the simulated analyser; the raw pointers it holds stay valid because
        // the vector owns the layers through unique_ptr.
        if (options.command == CliOptions::Command::Scan) {
            source.layers.push_back(std::make_unique<QtLeDeviceLayer>());
            source.layers.push_back(std::move(simulated));
            source.layers.push_back(std::make_unique<CompositeLeDeviceLayer>(
                QList<LeDeviceLayer *>{source.layers[0].get(), source.layers[1].get()}));
        } else {
            // Every other command sees only the simulated device.
            source.layers.push_back(std::move(simulated));
        }
        return source;
    }
    case CliOptions::Source::Device:
        // No transport is set here; only a Qt device layer and the name from the options.
        source.clock = std::make_unique<QtClock>();
        source.layers.push_back(std::make_unique<QtLeDeviceLayer>());
        source.deviceName = options.deviceName;
        return source;
    case CliOptions::Source::Replay: {
        const std::optional<ReplayScript> script = ReplayScript::load(options.replayFile, error);
        // ReplayScript::load has already written the reason into error.
        if (!script)
            return std::nullopt;
        auto clock = std::make_unique<VirtualClock>(QDateTime::currentDateTime());
        // The raw pointer is taken before ownership moves into source.clock; the object itself
        // does not move, so the pointer stays valid.
        source.virtualClock = clock.get();
        source.clock = std::move(clock);
        source.transport = std::make_unique<ReplayTransport>(*script, *source.clock);
        return source;
    }
    }
    return std::nullopt;
}
