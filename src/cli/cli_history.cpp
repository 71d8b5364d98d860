#include "cli/cli_history.h"

#include "cli/cli_exit.h"
#include "cli/cli_output.h"
#include "cli/cli_run.h"
#include "cli/table_text.h"
#include "commands/history_export.h"
#include "commands/history_report_tables.h"
#include "commands/history_reports.h"
#include "commands/history_texts.h"
#include "commands/recorded_download.h"
#include "decode/alarm_decoder.h"
#include "decode/arhiv_decoder.h"
#include "decode/data_tables.h"
#include "history/history_dates.h"
#include "history/history_store.h"
#include "link/replay_script.h"

#include <QDate>
#include <QEventLoop>
#include <QLocale>

#include <vector>

namespace {

// The history's reports give dates and times to people in one form, to programs in ISO 8601.
DateForm dateFormOf(bool tsv) {
    return tsv ? DateForm::Iso : DateForm::People;
}

// A table of the history's own, header row first.
void printTable(const QString &name, const QStringList &header,
                const std::vector<QStringList> &rows, bool tsv) {
    StringGrid grid(name, int(header.size()), 1);
    for (int c = 0; c < header.size(); ++c)
        grid.setCell(c, StringGrid::HeaderRow, header[c]);
    grid.appendRows(rows);
    writeTo(stdout, tablesText({&grid}, tsv));
}

int printDevices(HistoryStore &store, bool tsv) {
    QString error;
    const auto devices = store.devices(&error);
    if (!devices) {
        printError(error);
        return ExitFailed;
    }
    std::vector<QStringList> rows;
    for (const HistoryStore::DeviceSummary &device : *devices) {
        rows.push_back(
            {device.label,
             device.identified ? device.type : QStringLiteral("не опознан (адрес Bluetooth)"),
             device.bluetoothName, momentText(device.lastDownloadUtc, dateFormOf(tsv)),
             QString::number(device.downloads), QString::number(device.events),
             QString::number(device.measurements)});
    }
    printTable(QStringLiteral("HistoryDevices"),
               {QStringLiteral("Идентификатор"), QStringLiteral("Тип"),
                QStringLiteral("Имя Bluetooth"), QStringLiteral("Последняя загрузка"),
                QStringLiteral("Загрузок"), QStringLiteral("Событий"), QStringLiteral("Измерений")},
               rows, tsv);
    return ExitRead;
}

int printDownloads(HistoryStore &store, const QString &device, bool tsv) {
    QString error;
    const auto downloads = store.downloads(device, &error);
    if (!downloads) {
        printError(error);
        return ExitFailed;
    }
    std::vector<QStringList> rows;
    for (const HistoryStore::DownloadSummary &download : *downloads) {
        rows.push_back(
            {QString::number(download.id),
             momentText(download.hostTimeUtc.toOffsetFromUtc(download.utcOffsetSeconds),
                        dateFormOf(tsv)),
             commandText(download.command), outcomeText(download.outcome), download.bluetoothName,
             download.bluetoothAddress, QString::number(download.events),
             QString::number(download.newEvents), QString::number(download.measurements),
             QString::number(download.newMeasurements), download.programVersion, download.gapText});
    }
    printTable(QStringLiteral("HistoryDownloads"),
               {QStringLiteral("№"), QStringLiteral("Время"), QStringLiteral("Команда"),
                QStringLiteral("Итог"), QStringLiteral("Имя Bluetooth"),
                QStringLiteral("Адрес Bluetooth"), QStringLiteral("Событий"),
                QStringLiteral("Новых событий"), QStringLiteral("Измерений"),
                QStringLiteral("Новых измерений"), QStringLiteral("Версия программы"),
                QStringLiteral("Пропуск")},
               rows, tsv);
    return ExitRead;
}

// The stored records in the table the events or measurements command prints, each row from
// the decoder's own cells of the record. A history may hold a million records of one analyser,
// so no grid is built: rows for programs are printed as they come; for people the widths are
// taken first and the records kept as bytes meanwhile.
int printRecords(HistoryStore &store, ArchiveKind kind, const CliOptions &options) {
    QString error;
    // A device the history does not know (or several it may mean) prints no table.
    const std::optional<HistoryStore::DeviceSummary> device =
        store.findDevice(options.historyDevice, &error);
    if (!device) {
        printError(error);
        return ExitFailed;
    }
    constexpr qsizetype outputChunk = 1 << 16;
    const QLocale locale = QLocale::system();
    const auto cellsOf = [&](QByteArrayView record) {
        return kind == ArchiveKind::Events ? eventRecordCells(record)
                                           : measurementRecordCells(record, locale);
    };
    QString output;
    const auto print = [&output](const QString &text) {
        output += text;
        if (output.size() >= outputChunk)
            writeTo(stdout, std::exchange(output, {}));
    };

    const DataTables tables;
    const StringGrid &grid = kind == ArchiveKind::Events ? tables.AlarmTable : tables.ArhivData;
    const QStringList header = grid.row(StringGrid::HeaderRow);
    std::vector<qsizetype> widths;
    widenColumns(widths, header);
    QByteArray kept; // the records for people, back to back, ending at recordEnds
    std::vector<qsizetype> recordEnds;
    if (options.tsv)
        print(tableAsTsv(grid));

    qint64 unreadable = 0;
    const bool walked = store.forEachRecord(
        kind, device->reference(), options.from, options.to,
        [&](QByteArrayView record) {
            const std::optional<QStringList> cells = cellsOf(record);
            if (!cells) {
                ++unreadable;
            } else if (options.tsv) {
                print(tsvRow(*cells));
            } else {
                widenColumns(widths, *cells);
                kept.append(record);
                recordEnds.push_back(kept.size());
            }
            return true;
        },
        &error);
    if (!options.tsv) {
        print(titleLine(grid) + alignedRow(header, widths));
        qsizetype begin = 0;
        for (const qsizetype end : recordEnds) {
            print(alignedRow(*cellsOf(QByteArrayView(kept).sliced(begin, end - begin)), widths));
            begin = end;
        }
    }
    writeTo(stdout, output);

    if (!walked) {
        printError(error);
        return ExitFailed;
    }
    if (unreadable > 0) {
        printError(QStringLiteral("в истории записей неверной длины: %1; они не показаны")
                       .arg(unreadable));
        return ExitFailed;
    }
    return ExitRead;
}

int printDue(HistoryStore &store, const CliOptions &options) {
    const QDate today = QDate::currentDate();
    QString error;
    const auto dates = calibrationsDueReport(store, today, options.withinDays, &error);
    if (!dates) {
        printError(error);
        return ExitFailed;
    }
    const std::unique_ptr<StringGrid> grid =
        calibrationDueGrid(*dates, today, dateFormOf(options.tsv));
    writeTo(stdout, tablesText({grid.get()}, options.tsv));
    return ExitRead;
}

// The tables, then the notes: after the tables for people, wrapped at 100 columns (a paragraph
// of a few hundred characters reads better on a terminal wrapped), on standard error for
// programs, whose output holds tables only.
void printWithNotes(const QList<const StringGrid *> &grids, const QStringList &notes, bool tsv) {
    if (tsv) {
        writeTo(stdout, tablesText(grids, true));
        printError(notes.join(u'\n'));
    } else {
        constexpr qsizetype noteColumns = 100;
        writeTo(stdout, tablesText(grids, false) + u'\n' +
                            wrappedText(notes.join(u'\n'), noteColumns) + u'\n');
    }
}

// The table, then how it was worked out and what it left out (printWithNotes).
int printExposure(HistoryStore &store, const CliOptions &options) {
    QString error;
    const auto report =
        exposureReport(store, options.historyDevice, options.from, options.to, &error);
    if (!report) {
        printError(error);
        return ExitFailed;
    }
    const std::unique_ptr<StringGrid> grid =
        exposureGrid(report->shifts, QLocale::system(), dateFormOf(options.tsv));
    QStringList notes{ExposureMethodText};
    const QString leftOut = exposureLeftOutText(report->shifts, report->undatedRecords);
    if (!leftOut.isEmpty())
        notes.append(leftOut);
    printWithNotes({grid.get()}, notes, options.tsv);
    return ExitRead;
}

// The alarms by gas, then each alarm with its peak and how it was worked out.
int printAlarms(HistoryStore &store, const CliOptions &options) {
    QString error;
    const auto rows = alarmReport(store, options.historyDevice, options.from, options.to, &error);
    const auto peaks =
        rows ? alarmPeaksReport(store, options.historyDevice, options.from, options.to, &error)
             : std::nullopt;
    if (!peaks) {
        printError(error);
        return ExitFailed;
    }
    const DateForm form = dateFormOf(options.tsv);
    const std::unique_ptr<StringGrid> grid = alarmGrid(*rows, form);
    const std::unique_ptr<StringGrid> peakGrid = alarmPeakGrid(*peaks, QLocale::system(), form);
    printWithNotes({grid.get(), peakGrid.get()}, {AlarmPeakMethodText}, options.tsv);
    return ExitRead;
}

// The periods, or a line saying there are none, then how they were found.
int printOverdueUse(HistoryStore &store, const CliOptions &options) {
    QString error;
    const auto periods =
        overdueUseReport(store, options.historyDevice, options.from, options.to, &error);
    if (!periods) {
        printError(error);
        return ExitFailed;
    }
    const std::unique_ptr<StringGrid> grid = overdueUseGrid(*periods, dateFormOf(options.tsv));
    QStringList notes;
    if (periods->isEmpty())
        notes.append(OverdueUseNoneText);
    notes.append(OverdueUseMethodText);
    printWithNotes({grid.get()}, notes, options.tsv);
    return ExitRead;
}

// The tables are read here, where the store lives; the file is written on the export's worker
// thread meanwhile this one waits in its event loop.
int exportHistory(HistoryStore &store, const CliOptions &options) {
    const HistoryExportRequest request{options.historyDevice,
                                       options.from,
                                       options.to,
                                       {options.fio, options.position, options.department},
                                       QDateTime::currentDateTime(),
                                       QLocale::system()};
    QString error;
    std::optional<HistoryExport> history = takeHistorySnapshot(store, request, &error);
    if (!history) {
        printError(error);
        return ExitFailed;
    }
    ExportJob job;
    QEventLoop loop;
    QStringList consoleLines;
    bool written = false;
    QObject::connect(&job, &ExportJob::consoleLine, &loop,
                     [&consoleLines](const QString &line) { consoleLines << line; });
    QObject::connect(&job, &ExportJob::finished, &loop,
                     [&](bool succeeded, const QString &message) {
                         written = succeeded;
                         // The success line names the file; a failure's reason is in the message.
                         printError(succeeded ? consoleLines.join(u'\n') : message);
                         loop.quit();
                     });
    if (options.exportKind == ReadAllCommand::Export::Workbook)
        job.ExportToXLSX(std::move(history->snapshot),
                         ReadAllCommand::targetName(options.exportKind, options.exportFile));
    else
        job.ExportToPDF(std::move(history->snapshot), options.exportFile);
    loop.exec();
    if (history->unreadableRecords > 0) {
        printError(unreadableRecordsLeftOutText(history->unreadableRecords));
        return ExitFailed;
    }
    return written ? ExitRead : ExitFailed;
}

CliOptions::Command readingCommand(Download::Command command) {
    switch (command) {
    case Download::Command::MainData:
        return CliOptions::Command::Main;
    case Download::Command::EventArchive:
        return CliOptions::Command::Events;
    case Download::Command::MeasurementArchive:
        return CliOptions::Command::Measurements;
    case Download::Command::ReadAll:
        break;
    }
    return CliOptions::Command::All;
}

// A recording whose header tells its download (an unsaved download, a recording of zuvgaz-cli)
// is read again by its command and stored as the header tells it; one without a header is read
// by the read-all command, as a replay. A header that cannot be read stores nothing.
bool importRecording(const QString &file, const CliOptions &options) {
    QString error;
    const std::optional<ReplayScript> script = ReplayScript::load(file, &error);
    if (!script) {
        printError(error);
        return false;
    }
    const std::optional<RecordedDownload> header = RecordedDownload::read(*script, &error);
    if (!error.isEmpty()) {
        printError(QStringLiteral("%1: %2; загрузка не сохранена").arg(file, error));
        return false;
    }
    CliOptions replay;
    replay.source = CliOptions::Source::Replay;
    replay.replayFile = file;
    replay.command =
        header && header->command ? readingCommand(*header->command) : CliOptions::Command::All;
    replay.history = options.history;
    replay.log = options.log;
    return runReading(replay, false, header ? &*header : nullptr) == ExitRead;
}

int importRecordings(const CliOptions &options) {
    int exit = ExitRead;
    for (const QString &file : options.importFiles) {
        printError(QStringLiteral("импорт %1").arg(file));
        if (!importRecording(file, options))
            exit = ExitFailed;
    }
    return exit;
}

} // namespace

