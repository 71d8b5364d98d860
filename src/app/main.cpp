#include "app/exchange_recordings.h"
#include "app/qt_translations.h"
#include "app/startup.h"
#include "app/style_manager.h"
#include "app/tform1.h"
#include "app/user_prompts.h"
#include "commands/session.h"
#include "link/ble/composite_le_device_layer.h"
#include "link/ble/qt_le_device_layer.h"
#include "link/qt_clock.h"
#include "link/standins/simulated_analyser.h"
#include "link/standins/simulated_le_device_layer.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <memory>

namespace {

const char usage[] = "Использование: zuvgaz [--simulate]\n"
                     "  --simulate  поиск находит, кроме газоанализаторов в радиусе связи,\n"
                     "              встроенный имитатор газоанализатора\n"
                     "  --help      эта справка\n";

} // namespace

int main(int argc, char **argv) {
    // --help works without a display: it is answered before the application connects to one.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zuvgaz"));
    installQtTranslations();

    // What Qt's own options (-platform, -style ...) leave.
    bool simulate = false;
    const QStringList arguments = QApplication::arguments().mid(1);
    for (const QString &argument : arguments) {
        if (argument != u"--simulate") {
            std::fprintf(stderr, "Неизвестный параметр: %s\n%s", qPrintable(argument), usage);
            return 2;
        }
        simulate = true;
    }
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));
    // The program ends when the main window closes, whatever other window is still up, and not
    // when the password window closes before the main window is shown.
    QApplication::setQuitOnLastWindowClosed(false);

    QtClock clock;
    Session session(clock);
    QtLeDeviceLayer radio;
    QList<LeDeviceLayer *> layers{&radio};
    std::unique_ptr<SimulatedAnalyser> analyser;
    std::unique_ptr<SimulatedLeDeviceLayer> simulated;
    if (simulate) {
        analyser = std::make_unique<SimulatedAnalyser>(clock);
        simulated = std::make_unique<SimulatedLeDeviceLayer>(clock, *analyser);
        layers << simulated.get();
    }
    CompositeLeDeviceLayer devices(layers);
    Link &link = session.attachDevices(devices);
    ExchangeRecordings recordings(session, link);

    DialogPrompts prompts;
    StyleManager styles;
    StartUp startUp(clock, session, link, styles, prompts);
    QObject::connect(&startUp, &StartUp::refused, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    startUp.start();
    QObject::connect(&recordings, &ExchangeRecordings::noticeChanged, startUp.mainWindow(),
                     &TForm1::showNotice);
    QObject::connect(startUp.mainWindow(), &TForm1::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return QApplication::exec();
}
