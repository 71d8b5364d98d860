// Writes the bash completion of zuvgaz-cli from its option table: the options each command
// offers, which of them take a value and what that value is completed from. Run by the build;
// the package installs what it writes. Usage: zuv_make_completion FILE
#include "cli/cli_option_table.h"

#include <QMap>
#include <QSaveFile>

#include <cstdio>

namespace {

// Words joined by separator in lines of a script's width: the first line starts at column and
// has follow characters after it, the later ones start at indent. A line broken between case
// patterns ends in "| \\".
QString wrapped(const QStringList &words, const QString &separator, int column, int follow,
                int indent) {
    constexpr int width = 100;
    const QString lineEnd = separator == u" " ? QString() : separator + u'\\';
    QStringList lines{QString()};
    int start = column + follow;
    for (const QString &word : words) {
        QString &line = lines.last();
        if (line.isEmpty()) {
            line = word;
        } else if (start + line.size() + separator.size() + word.size() + lineEnd.size() > width) {
            line += lineEnd;
            lines << word;
            start = indent + follow;
        } else {
            line += separator + word;
        }
    }
    return lines.join(u'\n' + QString(indent, u' '));
}

// The names of the options matching predicate, each once, in the table's order.
template <typename Predicate> QStringList names(Predicate predicate) {
    QStringList result;
    for (const CliOption &option : cliOptionTable()) {
        const QString name = option.name.toString();
        if (predicate(option) && !result.contains(name))
            result << name;
    }
    return result;
}

// The row that says what an option's value is completed from (--device's is its second), or null
// for a value typed by hand.
const CliOption *completingRow(const QString &name) {
    for (const CliOption &option : cliOptionTable()) {
        if (option.name == name && option.completion != CliCompletion::Nothing)
            return &option;
    }
    return nullptr;
}

QStringList optionsFor(CliUse use) {
    return names([use](const CliOption &option) { return option.uses.testFlag(use); });
}

// The `case $prev` arm of an option whose value is completed from something.
QString valueArm(const CliOption &option) {
    const QString name = option.name.toString();
    const QString words = option.completionWords.toString();
    switch (option.completion) {
    case CliCompletion::Files:
        return QStringLiteral(
                   "        %1)\n            _filedir\n            return\n            ;;\n")
            .arg(name);
    case CliCompletion::FilesOfType:
        return QStringLiteral(
                   "        %1)\n            _filedir %2\n            return\n            ;;\n")
            .arg(name, words);
    case CliCompletion::Words:
        return QStringLiteral(
                   "        %1)\n            COMPREPLY=($(compgen -W '%2' -- \"$cur\"))\n"
                   "            return\n            ;;\n")
            .arg(name, words);
    case CliCompletion::HistoryUrl:
        return QStringLiteral(R"sh(        %1)
            if [[ $cur == sqlite:* ]]; then
                local path=${cur#sqlite:} file
                local IFS=$'\n'
                COMPREPLY=()
                for file in $(compgen -f -- "$path"); do
                    [[ -d $file ]] && file+=/
                    COMPREPLY+=("sqlite:$file")
                done
            else
                COMPREPLY=($(compgen -W 'sqlite: postgresql://' -- "$cur"))
            fi
            compopt -o nospace
            __ltrim_colon_completions "$cur"
            return
            ;;
)sh")
            .arg(name);
    case CliCompletion::HistoryDevices:
        return QStringLiteral(R"sh(        %1)
            if [[ $command == history ]]; then
                local IFS=$'\n'
                COMPREPLY=($(compgen -W "$(_zuvgaz_cli_history_devices "$url")" -- "$cur"))
            fi
            return
            ;;
)sh")
            .arg(name);
    case CliCompletion::Nothing:
        break;
    }
    return {};
}

// The `case` arms that set the options of each command, commands offering the same sharing one.
QString optionArms(const QList<CliCommand> &commands, int indent) {
    QMap<QString, QStringList> commandsOf; // option list -> the commands offering it
    QStringList order;
    for (const CliCommand &command : commands) {
        const QString options = optionsFor(command.use).join(u' ');
        if (options.isEmpty())
            continue;
        if (!commandsOf.contains(options))
            order << options;
        commandsOf[options] << command.word.toString();
    }
    const QString pad(indent, u' ');
    QString arms;
    for (const QString &options : order) {
        const QString label = commandsOf[options].join(QStringLiteral(" | "));
        arms += pad + label + QStringLiteral(")\n") + pad + QStringLiteral("    options='") +
                wrapped(options.split(u' '), QStringLiteral(" "), indent + 13, 2, indent + 8) +
                QStringLiteral("'\n") + pad + QStringLiteral("    ;;\n");
    }
    return arms;
}

QString bashCompletion() {
    QList<CliCommand> reading;
    QList<CliCommand> history;
    for (const CliCommand &command : cliCommands()) {
        if (command.command != CliOptions::Command::History)
            reading << command;
        else if (command.use != CliUse::HistoryImport) // its words are recordings
            history << command;
    }
    QStringList commandWords;
    for (const CliCommand &command : reading)
        commandWords << command.word.toString();
    commandWords << QStringLiteral("history");
    QStringList historyWords;
    for (const CliCommand &command : cliCommands()) {
        if (command.command == CliOptions::Command::History)
            historyWords << command.word.toString();
    }

    // The options after which the next word is a value: --history's is the history's URL.
    const QStringList valued =
        names([](const CliOption &option) { return !option.placeholder.isEmpty(); });
    QStringList skipped = valued;
    skipped.removeAll(QStringLiteral("--history"));
    QString valueArms;
    QStringList typedByHand;
    for (const QString &name : valued) {
        if (const CliOption *row = completingRow(name))
            valueArms += valueArm(*row);
        else
            typedByHand << name;
    }

    return QStringLiteral(
               R"sh(# bash completion for zuvgaz-cli                               -*- shell-script -*-
# Written by zuv_make_completion from the option table of zuvgaz-cli.

# The identifiers of the analysers a history holds: the first column of "history devices --tsv"
# after its table line and header row.
_zuvgaz_cli_history_devices() {
    local url=$1
    [[ -n $url ]] || return
    timeout 3 zuvgaz-cli --history "$url" history devices --tsv 2>/dev/null |
        tail -n +3 | cut -f 1
}

_zuvgaz_cli() {
    local cur prev words cword
    _init_completion -n : || return

    # What the line already holds: the command, history's subcommand, the history URL.
    local command="" subcommand="" url=${ZUV_HISTORY-} i word
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        case $word in
            --history)
                url=${words[i + 1]-}
                ((i++))
                ;;
            %1)
                ((i++))
                ;;
            -*) ;;
            *)
                if [[ -z $command ]]; then
                    command=$word
                elif [[ $command == history && -z $subcommand ]]; then
                    subcommand=$word
                fi
                ;;
        esac
    done

