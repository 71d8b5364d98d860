// The history's store on both databases, fsync on: storing a full download (65,535 events,
// 20,000 five-channel measurements and every raw answer) into an empty history, storing it
// again, storing next week's download (the same records but a handful), walking the events of
// an analyser holding 1,000,000 of them, its use with a calibration overdue (history overdue-use)
// and its alarms' peaks (history alarms: a third of its events are alarms), SQLite's quick check
// of that history, and the database's size per full download.
// Goals: full store <= 1 s on SQLite and <= 2 s on PostgreSQL; again <= 0.5 s; walk <= 1 s;
// overdue use <= 3 s (every day of that analyser is one of use after the due date and a third of
// its events are alarms: the worst case); quick check <= 1 s.
// Exits with 1 when a store or a walk comes out wrong, or (but for --quick) a goal is missed.
//
// Usage: bench_history [--quick] [--fleet [ANALYSERS [WEEKS]]]
//   --quick  small downloads and a 20,000-event walk, checks only (for the test run)
//   --fleet  ANALYSERS (default 200) analysers read every week for WEEKS (default 104) weeks,
//            each download the whole ring, a handful of new records a day; gives the size and
//            the query times. Takes about a second per download and backend.
// PostgreSQL runs on the throw-away cluster whose socket folder ZUV_TEST_PG_DIR names
// (tests/history/pg_cluster.sh start DIR).

#include "commands/history_reports.h"
#include "history/calibration_due.h"
#include "history/history_store.h"
#include "history_databases.h"
#include "history_samples.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace {

using namespace history_samples;

constexpr quint32 kAnalyser = 0x0A141E28;

struct Sizes {
    qint64 events;
    qint64 measurements;
    qint64 walkEvents;
};
constexpr Sizes fullSizes{65535, 20000, 1000000};
constexpr Sizes quickSizes{2000, 500, 20000};

QDateTime week(int n) {
    return QDateTime(QDate(2025, 1, 6), QTime(8, 0), Qt::UTC).addDays(7 * qint64(n));
}

std::unique_ptr<HistoryStore> open(const QString &urlText) {
    QString error;
    const std::optional<HistoryUrl> url = HistoryUrl::parse(urlText, &error);
    std::unique_ptr<HistoryStore> store = url ? HistoryStore::open(*url, &error) : nullptr;
    if (!store)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return store;
}

// Seconds taken by one store; nullopt (and the reason on stderr) when it failed.
std::optional<double> timedStore(HistoryStore &store, const Download &download,
                                 HistoryStore::StoreReport *report = nullptr) {
    QElapsedTimer timer;
    timer.start();
    QString error;
    const std::optional<HistoryStore::StoreReport> stored = store.store(download, &error);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!stored) {
        std::fprintf(stderr, "store failed: %s\n", qPrintable(error));
        return std::nullopt;
    }
    if (report)
        *report = *stored;
    return seconds;
}

// The records walked and the seconds taken.
std::pair<qint64, double> timedWalk(HistoryStore &store, ArchiveKind kind, const QString &device,
                                    std::optional<QDate> from = {}, std::optional<QDate> to = {}) {
    QElapsedTimer timer;
    timer.start();
    qint64 count = 0;
    QString error;
    if (!store.forEachRecord(
            kind, device, from, to,
            [&count](QByteArrayView) {
                ++count;
                return true;
            },
            &error))
        std::fprintf(stderr, "walk failed: %s\n", qPrintable(error));
    return {count, double(timer.nsecsElapsed()) / 1e9};
}

