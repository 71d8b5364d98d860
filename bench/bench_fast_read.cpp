// Normal and fast archive reads from the simulated analyser on several models of the Bluetooth
// LE link, on the virtual clock: the time each read takes on the modelled link (not on this
// machine), for 2,000 / 20,000 / 65,535 events and 20,000 five-channel measurements. Exits with
// 1 when a fast read decodes anything differently from the normal read of the same archive,
// falls back, or takes longer than it, or when the full event archive takes more than five
// minutes in fast mode on the model of a 15 ms interval, 20-byte notifications and 5 ms
// answer time.
// Usage: bench_fast_read [--quick]   (--quick: 200 events and 100 measurements, the same checks
// but for the five minutes, which small input cannot judge; for the test run)

#include "commands/session.h"
#include "link/standins/simulated_analyser.h"
#include "link/virtual_clock.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Model {
    const char *name;
    std::optional<LinkTiming> link; // unset: the simulated analyser's demonstration pacing
};

const std::vector<Model> &models() {
    static const std::vector<Model> all{
        {"15 ms, 20 B, 4 per interval, answer 5 ms", LinkTiming{15000, 4, 20, 5}},
        {"15 ms, 20 B, 1 per interval, answer 5 ms", LinkTiming{15000, 1, 20, 5}},
        {"7.5 ms, 244 B, 6 per interval, answer 5 ms", LinkTiming{7500, 6, 244, 5}},
        {"30 ms, 182 B, 2 per interval, answer 10 ms", LinkTiming{30000, 2, 182, 10}},
        {"50 ms, 20 B, 1 per interval, answer 20 ms", LinkTiming{50000, 1, 20, 20}},
        {"demonstration pacing (20 B every 5 ms)", std::nullopt},
    };
    return all;
}
// The model the five-minute goal is set on: the first.
constexpr std::size_t goalModel = 0;
constexpr qint64 goalMs = 5 * 60 * 1000;

struct Archive {
    const char *name;
    ArchiveKind kind;
    int records;
};

struct Read {
    qint64 modelledMs = 0;
    QList<QStringList> rows;
    int fallbacks = 0;
    bool complete = false;
};

Read readArchive(const Model &model, const Archive &archive, bool fast) {
    SimulatedAnalyserConfig config;
    config.channels = 5;
    config.events = archive.kind == ArchiveKind::Events ? archive.records : 0;
    config.measurements = archive.kind == ArchiveKind::Measurements ? archive.records : 0;
    config.link = model.link;
    VirtualClock clock;
    Session session(clock);
    SimulatedAnalyser analyser(clock, config);
    session.attachTransport(analyser);
    session.engine().setFastRead(fast);

    Read read;
    bool ended = false;
    QObject::connect(&session, &Session::archiveEnded, [&](ArchiveKind, ArchiveEnd how) {
        ended = true;
        read.complete = how == ArchiveEnd::Complete;
    });
    const qint64 start = clock.elapsedMs();
    session.emptyArchive(archive.kind);
    session.requestArchive(archive.kind);
    while (!ended && clock.advanceToNextTimer()) {
    }
    read.modelledMs = clock.elapsedMs() - start;
    const StringGrid &grid = archive.kind == ArchiveKind::Events ? session.tables().AlarmTable
                                                                 : session.tables().ArhivData;
    for (int r = 0; r < grid.rows(); ++r)
        read.rows.append(grid.row(r));
    read.complete = read.complete && grid.rows() == archive.records + 1;
    read.fallbacks = int(session.log()
                             .lines()
                             .filter(ExchangeEngine::FastReadFallbackText.section(u':', 0, 0))
                             .size());
    return read;
}

// Minutes with a decimal, or seconds below two minutes.
QString duration(qint64 ms) {
    return ms < 120000 ? QStringLiteral("%1 s").arg(double(ms) / 1000.0, 0, 'f', 1)
                       : QStringLiteral("%1 min").arg(double(ms) / 60000.0, 0, 'f', 1);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const std::vector<Archive> archives =
        quick ? std::vector<Archive>{{"200 events", ArchiveKind::Events, 200},
                                     {"100 measurements", ArchiveKind::Measurements, 100}}
              : std::vector<Archive>{{"2,000 events", ArchiveKind::Events, 2000},
                                     {"20,000 events", ArchiveKind::Events, 20000},
                                     {"65,535 events", ArchiveKind::Events, 65535},
                                     {"20,000 measurements", ArchiveKind::Measurements, 20000}};

    bool ok = true;
    std::printf("Modelled link time of one archive read (virtual clock)\n");
    std::printf(
        "| Link model | Archive | Normal | Fast | Fast / normal |\n|---|---|---|---|---|\n");
    for (std::size_t m = 0; m < models().size(); ++m) {
        const Model &model = models()[m];
        for (const Archive &archive : archives) {
            const Read normal = readArchive(model, archive, false);
            const Read fast = readArchive(model, archive, true);
            std::printf("| %s | %s | %s | %s | %.2f |\n", model.name, archive.name,
                        qPrintable(duration(normal.modelledMs)),
                        qPrintable(duration(fast.modelledMs)),
                        double(fast.modelledMs) / double(normal.modelledMs));
            std::fflush(stdout);
            if (!normal.complete || !fast.complete || fast.rows != normal.rows) {
                std::printf("  TABLES DIFFER OR RECORDS MISSING\n");
                ok = false;
            }
            if (fast.fallbacks != 0) {
                std::printf("  THE FAST READ FELL BACK\n");
                ok = false;
            }
            if (fast.modelledMs > normal.modelledMs) {
                std::printf("  FAST SLOWER THAN NORMAL\n");
                ok = false;
            }
            if (!quick && m == goalModel && archive.records == 65535 && fast.modelledMs > goalMs) {
                std::printf("  FULL EVENT ARCHIVE OVER FIVE MINUTES\n");
                ok = false;
            }
        }
    }
    std::printf("%s\n", ok ? (quick ? "identical tables, fast never slower; the five-minute goal "
                                      "is judged on the full archives only"
                                    : "identical tables, fast never slower, full event archive "
                                      "within five minutes")
                           : "CHECKS FAILED");
    return ok ? 0 : 1;
}
