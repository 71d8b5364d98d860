#pragma once

#include "cli/cli_options.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Where an option belongs: the command a line names (history's by its own command), or none yet.
enum class CliUse : quint32 {
    NoCommand = 1u << 0,
    Main = 1u << 1,
    Events = 1u << 2,
    Measurements = 1u << 3,
    All = 1u << 4,
    Scan = 1u << 5,
    HistoryInit = 1u << 6,
    HistoryImport = 1u << 7,
    HistoryDevices = 1u << 8,
    HistoryDownloads = 1u << 9,
    HistoryEvents = 1u << 10,
    HistoryMeasurements = 1u << 11,
    HistoryDue = 1u << 12,
    HistoryExposure = 1u << 13,
    HistoryAlarms = 1u << 14,
    HistoryExport = 1u << 15,
    HistoryOverdueUse = 1u << 16,
};
Q_DECLARE_FLAGS(CliUses, CliUse)
Q_DECLARE_OPERATORS_FOR_FLAGS(CliUses)

// A command word of the line: a reading command, or history's own command after "history".
struct CliCommand {
    QStringView word;
    CliUse use;
    CliOptions::Command command;
    CliOptions::HistoryCommand historyCommand = CliOptions::HistoryCommand::Devices;
};

// The commands in the order the help names them: the reading ones, then history's.
const QList<CliCommand> &cliCommands();
// What a command line's options are checked against: its command, or its history command.
CliUse cliUseOf(const CliOptions &options);

// The command line as read so far, which the options write to.
struct CliLine {
    CliOptions options;
    std::optional<QString> historyText; // --history as given
    bool simulate = false;
    bool replay = false;
    bool device = false;
    QStringList given; // the options that take effect, in the order given
};

// What an option's value is completed from in bash.
enum class CliCompletion {
    Nothing,        // typed by hand
    Files,          // any file
    FilesOfType,    // files named *.<completionWords>
    HistoryUrl,     // sqlite:FILE or postgresql://
    HistoryDevices, // the identifiers the history names
    Words,          // one of completionWords
};

// Where --help describes an option.
enum class CliHelpSection { Source, Parameters };

// A command where an option does not apply, and what the usage error says then.
struct CliRefusal {
    CliUses uses;
    QString message;
};

// One option of zuvgaz-cli: parsing, the commands it applies to, its help and its completion.
// An option may have several rows when it means something else for other commands (--device):
// the first one reads it, the later ones describe it again and have no setter. An option that
// shares its help lines with the row before it (--to after --from) has none of its own.
struct CliOption {
    QStringView name;
    QStringView placeholder; // what its value is (ФАЙЛ, ТЕКСТ); empty: a switch
    // The commands it is meant for, where the completion offers it. Elsewhere one of the
    // refusals names the usage error, or, where it does no harm, it is taken without effect.
    CliUses uses;
    QList<CliRefusal> refusals;
    CliHelpSection section = CliHelpSection::Parameters;
    QString help; // its lines in --help, as printed
    CliCompletion completion = CliCompletion::Nothing;
    QStringView completionWords;
    // Takes the option into the line with its value (unset for a switch, and when the line
    // ends or an option stands where the value belongs); returns the usage error, if any.
    // None for the rows that only describe: a later row of an option, -h, --help, --version.
    QString (*set)(CliLine &line, QStringView name, const std::optional<QString> &value) = nullptr;
};

// Every option in the order --help describes them.
const QList<CliOption> &cliOptionTable();
// The row that reads the option of this name, or null for an unknown option.
const CliOption *findCliOption(QStringView name);
