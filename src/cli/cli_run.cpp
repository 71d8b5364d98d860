#include "cli/cli_run.h"

#include "cli/cli_exit.h"
#include "cli/cli_link.h"
#include "cli/cli_output.h"
#include "cli/cli_read_all.h"
#include "cli/cli_source.h"
#include "cli/cli_store_downloads.h"
#include "cli/table_text.h"
#include "commands/archive_read_command.h"
#include "commands/download_capture.h"
#include "commands/program_version.h"
#include "commands/read_all_command.h"
#include "commands/recorded_download.h"
#include "commands/session.h"
#include "link/exchange_recorder.h"
#include "link/virtual_clock.h"

#include <QEventLoop>
#include <QScopeGuard>

#include <cstdio>

namespace {

Download::Command downloadCommand(CliOptions::Command command) {
    switch (command) {
    case CliOptions::Command::Main:
        return Download::Command::MainData;
    case CliOptions::Command::Events:
        return Download::Command::EventArchive;
    case CliOptions::Command::Measurements:
        return Download::Command::MeasurementArchive;
    default:
        return Download::Command::ReadAll;
    }
}

// Runs the session's clock until done() holds or nothing more can happen: replayed time jumps
// from timer to timer, real time runs in the event loop until `loop` is quit.
void runUntil(CliSource &source, QEventLoop &loop, const std::function<bool()> &done) {
    if (source.virtualClock) {
        while (!done() && source.virtualClock->advanceToNextTimer()) {
        }
    } else if (!done()) {
        loop.exec();
    }
}

// The main data read ahead of a command, so that the history knows the analyser, with the
// pause the analyser needs after it: `request` asks for it. What it reads goes to the
// main-data tables only. False when the link went down meanwhile.
bool readMainDataFirst(Session &session, CliSource &source, const std::function<void()> &request) {
    bool read = false;
    bool paused = false;
    QEventLoop loop;
    QObject::connect(&session, &Session::mainDataRead, &loop, [&] {
        read = true;
        loop.quit();
    });
    QObject::connect(&session, &Session::connectionEnded, &loop, &QEventLoop::quit);
    request();
    runUntil(source, loop, [&] { return read || !session.isLinked(); });
    if (!read)
        return false;
    const std::unique_ptr<Timer> pause = session.clock().createTimer();
    pause->setSingleShot(true);
    QObject::connect(pause.get(), &Timer::timeout, &loop, [&] {
        paused = true;
        loop.quit();
    });
    pause->start(ReadAllCommand::AfterMainDataMs);
    runUntil(source, loop, [&] { return paused || !session.isLinked(); });
    return session.isLinked();
}

// One reading command (main, events, measurements) over a session whose exchange runs. An
// archive the analyser stopped answering in the middle of, or one with records lost on the way,
// is printed (and its CSV file kept) but the run is a failure: the archive holds more than was
// read. The main data read first, for the history, is the archive's download's own.
int runSingleRead(Session &session, CliSource &source, const CliOptions &options, bool printTables,
                  bool mainDataFirst) {
    const ArchiveKind archive = options.command == CliOptions::Command::Events
                                    ? ArchiveKind::Events
                                    : ArchiveKind::Measurements;
    ArchiveReadCommand archiveRead(session);
    if (mainDataFirst &&
        !readMainDataFirst(session, source, [&] { archiveRead.readMainDataFirst(archive); })) {
        printError(QStringLiteral("связь с прибором потеряна"));
        return ExitFailed;
    }
    bool finished = false;
    bool incomplete = false;
    QString failure;
    QEventLoop loop;
    const auto finish = [&] {
        finished = true;
        loop.quit();
    };
    QObject::connect(&session, &Session::mainDataRead, &loop, finish);
    QObject::connect(&session, &Session::archiveEnded, &loop, finish);
    QObject::connect(&session, &Session::analyserStoppedAnswering, &loop,
                     [&] { incomplete = true; });
    QObject::connect(&session, &Session::archiveBlockTruncated, &loop, [&] { incomplete = true; });
    QObject::connect(&archiveRead, &ArchiveReadCommand::fileError, &loop,
                     [&](const QString &message) { failure = message; });
    QObject::connect(&session, &Session::linkLost, &loop, [&] {
        failure = QStringLiteral("связь с прибором потеряна");
        finish();
    });

    QString error;
    QList<const StringGrid *> grids;
    if (options.command == CliOptions::Command::Main) {
        session.readMainData();
        grids = {&session.tables().OsnPribor, &session.tables().OsnData};
    } else {
        if (!archiveRead.readArchive(archive, options.csvFile, &error)) {
            printError(error);
            return ExitFailed;
        }
        grids = {archive == ArchiveKind::Events ? &session.tables().AlarmTable
                                                : &session.tables().ArhivData};
    }

    runUntil(source, loop, [&] { return finished; });
    session.stopExchange();

    if (failure.isEmpty() && incomplete)
        failure = QStringLiteral("архив считан не полностью");
    if (!failure.isEmpty()) {
        // The records read before the failure are printed all the same, so that nothing read is
        // lost; the exit status tells a script that the archive did not end.
        if (options.command != CliOptions::Command::Main) {
            if (printTables)
                writeTo(stdout, tablesText(grids, options.tsv));
            failure += QStringLiteral(" (считано записей: %1)").arg(session.archive().RecordsRead);
        }
        printError(failure);
        return ExitFailed;
    }
    if (options.command == CliOptions::Command::Main && session.lastAnswerSize() == 0) {
        printError(QStringLiteral("прибор не ответил на запрос основных данных"));
        return ExitFailed;
    }

    if (printTables)
        writeTo(stdout, tablesText(grids, options.tsv));
    return ExitRead;
}

} // namespace