int runHistoryCommand(const CliOptions &options) {
    using H = CliOptions::HistoryCommand;
    if (options.historyCommand == H::Import)
        return importRecordings(options);
    QString error;
    // Only init writes: the listings and reports read a history that exists as it stands.
    const std::unique_ptr<HistoryStore> store =
        HistoryStore::open(*options.history, &error,
                           options.historyCommand == H::Init ? HistoryStore::Access::Write
                                                             : HistoryStore::Access::Read);
    if (!store) {
        printError(error);
        return ExitFailed;
    }
    switch (options.historyCommand) {
    case H::Init:
        if (!store->init(&error)) {
            printError(error);
            return ExitFailed;
        }
        printError(QStringLiteral("История готова: %1").arg(options.history->displayText));
        return ExitRead;
    case H::Devices:
        return printDevices(*store, options.tsv);
    case H::Downloads:
        return printDownloads(*store, options.historyDevice, options.tsv);
    case H::Events:
        return printRecords(*store, ArchiveKind::Events, options);
    case H::Measurements:
        return printRecords(*store, ArchiveKind::Measurements, options);
    case H::Due:
        return printDue(*store, options);
    case H::Exposure:
        return printExposure(*store, options);
    case H::Alarms:
        return printAlarms(*store, options);
    case H::OverdueUse:
        return printOverdueUse(*store, options);
    case H::Export:
        return exportHistory(*store, options);
    case H::Import:
        break;
    }
    return ExitFailed;
}
