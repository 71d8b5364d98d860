/*
 * Runs the link's asynchronous search and connection to their end from the command line. Each
 * function spins a local QEventLoop until the layer reports that discovery has finished, or until
 * the link leaves its connecting state, and then reads its result from the link.
 */
#include "cli/cli_link.h"

#include <QEventLoop>

QStringList searchAnalysers(Link &link, LeDeviceLayer &layer) {
    QEventLoop loop;
    // The connection is queued, so a finish signalled from inside search() is still delivered
    // after exec() has started rather than being lost before the loop runs.
    QObject::connect(&layer, &LeDeviceLayer::discoveryFinished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    link.search();
    loop.exec();
    return link.deviceNames();
}

bool connectAnalyser(Link &link, LeDeviceLayer &layer, const QString &name, QString *error) {
    searchAnalysers(link, layer);
    QEventLoop loop;
    QObject::connect(&link, &Link::stateChanged, &loop, [&] {
        if (!link.isConnecting())
            loop.quit();
    });
    if (!link.connectTo(name)) {
        *error = QStringLiteral("устройство %1 не найдено").arg(name);
        return false;
    }
    // The link ends the attempt itself after Link::ConnectTimeoutMs at the latest.
    if (link.isConnecting())
        loop.exec();
    if (link.LinkReady)
        return true;
    if (link.Connected) {
        *error = QStringLiteral("у устройства %1 нет службы газоанализатора").arg(name);
        link.disconnectFromDevice();
    } else {
        error->clear();
    }
    return false;
}
