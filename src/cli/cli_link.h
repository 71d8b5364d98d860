#pragma once

#include "link/ble/le_device_layer.h"
#include "link/ble/link.h"

#include <QString>
#include <QStringList>

// The link's search and connect sequence run to their end from the command line, waiting in
// an event loop as the window would wait for the operator.

// Searches and returns the analysers listed, in scan order.
QStringList searchAnalysers(Link &link, LeDeviceLayer &layer);

// Searches, chooses the device by its exact name among every device found (the last one of
// that name), connects and waits until the link is ready. False with a message when the
// device is not found or has no analyser service; false with an empty message when the link
// failed and said so itself (Link::operatorMessage).
bool connectAnalyser(Link &link, LeDeviceLayer &layer, const QString &name, QString *error);