int runReading(const CliOptions &options, bool printTables, const RecordedDownload *recorded) {
    QString error;
    std::optional<CliSource> source = openSource(options, &error);
    if (!source) {
        printError(error);
        return ExitFailed;
    }

    Session session(*source->clock);
    session.engine().setFastRead(options.fast, options.fastSettleMs);
    if (options.log) {
        QObject::connect(&session.log(), &ConsoleLog::lineAppended, &session,
                         [](const QString &line) { writeTo(stderr, line + u'\n'); });
    }

    // The recording starts before the link, so that it holds every answer of the run. Its
    // header names the command, so that "history import" reads it again by that command.
    std::unique_ptr<ExchangeRecorder> recorder;
    if (!options.recordFile.isEmpty()) {
        RecordedDownload header;
        if (options.command != CliOptions::Command::Scan) {
            header.hostTime = source->clock->now();
            header.command = downloadCommand(options.command);
            header.programVersion = programVersion();
        }
        recorder = std::make_unique<ExchangeRecorder>(
            session.engine(), options.recordFile,
            QStringList{QStringLiteral("Обмен с газоанализатором, записан zuvgaz-cli ") +
                        QDateTime::currentDateTime().toString(Qt::ISODate)},
            header.headerLines());
        if (recorder->hasFailed()) {
            printError(recorder->error());
            return ExitFailed;
        }
        QObject::connect(recorder.get(), &ExchangeRecorder::failed, &session, printError);
    }

    QEventLoop loop;
    // Bytes lost on the radio matter most: warn of them whatever the source.
    QObject::connect(&session, &Session::archiveBlockTruncated, &loop, [](int recordsRead) {
        printError(QStringLiteral("предупреждение: блок архива пришёл не полностью, его "
                                  "недостающие записи не считаны (всего считано записей: %1)")
                       .arg(recordsRead));
    });
    QObject::connect(&session, &Session::analyserStoppedAnswering, &loop, [](int recordsRead) {
        printError(QStringLiteral("предупреждение: прибор перестал отвечать после %1 записей; "
                                  "архив мог быть считан не полностью")
                       .arg(recordsRead));
    });

    // Bluetooth sources go through the link: search, connect, and the link hands the engine
    // its transport; a replay feeds the engine directly.
    Link *link = nullptr;
    if (LeDeviceLayer *layer = source->layer()) {
        link = &session.attachDevices(*layer);
        QObject::connect(link, &Link::operatorMessage, &loop, printError);
        if (options.command == CliOptions::Command::Scan) {
            bool radioFailed = false;
            QObject::connect(layer, &LeDeviceLayer::adapterProblem, &loop,
                             [&radioFailed] { radioFailed = true; });
            const QStringList names = searchAnalysers(*link, *layer);
            for (const QString &name : names)
                writeTo(stdout, name + u'\n');
            // A radio that could not search is a failure, unless something was found anyway.
            return radioFailed && names.isEmpty() ? ExitFailed : ExitRead;
        }
        if (!connectAnalyser(*link, *layer, source->deviceName, &error)) {
            if (!error.isEmpty())
                printError(error);
            return ExitFailed;
        }
        if (recorder && link->CurrentDevice) {
            RecordedDownload device;
            device.bluetoothName = link->CurrentDevice->name;
            device.bluetoothAddress = link->CurrentDevice->address;
            recorder->addHeaderLines(device.headerLines());
        }
    } else {
        session.attachTransport(*source->transport);
    }

    // Disconnected on the way out, once the tables are printed (disconnecting empties them).
    const auto disconnect = qScopeGuard([link] {
        if (link)
            link->disconnectFromDevice();
    });

    // The history listens to the whole run: the command's download (it begins and ends it),
    // stored once the tables are out.
    std::unique_ptr<DownloadCapture> capture;
    QList<Download> downloads;
    if (options.history) {
        capture = std::make_unique<DownloadCapture>(session);
        QObject::connect(capture.get(), &DownloadCapture::downloadReady, &session,
                         [&downloads](const Download &download) { downloads.append(download); });
        // Read as the desktop program read it: over the connection, before the command and none
        // of its download. A main data that does not come leaves the download to its Bluetooth
        // address.
        if (recorded && recorded->mainData == RecordedDownload::MainData::OfConnection)
            readMainDataFirst(session, *source, [&session] { session.requestMainData(); });
    }
    int exit = ExitRead;
    if (options.command == CliOptions::Command::All) {
        exit = runReadAll(session, *source, options, printTables);
    } else {
        const bool mainDataFirst =
            capture && options.command != CliOptions::Command::Main &&
            (!recorded || recorded->mainData == RecordedDownload::MainData::InDownload);
        exit = runSingleRead(session, *source, options, printTables, mainDataFirst);
    }
    if (!capture)
        return exit;
    capture->finish();
    if (recorded) {
        for (Download &download : downloads)
            recorded->restore(download);
        return storeDownloads(*options.history, downloads, true) ? ExitRead : ExitFailed;
    }
    return storeDownloads(*options.history, downloads) ? exit : ExitFailed;
}
