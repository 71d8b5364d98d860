#pragma once

#include "app/widgets/style_manager.h"
#include "commands/session.h"
#include "fake_prompts.h"
#include "link/ble/link.h"
#include "link/standins/simulated_analyser.h"
#include "link/standins/simulated_le_device_layer.h"
#include "link/virtual_clock.h"

#include <QTemporaryDir>

// The desktop program's core on virtual time with the simulated analyser as the only device in
// range, and the settings in a folder of their own.
struct AppFixture {
    explicit AppFixture(const SimulatedAnalyserConfig &config = {})
        : analyser(clock, config) {
        qputenv("APPDATA", settingsDir.path().toLocal8Bit());
    }

    QTemporaryDir settingsDir;
    VirtualClock clock;
    Session session{clock, QLocale(QLocale::Russian, QLocale::Russia)};
    SimulatedAnalyser analyser;
    SimulatedLeDeviceLayer layer{clock, analyser};
    Link &link = session.attachDevices(layer);
    StyleManager styles;
    FakePrompts prompts;
};