    case $prev in
%2        %3)
            return
            ;;
    esac

    local options
    case $command in
        "")
            if [[ $cur != -* ]]; then
                COMPREPLY=($(compgen -W '%4' -- "$cur"))
                return
            fi
            options='%5'
            ;;
%6        history)
            case $subcommand in
                "")
                    COMPREPLY=($(compgen -W '%7' -- "$cur"))
                    return
                    ;;
                import)
                    _filedir
                    return
                    ;;
%8                *) return ;;
            esac
            ;;
        *) return ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
} &&
    complete -F _zuvgaz_cli zuvgaz-cli

# ex: filetype=sh
)sh")
        .arg(wrapped(skipped, QStringLiteral(" | "), 12, 1, 16), valueArms,
             wrapped(typedByHand, QStringLiteral(" | "), 8, 1, 12), commandWords.join(u' '),
             wrapped(optionsFor(CliUse::NoCommand), QStringLiteral(" "), 21, 2, 16),
             optionArms(reading, 8), wrapped(historyWords, QStringLiteral(" "), 45, 13, 24),
             optionArms(history, 16));
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 2) {
        std::fputs("usage: zuv_make_completion FILE\n", stderr);
        return 2;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bashCompletion().toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "zuv_make_completion: %s: %s\n", argv[1],
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
