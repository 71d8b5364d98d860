/*
 * Starts the desktop program. It parses the arguments and answers help, the version or a usage
 * error without a display. It then builds the session on the radio layer, with a simulated
 * analyser added when asked, runs the start-up and gives the main window the history. The program
 * quits when that window closes or the start-up is refused.
 */
#include "app/dialog_prompts.h"
#include "app/exchange_recordings.h"
#include "app/history/desktop_history.h"
#include "app/program_arguments.h"
#include "app/qt_translations.h"
#include "app/startup.h"
#include "app/widgets/style_manager.h"
#include "app/windows/tform1.h"
#include "commands/session.h"
#include "link/ble/composite_le_device_layer.h"
#include "link/ble/qt_le_device_layer.h"
#include "link/qt_clock.h"
#include "link/standins/simulated_analyser.h"
#include "link/standins/simulated_le_device_layer.h"

#include <QApplication>
#include <QIcon>
#include <QStringList>

#include <cstdio>
#include <memory>

int main(int argc, char **argv) {
    // Read before the application connects to a display: help, the version and a usage error
    // need none.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ProgramArguments parsed = parseProgramArguments(arguments);
    if (parsed.helpRequested || parsed.versionRequested) {
        const QString text = parsed.helpRequested ? programUsage() : programVersionText();
        std::fputs(text.toUtf8().constData(), stdout);
        return 0;
    }
    if (!parsed.error.isEmpty()) {
        const QString text =
            QStringLiteral("zuvgaz: ") + parsed.error + u'\n' + u'\n' + programUsage();
        std::fputs(text.toUtf8().constData(), stderr);
        // Status 2 sets a usage error apart from the normal end with 0.
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zuvgaz"));
    installQtTranslations();

    QApplication::setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));
    // The program ends when the main window closes, whatever other window is still up, and not
    // when the password window closes before the main window is shown.
    QApplication::setQuitOnLastWindowClosed(false);

    QtClock clock;
    Session session(clock);
    QtLeDeviceLayer radio;
    QList<LeDeviceLayer *> layers{&radio};
    // Declared before the composite layer, so they outlive it; both stay empty unless simulation
    // is asked for.
    std::unique_ptr<SimulatedAnalyser> analyser;
    std::unique_ptr<SimulatedLeDeviceLayer> simulated;
    if (parsed.simulate) {
        analyser = std::make_unique<SimulatedAnalyser>(clock);
        simulated = std::make_unique<SimulatedLeDeviceLayer>(clock, *analyser);
        layers << simulated.get();
    }
    // All layers are served as one device layer, the simulated one after the radio.
    CompositeLeDeviceLayer devices(layers);
    Link &link = session.attachDevices(devices);
    ExchangeRecordings recordings(session.engine(), session.log(), clock, link);

    DialogPrompts prompts;
    StyleManager styles;
    StartUp startUp(clock, session, link, styles, prompts);
    // Queued, so quit takes effect in the event loop that exec runs, even when refused is emitted
    // during start().
    QObject::connect(&startUp, &StartUp::refused, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    startUp.start();
    QObject::connect(&recordings, &ExchangeRecordings::noticeChanged, startUp.mainWindow(),
                     &TForm1::showNotice);
    DesktopHistory history(session);
    startUp.mainWindow()->setHistory(&history);
    // Queued for the same reason as refused above.
    QObject::connect(startUp.mainWindow(), &TForm1::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return QApplication::exec();
}
