#pragma once

#include <QString>

// Opens the maker's web site in the desktop's browser. The address is the one the About window
// shows, without a scheme. The browser is not waited for, and a failure is not reported: the
// window that asked carries on as before.
void openWebSite(const QString &address);
