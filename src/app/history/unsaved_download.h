#pragma once

#include "history/download.h"

#include <QString>

// A download the history could not store, kept as a recording in the replay format in a folder
// of its own, so that nothing read is lost: "zuvgaz-cli --history URL history import FILE"
// stores it later. The file holds the connection's main-data answer first (when it was read
// before this command), then every answer of the download as it arrived; its comment lines say
// which analyser and command it was and when, its header (RecordedDownload) the same for the
// import, which stores the download as it was read.
namespace UnsavedDownload {

// "unsaved" under the user's data folder: $XDG_DATA_HOME/zuvgaz/unsaved.
QString defaultFolder();

// Writes the download into a new file in folder (made when missing, open to its owner alone),
// named by the analyser's Bluetooth name and the download's time, readable by its owner alone;
// an existing file is never replaced. Returns the file's path, or an empty text with the reason
// in *error.
QString write(const Download &download, const QString &folder, QString *error);

} // namespace UnsavedDownload
