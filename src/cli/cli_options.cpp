/*
 * Parses zuvgaz-cli's arguments into CliOptions in one pass over the line. Arguments the option
 * table knows write into a CliLine through their setters, and every other non-option argument
 * becomes a word, the first of which picks the command. Once the loop ends, the history address is
 * resolved. A `history` line then goes to finishHistoryOptions for its own checks, while a reading
 * command has its refusals, surplus words, source and simulation options checked here. Each
 * failure returns the result with only its error set; help and version end the parse as soon as
 * they are met.
 */
#include "cli/cli_options.h"

#include "cli/cli_option_table.h"

#include <algorithm>

namespace {

// What the parser takes for an option rather than a value: a lone "-" is a value.
bool isOption(const QString &argument) {
    // Needs more than one character: "-x" counts as an option, while "-" alone is taken as a word
    // or a value.
    return argument.startsWith(u'-') && argument.size() > 1;
}

// The usage error of the first option on the line that does not apply to its command.
QString refusedOption(const CliLine &line) {
    // Checked against the line's final command, so the order of options and command does not
    // matter; the first option in given order with a refusal covering that command decides the
    // message.
    const CliUse use = cliUseOf(line.options);
    for (const QString &name : line.given) {
        // The lookup cannot miss, since given only holds names that findCliOption already found
        // during the parse.
        for (const CliRefusal &refusal : findCliOption(name)->refusals) {
            if (refusal.uses.testFlag(use))
                return refusal.message;
        }
    }
    return {};
}

// The command of the line's first word, and history's own command after "history".
const CliCommand *commandOf(const QString &word, bool history) {
    const auto &commands = cliCommands();
    const auto it = std::ranges::find_if(commands, [&](const CliCommand &command) {
        // The history test keeps a reading command and a history command of the same word apart:
        // "events" right after "history" finds history's row, while on its own it finds the
        // reading one.
        return command.word == word && (command.command == CliOptions::Command::History) == history;
    });
    return it == commands.end() ? nullptr : &*it;
}

// The rest of a `history` command line: its own options, and none of the reading commands'.
CliParseResult finishHistoryOptions(CliLine line, const QStringList &words, CliParseResult result) {
    using H = CliOptions::HistoryCommand;
    const auto fail = [&result](const QString &message) {
        result.error = message;
        return result;
    };
    CliOptions &options = line.options;
    // Set only by a history text that parsed, whether from --history or the environment.
    if (!options.history)
        return fail(QStringLiteral("команде history нужна история: --history АДРЕС или "
                                   "переменная окружения ZUV_HISTORY"));
    // Run once historyCommand is set, so cliUseOf checks the options against the history command
    // rather than against `history` as a whole.
    if (const QString refused = refusedOption(line); !refused.isEmpty())
        return fail(refused);
    const H command = options.historyCommand;
    const bool exporting = command == H::Export;
    if (exporting && options.exportFile.isEmpty())
        return fail(QStringLiteral("history export: нужен файл --xlsx ФАЙЛ или --pdf ФАЙЛ"));

    // Import takes every remaining word as a file to import, in the order given; any other history
    // command refuses a leftover word.
    if (command == H::Import) {
        if (words.isEmpty())
            return fail(QStringLiteral("history import: нужен хотя бы один файл записи"));
        options.importFiles = words;
    } else if (!words.isEmpty()) {
        return fail(QStringLiteral("лишний аргумент %1").arg(words.first()));
    }
    const bool oneDevice = command == H::Events || command == H::Measurements ||
                           command == H::Downloads || command == H::Exposure || exporting;
    if (oneDevice && !line.device)
        return fail(QStringLiteral("history events, measurements, downloads, exposure и "
                                   "export: нужен --device ИДЕНТИФИКАТОР"));
    // --device names an analyser of the history here, not one to connect to.
    options.historyDevice = std::exchange(options.deviceName, {});
    // Compared only when both dates are given; equal dates pass and make a one-day range.
    if (options.from && options.to && *options.from > *options.to)
        return fail(QStringLiteral("дата --from позже даты --to"));
    result.options = options;
    return result;
}

} // namespace

