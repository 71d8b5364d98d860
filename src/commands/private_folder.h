#pragma once

#include <QString>

// Makes a folder for records of a workplace that only the user may read: made here, it is open
// to its owner alone (0700); its missing parents are made as usual. A folder that is there
// already keeps its mode: the user's own choice is never undone. False when it cannot be made.
bool makePrivateFolder(const QString &path);
