#pragma once

#include <QString>

// Flags, counter and file names shared by the archive commands, the exchange engine and the
// decoders. Plain values used on the user-interface thread only.
struct ArchiveState {
    bool ReadAllActive = false;  // the read-all command is running: no CSV lines, no closing texts
    bool ArchiveDone = false;    // an archive read ended normally
    bool ArchiveAborted = false; // an archive read stopped at a block boundary on the stop button
    bool StopRequested = false;  // the progress window's button was pressed
    bool WaitModal = false;      // an archive command has shown the progress window modally
    int RecordsRead = 0;         // records decoded in the current archive read
    QString AlarmFile;           // event CSV file the event decoder appends to
    QString ArhivFile;           // measurement CSV file the measurement decoder appends to
};
