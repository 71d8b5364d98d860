#pragma once

#include "commands/read_all_command.h"
#include "history/history_url.h"
#include "link/exchange_engine.h"
#include "link/standins/link_timing.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// What one run of zuvgaz-cli is asked to do, as given on its command line.
struct CliOptions {
    enum class Source { Simulate, Replay, Device };
    enum class Command { Main, Events, Measurements, Scan, All, History };
    // What `history` does with the history itself.
    enum class HistoryCommand {
        Init,
        Import,
        Devices,
        Downloads,
        Events,
        Measurements,
        Due,
        Exposure,
        Alarms,
        OverdueUse,
        Export
    };

    Source source = Source::Simulate;
    QString replayFile;
    QString deviceName; // --device: the analyser to connect to, by its name in a search
    Command command = Command::Main;
    QString csvFile; // empty: the archive goes to its table only
    // all and history export: the workbook (--xlsx) or the report (--pdf), FILE as a save dialog
    // would return it.
    ReadAllCommand::Export exportKind = ReadAllCommand::Export::Workbook;
    QString exportFile;
    QString fio;        // --fio
    QString position;   // --position
    QString department; // --department
    // --name: the device text of the report and the console lines; otherwise the --device
    // name, the simulated analyser's, or empty for a replay.
    std::optional<QString> deviceText;
    QString recordFile; // --record: every answer written in the replay format
    bool tsv = false;
    bool log = false;
    // --history URL, or the environment's ZUV_HISTORY for a reading command or `history`: every
    // download is stored there.
    std::optional<HistoryUrl> history;
    HistoryCommand historyCommand = HistoryCommand::Devices;
    QStringList importFiles; // history import
    // history downloads/events/measurements/exposure/alarms/export --device: the identifier;
    // empty for every analyser (alarms).
    QString historyDevice;
    // history events/measurements/exposure/alarms/export: the records' own dates, inclusive.
    std::optional<QDate> from;
    std::optional<QDate> to;
    std::optional<int> withinDays; // history due --within: only what is due within so many days
    // Sizes of the simulated analyser; unset keeps its demonstration defaults.
    std::optional<int> simEvents;
    std::optional<int> simMeasurements;
    std::optional<int> simChannels;
    // The simulated analyser's link (--sim-interval, --sim-per-interval, --sim-payload,
    // --sim-answer-ms): set when any of them is given, the others then at their defaults.
    std::optional<LinkTiming> simLink;
    // --fast: answers end as soon as their announced bytes are in; --fast-settle MS.
    bool fast = false;
    int fastSettleMs = ExchangeEngine::DefaultSettleMs;
};

struct CliParseResult {
    std::optional<CliOptions> options; // set when the run can go ahead
    bool helpRequested = false;
    bool versionRequested = false;
    QString error; // a usage error, when neither of the above
};

// Parses the arguments after the program name. Options may stand before or after the command.
// historyVariable is the environment's ZUV_HISTORY: the history when --history is not given.
CliParseResult parseCliArguments(const QStringList &arguments, const QString &historyVariable = {});
