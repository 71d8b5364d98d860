#pragma once

#include "fake_prompts.h"
#include "link.h"
#include "session.h"
#include "simulated_analyser.h"
#include "simulated_le_device_layer.h"
#include "style_manager.h"
#include "virtual_clock.h"

#include <QTemporaryDir>

// The desktop program's core on virtual time with the simulated analyser as the only device in
// range, and the settings in a folder of their own.
struct AppFixture {
    AppFixture() { qputenv("APPDATA", settingsDir.path().toLocal8Bit()); }

    QTemporaryDir settingsDir;
    VirtualClock clock;
    Session session{clock, QLocale(QLocale::Russian, QLocale::Russia)};
    SimulatedAnalyser analyser{clock};
    SimulatedLeDeviceLayer layer{clock, analyser};
    Link link{layer, session.engine, session.tables, session.log, session.progress, clock};
    StyleManager styles;
    FakePrompts prompts;
};