CliParseResult parseCliArguments(const QStringList &arguments, const QString &historyVariable) {
    CliParseResult result;
    CliLine line;
    CliOptions &options = line.options;
    QStringList words; // the command and what follows it

    const auto fail = [&result](const QString &message) {
        result.error = message;
        return result;
    };

    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (arg == u"-h" || arg == u"--help") {
            result.helpRequested = true;
            return result;
        } else if (arg == u"--version") {
            result.versionRequested = true;
            return result;
        } else if (const CliOption *option = findCliOption(arg)) {
            // An option in the place of the value leaves the value out: "--fio --pdf r.pdf" is
            // missing a name, not naming someone "--pdf".
            std::optional<QString> value;
            // A value is consumed only by a row with a placeholder whose next argument is not an
            // option; otherwise the setter gets no value, for example "--fio" at the end of the
            // line.
            if (!option->placeholder.isEmpty() && i + 1 < arguments.size() &&
                !isOption(arguments[i + 1]))
                value = arguments[++i];
            line.given.append(arg);
            if (const QString error = option->set(line, arg, value); !error.isEmpty())
                return fail(error);
        } else if (isOption(arg)) {
            return fail(QStringLiteral("неизвестный параметр %1").arg(arg));
        } else {
            // Words are collected across the whole line, which is why options may stand before or
            // after the command.
            words.append(arg);
        }
    }

    if (words.isEmpty())
        return fail(QStringLiteral("не указана команда: main, events, measurements, all или scan"));
    // The first word is the command, and the words after it are its arguments.
    const QString word = words.takeFirst();
    const bool history = word == u"history";
    if (history) {
        options.command = CliOptions::Command::History;
    } else if (const auto command = commandOf(word, false)) {
        options.command = command->command;
    } else {
        return fail(QStringLiteral("неизвестная команда %1").arg(word));
    }

    // The history: --history, else the environment's for the commands that store or query.
    const bool scan = options.command == CliOptions::Command::Scan;
    // A scan neither reads the environment's history nor parses --history, so a malformed address
    // cannot fail a search.
    if (!line.historyText && !historyVariable.isEmpty() && !scan)
        line.historyText = historyVariable;
    if (line.historyText && !scan) {
        QString error;
        options.history = HistoryUrl::parse(*line.historyText, &error);
        if (!options.history)
            return fail(error);
    }

    // A history line ends in finishHistoryOptions, so none of the source checks below apply to it.
    if (history) {
        if (words.isEmpty())
            return fail(QStringLiteral("после history нужна команда: init, import, devices, "
                                       "downloads, events, measurements, due, exposure, "
                                       "alarms или export"));
        const QString historyWord = words.takeFirst();
        const auto historyCommand = commandOf(historyWord, true);
        if (!historyCommand)
            return fail(QStringLiteral("неизвестная команда history %1").arg(historyWord));
        options.historyCommand = historyCommand->historyCommand;
        return finishHistoryOptions(std::move(line), words, std::move(result));
    }
    if (const QString refused = refusedOption(line); !refused.isEmpty())
        return fail(refused);
    if (!words.isEmpty())
        return fail(QStringLiteral("лишний аргумент %1").arg(words.first()));

    if (scan) {
        // A search always uses the radio; --simulate adds the simulated analyser to it.
        options.source = line.simulate ? CliOptions::Source::Simulate : CliOptions::Source::Device;
    } else if (int(line.simulate) + int(line.replay) + int(line.device) != 1) {
        return fail(QStringLiteral(
            "нужен ровно один источник: --simulate, --replay ФАЙЛ или --device ИМЯ"));
    } else {
        options.source = line.simulate ? CliOptions::Source::Simulate
                         : line.replay ? CliOptions::Source::Replay
                                       : CliOptions::Source::Device;
    }
    // This holds for scan too: a --sim-… option without --simulate fails there as well.
    if (!line.simulate &&
        (options.simEvents || options.simMeasurements || options.simChannels || options.simLink))
        return fail(QStringLiteral("параметры --sim-… действуют только вместе с --simulate"));
    // Without a file, all only makes sense when there is a history to store the read into.
    if (options.command == CliOptions::Command::All && options.exportFile.isEmpty() &&
        !options.history)
        return fail(QStringLiteral("команде all нужен файл: --xlsx ФАЙЛ или --pdf ФАЙЛ "
                                   "(или --history АДРЕС: считать и сохранить в историю)"));

    result.options = options;
    return result;
}
