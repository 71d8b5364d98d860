#include "cli/cli_link.h"

#include <QEventLoop>

QStringList searchAnalysers(Link &link, LeDeviceLayer &layer) {
    QEventLoop loop;
    QObject::connect(&layer, &LeDeviceLayer::discoveryFinished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    link.Bluet1Click();
    loop.exec();
    return link.deviceNames();
}

bool connectAnalyser(Link &link, LeDeviceLayer &layer, const QString &name, QString *error) {
    searchAnalysers(link, layer);
    link.CbDevicesChange(name);
    link.GetCurrentDevice();
    if (!link.CurrentDevice) {
        *error = QStringLiteral("устройство %1 не найдено").arg(name);
        return false;
    }
    QEventLoop loop;
    QObject::connect(&link, &Link::stateChanged, &loop, [&] {
        if (!link.isConnecting())
            loop.quit();
    });
    link.Button1Click();
    // The link ends the attempt itself after Link::ConnectTimeoutMs at the latest.
    if (link.isConnecting())
        loop.exec();
    if (link.LinkReady)
        return true;
    if (link.Connected) {
        *error = QStringLiteral("у устройства %1 нет службы газоанализатора").arg(name);
        link.Button1Click();
    } else {
        error->clear();
    }
    return false;
}
