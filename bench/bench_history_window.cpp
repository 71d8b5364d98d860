// The history window's record panels on an analyser holding 1,000,000 events (stored a ring of
// 65,535 at a time by the real store code into SQLite) and 20,000 five-channel measurements.
// Measures the opening of the events panel (every event read from the database into the record
// set, handed to the panel, and the table drawn; the read alone too) and the filters applied to
// it (alarms only, a year, both, none again), each until the table has been drawn again; then
// the same for the measurements panel with its charts (opening, and a month of them).
// Goals: the events open in <= 1 s, a filter or a range applies in <= 200 ms (best of three
// runs, wall time).
// Exits with 1 when a count comes out wrong or (but for --quick) a goal is missed.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
// Usage: bench_history_window [--quick]   (--quick: 20,000 events and 500 measurements, each
// measure once, without the verdict; for the test run)

#include "app/history/history_events_panel.h"
#include "app/history/history_measurements_panel.h"
#include "app/history/history_records.h"
#include "app/history/history_records_model.h"
#include "app/widgets/style_manager.h"
#include "history/history_store.h"
#include "history_databases.h"
#include "history_samples.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace history_samples;

constexpr quint32 kAnalyser = 0x0A141E28;
constexpr double openGoalMs = 1000;
constexpr double filterGoalMs = 200;

struct Workload {
    qint64 events;
    qint64 eventsPerDownload;
    qint64 measurements;
    int runs;
};
constexpr Workload fullWorkload{1000000, 65535, 20000, 3};
constexpr Workload quickWorkload{20000, 2000, 500, 1};

// Fills a new SQLite history as weekly downloads of the analyser would; its identifier text.
QString fill(HistoryStore &store, const Workload &work) {
    QString device;
    for (qint64 first = 1, n = 0; first <= work.events; first += work.eventsPerDownload, ++n) {
        const qint64 last = std::min(first + work.eventsPerDownload - 1, work.events);
        const Download part =
            download(kAnalyser, first, last, 1, n == 0 ? work.measurements : 0,
                     QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC).addDays(7 * n));
        QString error;
        const std::optional<HistoryStore::StoreReport> report = store.store(part, &error);
        if (!report) {
            std::fprintf(stderr, "store failed: %s\n", qPrintable(error));
            return {};
        }
        device = report->device;
    }
    return device;
}

// The best wall time of `runs` runs of the step, in milliseconds; prepare runs before each,
// untimed.
double bestMs(int runs, const std::function<void()> &prepare, const std::function<void()> &step) {
    double best = 1e12;
    for (int r = 0; r < runs; ++r) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        step();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

bool report(const char *what, double ms, std::optional<double> goalMs, bool quick) {
    const bool met = !goalMs || ms <= *goalMs;
    if (goalMs)
        std::printf("  %-44s %8.1f ms (goal %.0f ms%s)\n", what, ms, *goalMs,
                    quick ? ", not judged with --quick" : (met ? ", met" : ", MISSED"));
    else
        std::printf("  %-44s %8.1f ms\n", what, ms);
    return quick || met;
}

bool check(bool ok, const char *what) {
    if (!ok)
        std::fprintf(stderr, "WRONG: %s\n", what);
    return ok;
}

// Draws the table as the screen would show it.
void draw(QWidget &panel) {
    panel.grab();
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const Workload work = quick ? quickWorkload : fullWorkload;
    StyleManager styles;

    TestHistories histories;
    QString error;
    const std::optional<HistoryUrl> url = HistoryUrl::parse(histories.newUrl("sqlite"), &error);
    const std::unique_ptr<HistoryStore> store = url ? HistoryStore::open(*url, &error) : nullptr;
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QElapsedTimer filling;
    filling.start();
    const QString device = fill(*store, work);
    if (device.isEmpty())
        return 1;
    std::printf("history of %lld events and %lld measurements filled in %.0f s\n",
                qlonglong(work.events), qlonglong(work.measurements),
                double(filling.elapsed()) / 1000);

    bool ok = true;
    std::printf("events panel\n");
    HistoryEventsPanel events(styles);
    events.resize(1000, 700);
    events.show();
    SharedHistoryRecords eventRecords;
    double ms = bestMs(
        work.runs, [&] { events.setRecords(nullptr); },
        [&] {
            eventRecords = loadHistoryRecords(*store, ArchiveKind::Events, device, &error);
            events.setRecords(eventRecords);
            draw(events);
        });
    ok = check(eventRecords && events.model()->rowCount() == work.events,
               "every stored event is listed") &&
         report("open: read, set, draw", ms, openGoalMs, quick) && ok;
    ms = bestMs(
        work.runs, [] {},
        [&] { eventRecords = loadHistoryRecords(*store, ArchiveKind::Events, device, &error); });
    report("of which the read", ms, std::nullopt, quick);

    // Each a change of one setting, as the operator makes it, until the table is drawn again.
    struct FilterChange {
        const char *what;
        RecordFilter before;
        RecordFilter after;
    };
    const RecordFilter all;
    const RecordFilter alarms{{}, {}, true};
    const RecordFilter year{QDate(2024, 3, 1), QDate(2025, 2, 28), false};
    const RecordFilter yearAlarms{year.from, year.to, true};
    for (const FilterChange &change :
         {FilterChange{"alarms only", all, alarms}, FilterChange{"a year", all, year},
          FilterChange{"a year of alarms only", alarms, yearAlarms},
          FilterChange{"all again", year, all}}) {
        const auto apply = [&events](const RecordFilter &filter) {
            events.setAlarmsOnly(filter.alarmsOnly);
            events.setRange(filter.from, filter.to);
        };
        ms = bestMs(
            work.runs, [&] { apply(change.before); },
            [&] {
                apply(change.after);
                draw(events);
            });
        const qsizetype shown = events.model()->rowCount();
        ok = check(change.after == all ? shown == work.events : shown > 0 && shown < work.events,
                   "a filter lets some of the events through") &&
             report(change.what, ms, filterGoalMs, quick) && ok;
    }

    std::printf("measurements panel\n");
    HistoryMeasurementsPanel measurements(styles, QLocale(QLocale::Russian, QLocale::Russia));
    measurements.resize(1000, 900);
    measurements.show();
    const std::optional<QList<MainDataRecord>> mainData = store->mainDataHistory(device, &error);
    SharedHistoryRecords measurementRecords;
    ms = bestMs(
        work.runs, [&] { measurements.setRecords(nullptr, {}); },
        [&] {
            measurementRecords =
                loadHistoryRecords(*store, ArchiveKind::Measurements, device, &error);
            measurements.setRecords(measurementRecords, mainData.value_or(QList<MainDataRecord>()));
            draw(measurements);
        });
    ok = check(measurementRecords && measurements.model()->rowCount() == work.measurements &&
                   measurements.charts().size() == 5,
               "every stored measurement is listed and charted") &&
         report("open with charts: read, set, draw", ms, std::nullopt, quick) && ok;
    ms = bestMs(
        work.runs, [&] { measurements.setRange(std::nullopt, std::nullopt); },
        [&] {
            measurements.setRange(QDate(2024, 1, 2), QDate(2024, 1, 31));
            draw(measurements);
        });
    ok = check(measurements.model()->rowCount() > 0 &&
                   measurements.model()->rowCount() < work.measurements,
               "some measurements are within the dates") &&
         report("January but its first day", ms, filterGoalMs, quick) && ok;
    return ok ? 0 : 1;
}
