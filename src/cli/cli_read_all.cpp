/*
 * Runs ReadAllCommand to its end and reports the outcome. The finished signal records whether the
 * file was written and whether the read was whole. Until then, the loop either runs the event loop
 * in real time or jumps a replay's virtual clock from timer to timer. The exchange is then
 * stopped, the four tables are optionally printed, and the exit code depends on both flags.
 */
#include "cli/cli_read_all.h"

#include "cli/cli_exit.h"
#include "cli/cli_output.h"
#include "cli/cli_source.h"
#include "commands/read_all_command.h"
#include "commands/session.h"
#include "link/virtual_clock.h"

#include <QEventLoop>

int runReadAll(Session &session, CliSource &source, const CliOptions &options, bool printTables) {
    if (!session.isLinked()) {
        printError(ReadAllCommand::NotConnectedText);
        return ExitFailed;
    }
    ReadAllCommand command(session);
    QEventLoop loop;
    bool exporting = false;
    bool done = false;
    bool exported = false;
    bool complete = false;
    QObject::connect(&command, &ReadAllCommand::exportStarted, &loop, [&] { exporting = true; });
    QObject::connect(&command, &ReadAllCommand::operatorMessage, &loop, printError);
    QObject::connect(&command, &ReadAllCommand::finished, &loop, [&](bool written, bool whole) {
        exported = written;
        complete = whole;
        done = true;
        loop.quit();
    });

    ReadAllCommand::Request request;
    request.kind = options.exportKind;
    request.fileName = options.exportFile;
    request.deviceText = options.deviceText.value_or(source.deviceName);
    request.user = {options.fio, options.position, options.department};
    command.start(request);

    // Replayed time jumps from timer to timer while the analyser is read; the export's worker
    // reports through the event loop in real time.
    while (!done) {
        // Once the export has started, its worker reports in real time, so the event loop runs
        // even for a replay. When the virtual clock has no timer left, the loop ends without
        // finished, leaving exported false so the run fails.
        if (exporting || !source.virtualClock)
            loop.exec();
        else if (!source.virtualClock->advanceToNextTimer())
            break;
    }
    // The exchange is stopped before the tables are read and printed.
    session.stopExchange();

    const DataTables &t = session.tables();
    if (printTables) {
        writeTo(stdout,
                tablesText({&t.OsnPribor, &t.OsnData, &t.AlarmTable, &t.ArhivData}, options.tsv));
    }
    // ExitRead requires both flags from finished; a run that broke off without finished keeps both
    // false and returns ExitFailed.
    return exported && complete ? ExitRead : ExitFailed;
}