// The database's size on disk in bytes.
qint64 databaseSize(const QString &url) {
    if (url.startsWith(QStringLiteral("sqlite:"))) {
        TestHistories::exec(url, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const QString path = url.mid(7);
        return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
    }
    QVariant size;
    TestHistories::exec(url, QStringLiteral("SELECT pg_database_size(current_database())"), &size);
    return size.toLongLong();
}

double megabytes(qint64 bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

bool check(bool ok, const char *what) {
    if (!ok)
        std::fprintf(stderr, "WRONG: %s\n", what);
    return ok;
}

bool withinGoal(double seconds, double goal, bool quick) {
    const bool met = seconds <= goal;
    std::printf("  %7.3f s (goal %.1f s%s)\n", seconds, goal,
                quick ? ", not judged with --quick" : (met ? ", met" : ", MISSED"));
    return quick || met;
}

bool benchBackend(TestHistories &histories, const QString &backend, const Sizes &sizes,
                  bool quick) {
    std::printf("%s\n", qPrintable(backend));
    const bool sqlite = backend == u"sqlite";
    bool ok = true;

    const QString emptyUrl = histories.newUrl(backend);
    const auto empty = open(emptyUrl);
    if (!empty || !empty->init(nullptr))
        return false;
    const qint64 emptySize = databaseSize(emptyUrl);

    const QString url = histories.newUrl(backend);
    const auto store = open(url);
    if (!store)
        return false;
    const Download full = download(kAnalyser, 1, sizes.events, 1, sizes.measurements, week(0));
    std::printf(" full download, %lld answers, into an empty history:",
                qlonglong(full.answers.size()));
    HistoryStore::StoreReport report;
    std::optional<double> seconds = timedStore(*store, full, &report);
    ok = check(seconds && report.newEvents == sizes.events &&
                   report.newMeasurements == sizes.measurements,
               "every record of the first download is new") &&
         withinGoal(seconds.value_or(99), sqlite ? 1.0 : 2.0, quick) && ok;
    std::printf(" size of one full download: %.1f MB\n", megabytes(databaseSize(url) - emptySize));

    std::printf(" the same download again:");
    seconds = timedStore(*store, full, &report);
    ok = check(seconds && report.alreadyStored, "the same download is recognised") &&
         withinGoal(seconds.value_or(99), 0.5, quick) && ok;

    std::printf(" next week's download, 40 new events and 35 new measurements:");
    const Download next =
        download(kAnalyser, 41, sizes.events + 40, 36, sizes.measurements + 35, week(1));
    seconds = timedStore(*store, next, &report);
    ok = check(seconds && report.newEvents == 40 && report.newMeasurements == 35,
               "only the new records are added") &&
         withinGoal(seconds.value_or(99), 0.5, quick) && ok;

    // An analyser holding walkEvents events, stored a ring's worth at a time.
    const QString walkUrl = histories.newUrl(backend);
    const auto walkStore = open(walkUrl);
    if (!walkStore)
        return false;
    for (qint64 first = 1, n = 0; first <= sizes.walkEvents; first += sizes.events, ++n) {
        Download part =
            download(kAnalyser, first, std::min(first + sizes.events - 1, sizes.walkEvents), 0, -1,
                     week(int(n)));
        if (!timedStore(*walkStore, part))
            return false;
    }
    const QString device = report.device;
    std::printf(" events of an analyser holding %lld, walked in order:",
                qlonglong(sizes.walkEvents));
    const auto [walked, walkSeconds] = timedWalk(*walkStore, ArchiveKind::Events, device);
    ok = check(walked == sizes.walkEvents, "every stored event is walked") &&
         withinGoal(walkSeconds, 1.0, quick) && ok;
    // Its channels were due 90 days after its first download (6 January 2025): the records
    // after that day (from 1 January 2024 every 7 minutes, past it with 1,000,000 of them, not
    // with --quick) are days of use.
    std::printf(" use with a calibration overdue of that analyser:");
    QElapsedTimer timer;
    timer.start();
    const auto overdue = overdueUseReport(*walkStore, device, std::nullopt, std::nullopt, nullptr);
    const double overdueSeconds = double(timer.nsecsElapsed()) / 1e9;
    ok = withinGoal(overdueSeconds, 3.0, quick) && ok;
    ok = check(overdue && overdue->isEmpty() == quick, "the days after the due date are found") &&
         ok;
    if (overdue) {
        qint64 days = 0;
        for (const OverdueUsePeriod &period : *overdue)
            days += period.days;
        std::printf("  %lld periods, %lld channel-days\n", qlonglong(overdue->size()),
                    qlonglong(days));
    }
    std::printf(" alarms of that analyser with their peaks (no measurements stored):");
    timer.restart();
    const auto peaks = alarmPeaksReport(*walkStore, device, std::nullopt, std::nullopt, nullptr);
    std::printf(" %lld alarms in %.3f s\n", qlonglong(peaks ? peaks->size() : 0),
                double(timer.nsecsElapsed()) / 1e9);
    ok = check(peaks && !peaks->isEmpty(), "the alarms are listed") && ok;
    if (sqlite) {
        // A store checks the file once per connection before its first store.
        std::printf(" quick check of that history (PRAGMA quick_check):");
        timer.restart();
        QVariant answer;
        ok = check(TestHistories::exec(walkUrl, QStringLiteral("PRAGMA quick_check"), &answer) &&
                       answer.toString() == u"ok",
                   "the history passes the quick check") &&
             withinGoal(double(timer.nsecsElapsed()) / 1e9, 1.0, quick) && ok;
        std::printf(" size of that history: %.1f MB\n", megabytes(databaseSize(walkUrl)));
    }
    return ok;
}

// The fleet: each analyser's rings full from the start, read whole every week.
bool benchFleet(TestHistories &histories, const QString &backend, int analysers, int weeks) {
    std::printf("%s: %d analysers x %d weekly downloads\n", qPrintable(backend), analysers, weeks);
    const QString url = histories.newUrl(backend);
    const auto store = open(url);
    if (!store || !store->init(nullptr))
        return false;
    QElapsedTimer total;
    total.start();
    double slowest = 0;
    qint64 downloads = 0;
    for (int w = 0; w < weeks; ++w) {
        for (int a = 0; a < analysers; ++a) {
            // A handful of records a day, varying by analyser and week; serials start where
            // the analyser's numbers are somewhere in their cycle.
            const qint64 eventsBefore = 65536 * 3 + a * 7919 % 65536 + qint64(w) * 35 + a % 7;
            const qint64 measurementsBefore = 65536 * 2 + a * 104729 % 65536 + qint64(w) * 42;
            const Download d = download(kAnalyser + quint32(a), eventsBefore - 65534, eventsBefore,
                                        measurementsBefore - 19999, measurementsBefore,
                                        week(w).addSecs(qint64(a) * 60));
            const std::optional<double> seconds = timedStore(*store, d);
            if (!seconds)
                return false;
            slowest = std::max(slowest, *seconds);
            ++downloads;
        }
    }
    const double storeSeconds = double(total.elapsed()) / 1000.0;
    const qint64 size = databaseSize(url);
    std::printf(" %lld downloads stored in %.0f s (%.2f s each, slowest %.2f s)\n",
                qlonglong(downloads), storeSeconds, storeSeconds / double(downloads), slowest);
    std::printf(" database size %.0f MB: %.1f MB per analyser, %.2f MB per download;"
                " for 200 analysers x 104 weeks about %.1f GB\n",
                megabytes(size), megabytes(size) / analysers, megabytes(size) / double(downloads),
                megabytes(size) / double(downloads) * 200 * 104 / 1024);
    if (backend == u"postgresql") {
        for (const char *table : {"records", "raw_answers", "downloads", "channels"}) {
            QVariant tableSize;
            TestHistories::exec(
                url,
                QStringLiteral("SELECT pg_total_relation_size('%1')").arg(QLatin1StringView(table)),
                &tableSize);
            std::printf("  %-12s %8.1f MB\n", table, megabytes(tableSize.toLongLong()));
        }
    }
    QElapsedTimer timer;
    timer.start();
    const auto devices = store->devices(nullptr);
    std::printf(" devices: %lld in %.3f s\n", qlonglong(devices ? devices->size() : 0),
                double(timer.nsecsElapsed()) / 1e9);
    timer.restart();
    const auto mainData = store->calibrationMainData(nullptr);
    const qsizetype due =
        mainData ? calibrationsDue(*mainData, QDate::currentDate(), std::nullopt).size() : 0;
    std::printf(" calibration dates of every analyser: %lld in %.3f s\n", qlonglong(due),
                double(timer.nsecsElapsed()) / 1e9);
    const QString device = devices && !devices->isEmpty() ? devices->first().identifier : QString();
    timer.restart();
    const auto list = store->downloads(device, nullptr);
    std::printf(" downloads of one analyser: %lld in %.3f s\n", qlonglong(list ? list->size() : 0),
                double(timer.nsecsElapsed()) / 1e9);
    const auto [events, eventSeconds] = timedWalk(*store, ArchiveKind::Events, device);
    std::printf(" events of one analyser: %lld in %.3f s\n", qlonglong(events), eventSeconds);
    const auto [measurements, measurementSeconds] =
        timedWalk(*store, ArchiveKind::Measurements, device);
    std::printf(" measurements of one analyser: %lld in %.3f s\n", qlonglong(measurements),
                measurementSeconds);
    const auto [month, monthSeconds] =
        timedWalk(*store, ArchiveKind::Measurements, device, QDate(2025, 8, 1), QDate(2025, 8, 31));
    std::printf(" measurements of one analyser in one month: %lld in %.3f s\n", qlonglong(month),
                monthSeconds);
    return check(events == 65535 + qint64(weeks - 1) * 35 &&
                     measurements == 20000 + qint64(weeks - 1) * 42 && month > 0,
                 "the fleet's records are each stored once");
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = args.contains(QStringLiteral("--quick"));
    const qsizetype fleetAt = args.indexOf(QStringLiteral("--fleet"));
    TestHistories histories;
    bool ok = true;
    for (const QString &backend : {QStringLiteral("sqlite"), QStringLiteral("postgresql")}) {
        if (fleetAt < 0) {
            ok = benchBackend(histories, backend, quick ? quickSizes : fullSizes, quick) && ok;
            continue;
        }
        const int analysers = args.value(fleetAt + 1, QStringLiteral("200")).toInt();
        const int weeks = args.value(fleetAt + 2, QStringLiteral("104")).toInt();
        ok = benchFleet(histories, backend, std::max(analysers, 1), std::max(weeks, 1)) && ok;
    }
    return ok ? 0 : 1;
}
