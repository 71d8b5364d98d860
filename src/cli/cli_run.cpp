#include "cli/cli_run.h"

#include "cli/cli_link.h"
#include "cli/cli_source.h"
#include "cli/table_text.h"
#include "commands/session.h"
#include "link/virtual_clock.h"

#include <QEventLoop>
#include <QScopeGuard>

#include <cstdio>

namespace {

void writeTo(std::FILE *stream, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void printError(const QString &message) {
    writeTo(stderr, QStringLiteral("zuvgaz-cli: ") + message + u'\n');
}

QString tablesText(const QList<const StringGrid *> &grids, bool tsv) {
    QStringList parts;
    for (const StringGrid *grid : grids)
        parts.append(tsv ? tableAsTsv(*grid) : tableAligned(*grid));
    // Programs find each table by its "[Name]" line; people read better with a gap between.
    return parts.join(tsv ? QString() : QStringLiteral("\n"));
}

} // namespace

int runCli(const CliOptions &options) {
    QString error;
    std::optional<CliSource> source = openSource(options, &error);
    if (!source) {
        printError(error);
        return ExitFailed;
    }

    Session session(*source->clock);
    if (options.log) {
        QObject::connect(&session.log, &ConsoleLog::lineAppended, &session,
                         [](const QString &line) { writeTo(stderr, line + u'\n'); });
    }

    bool finished = false;
    QString failure;
    QEventLoop loop;
    const auto finish = [&] {
        finished = true;
        loop.quit();
    };
    QObject::connect(&session, &Session::mainDataRead, &loop, finish);
    QObject::connect(&session, &Session::archiveEnded, &loop, finish);
    QObject::connect(&session, &Session::fileError, &loop,
                     [&](const QString &message) { failure = message; });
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
    QObject::connect(&session, &Session::linkLost, &loop, [&] {
        failure = QStringLiteral("связь с прибором потеряна");
        finish();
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
    } else {
        session.attachTransport(*source->transport);
    }

    // Disconnected on the way out, once the tables are printed (disconnecting empties them).
    const auto disconnect = qScopeGuard([link] {
        if (link && link->Connected)
            link->Button1Click();
    });

    QList<const StringGrid *> grids;
    if (options.command == CliOptions::Command::Main) {
        session.Button3Click();
        grids = {&session.tables.OsnPribor, &session.tables.OsnData};
    } else {
        const bool events = options.command == CliOptions::Command::Events;
        if (!session.startArchiveRead(events ? ArchiveKind::Events : ArchiveKind::Measurements,
                                      options.csvFile, &error)) {
            printError(error);
            return ExitFailed;
        }
        grids = {events ? &session.tables.AlarmTable : &session.tables.ArhivData};
    }

    if (source->virtualClock) {
        // Replayed time: jump from timer to timer, as fast as the machine allows.
        while (!finished && source->virtualClock->advanceToNextTimer()) {
        }
    } else if (!finished) {
        loop.exec();
    }
    session.stopExchange();

    if (!failure.isEmpty()) {
        // The records read before the failure are printed all the same, so that nothing read is
        // lost; the exit status tells a script that the archive did not end.
        if (options.command != CliOptions::Command::Main) {
            writeTo(stdout, tablesText(grids, options.tsv));
            failure += QStringLiteral(" (считано записей: %1)").arg(session.archive.RecordsRead);
        }
        printError(failure);
        return ExitFailed;
    }
    if (options.command == CliOptions::Command::Main && session.lastAnswerSize() == 0) {
        printError(QStringLiteral("прибор не ответил на запрос основных данных"));
        return ExitFailed;
    }

    writeTo(stdout, tablesText(grids, options.tsv));
    return ExitRead;
}
