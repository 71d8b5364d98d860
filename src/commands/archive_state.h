#pragma once

#include <QString>

// Flags, counter and file names of the archive reads, shared by the archive commands, the
// session's hand-over to the decoders and the progress window's model. Plain values used on the
// user-interface thread only.
struct ArchiveState {
    bool ReadAllActive = false; // the read-all command is running: no CSV lines, no closing texts
    bool StopRequested = false; // the progress window's button was pressed
    bool WaitModal = false;     // an archive command has shown the progress window modally
    int RecordsRead = 0;        // records decoded in the current archive read
    QString AlarmFile;          // event CSV file the event read appends to
    QString ArhivFile;          // measurement CSV file the measurement read appends to

    // How the last archive read ended: normally, or stopped at a block boundary on the stop
    // button. Both false while a read runs and after one that failed or lost the link. Written
    // only by the session, from the engine's report of the end.
    bool ArchiveDone = false;
    bool ArchiveAborted = false;
};
