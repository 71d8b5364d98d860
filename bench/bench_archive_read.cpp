// Reads a full event archive (65,535 records, 3,277 blocks) and 20,000 five-channel measurement
// records (2,000 blocks) from a replay on the virtual clock, through the archive command with
// both CSV files written record by record, and reports the processor time per block, the total
// time and the peak memory with both tables full. Exits with 1 when a record is missing, a block
// takes 1 ms or more on average or the peak exceeds 150 MB.
// Usage: bench_archive_read [--quick]   (--quick: 505 events and 200 measurements, the same
// checks but for the limits, which small input cannot judge; for the test run)

#include "commands/archive_read_command.h"
#include "commands/session.h"
#include "link/replay_script.h"
#include "link/standins/replay_transport.h"
#include "link/standins/simulated_analyser.h"
#include "link/virtual_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <span>

namespace {

struct Sizes {
    int events;
    int measurements;
};
constexpr Sizes fullSizes{65535, 20000};
constexpr Sizes quickSizes{505, 200};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024; // kilobytes on Linux
}

// The answers of a whole archive read: full blocks, then the block with the rest (possibly
// none, which ends the read).
template <typename Record, typename Encode>
void appendArchive(QByteArray &script, AnalyserCommand command, const std::vector<Record> &records,
                   int blockSize, Encode encode, int *blocks) {
    const std::span<const Record> all(records);
    for (size_t first = 0;; first += size_t(blockSize)) {
        const size_t count = std::min(size_t(blockSize), all.size() - first);
        script += ReplayScript::lineFor(command, encode(all.subspan(first, count), 0)).toLatin1();
        script += '\n';
        ++*blocks;
        if (count < size_t(blockSize))
            return;
    }
}

struct Figures {
    int blocks = 0;
    double cpu = 0;
    qint64 wallMs = 0;
    int rows = 0;
    qint64 fileBytes = 0;
};

bool readArchive(Session &session, ArchiveReadCommand &command, VirtualClock &clock,
                 ArchiveKind kind, const QString &csv, Figures &figures) {
    bool ended = false;
    bool complete = false;
    const auto connection =
        QObject::connect(&session, &Session::archiveEnded, [&](ArchiveKind, ArchiveEnd how) {
            ended = true;
            complete = how == ArchiveEnd::Complete;
        });
    QElapsedTimer wall;
    wall.start();
    const double cpuStart = cpuSeconds();
    QString error;
    if (!command.readArchive(kind, csv, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    while (!ended && clock.advanceToNextTimer()) {
    }
    figures.cpu = cpuSeconds() - cpuStart;
    figures.wallMs = wall.elapsed();
    QObject::disconnect(connection);
    figures.rows =
        (kind == ArchiveKind::Events ? session.tables().AlarmTable : session.tables().ArhivData)
            .rows() -
        1;
    figures.fileBytes = QFile(csv).size();
    return complete;
}

void report(const char *what, const Figures &f) {
    std::printf("%-13s %6d records  %5d blocks  CPU %7.3f s (%.3f ms per block)  wall %6lld ms  "
                "CSV %lld bytes\n",
                what, f.rows, f.blocks, f.cpu, 1000.0 * f.cpu / f.blocks,
                static_cast<long long>(f.wallMs), static_cast<long long>(f.fileBytes));
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const Sizes sizes = quick ? quickSizes : fullSizes;
    QTemporaryDir dir;

    Figures events;
    Figures measurements;
    QByteArray text;
    appendArchive(text, AnalyserCommand::EventArchive, SimulatedAnalyser::demoEvents(sizes.events),
                  EventsPerBlock, eventBlockAnswer, &events.blocks);
    appendArchive(text, AnalyserCommand::MeasurementArchive,
                  SimulatedAnalyser::demoMeasurements(sizes.measurements, 5), MeasurementsPerBlock,
                  measurementBlockAnswer, &measurements.blocks);
    QString error;
    const std::optional<ReplayScript> script = ReplayScript::parse(text, &error);
    if (!script) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    text.clear();
    text.squeeze();

    VirtualClock clock;
    Session session(clock);
    ReplayTransport transport(*script, clock);
    session.attachTransport(transport);
    ArchiveReadCommand command(session);

    if (!readArchive(session, command, clock, ArchiveKind::Events, dir.filePath("events.csv"),
                     events) ||
        !readArchive(session, command, clock, ArchiveKind::Measurements,
                     dir.filePath("measurements.csv"), measurements)) {
        std::fprintf(stderr, "an archive read did not complete\n");
        return 1;
    }
    report("events", events);
    report("measurements", measurements);

    const int blocks = events.blocks + measurements.blocks;
    const double perBlockMs = 1000.0 * (events.cpu + measurements.cpu) / blocks;
    const long peak = peakMegabytes();
    std::printf("all           %6d records  %5d blocks  CPU %7.3f s (%.3f ms per block)  "
                "peak memory %ld MB with both tables full\n",
                events.rows + measurements.rows, blocks, events.cpu + measurements.cpu, perBlockMs,
                peak);
    const bool complete = events.rows == sizes.events && measurements.rows == sizes.measurements;
    if (!complete) {
        std::printf("RECORDS MISSING\n");
        return 1;
    }
    if (quick) {
        std::printf("every record read; the limits are judged on the full archives only\n");
        return 0;
    }
    const bool ok = perBlockMs < 1.0 && peak < 150;
    std::printf("%s\n", ok ? "within limits (< 1 ms per block, < 150 MB)" : "LIMITS EXCEEDED");
    return ok ? 0 : 1;
}
