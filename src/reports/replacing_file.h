#pragma once

#include <QString>

class QIODevice;

// Puts a finished export under its target name so that the target is never half-written and an
// existing file survives any failure. The content goes to a temporary file in the target's
// folder, which is renamed over the target in one step once all of it is on disk; on failure the
// temporary file is removed and the old file stays as it was. A target that exists but is not a
// regular file (a device such as /dev/full, a pipe) holds no document and cannot be replaced by
// renaming: the content is written straight to it.
//
// content is read from its current position to its end. On failure returns false and puts the
// file name and the system's reason into *error.
bool replaceFileWith(const QString &target, QIODevice &content, QString *error);
