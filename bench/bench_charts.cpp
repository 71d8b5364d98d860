// Opens the measurement charts over 20,000 five-channel records (69 days, five minutes apart,
// across a new year, with missing values and sensor failures, thresholds from the main data) and
// moves and zooms them, each step drawn at once. Prints the wall and processor times of building
// the series, of opening the window until it has been drawn (best of three), and per drawn step
// of panning and zooming (mean and worst); then the same for an archive in which every second
// reading failed, the worst case for gaps. Exits with 1 when opening costs a second of processor
// time or more, a pan or zoom step 16 ms or more on average (60 steps a second), or, in the
// first archive, 40 ms or more at worst. The verdict goes by processor time, so that other jobs
// on the machine do not decide it; the worst case's single slow steps are where its gaps first
// split the line into hundreds of stretches and the chart makes a series for each.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
// Usage: bench_charts [--quick]   (--quick: 2,000 records, each measure once and a few steps,
// without the verdict, which small input cannot give; for the test run)

#include "app/charts/measurement_charts_window.h"
#include "app/dialog_prompts.h"
#include "app/widgets/style_manager.h"
#include "charts/measurement_series.h"
#include "commands/session.h"
#include "decode/field_codecs.h"
#include "decode/table_layouts.h"
#include "link/virtual_clock.h"
#include "table_rows.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// How much a run does: the archive's size, how often building and opening are measured (the
// best counts), and the steps of panning and of zooming.
struct Workload {
    int records;
    int runs;
    int panSteps;
    int zoomSteps;
};
constexpr Workload fullWorkload{20000, 3, 100, 30};
constexpr Workload quickWorkload{2000, 1, 10, 5};
constexpr int channelCount = 5;
constexpr double openLimitMs = 1000;
constexpr double meanStepLimitMs = 16;
constexpr double worstStepLimitMs = 40;

QByteArray bcd(int a, int b, int c) {
    QByteArray bytes;
    for (const int v : {a, b, c})
        bytes += char((v / 10) << 4 | v % 10);
    return bytes;
}

// failureEvery: every so many readings of each channel is a sensor failure.
void fillTables(DataTables &t, const QLocale &locale, int records, int failureEvery) {
    for (int j = 0; j < channelCount; ++j) {
        const int c = j + 1;
        t.OsnData.setCell(channelCell(j, ChannelRow::Gas), ShkalaToString(c));
        t.OsnData.setCell(channelCell(j, ChannelRow::Unit), EdIzmToString(c));
        t.OsnData.setCell(channelCell(j, ChannelRow::LowerThreshold),
                          scaledValueText(unsigned(300 * c), 0.1, locale));
        t.OsnData.setCell(channelCell(j, ChannelRow::UpperThreshold),
                          scaledValueText(unsigned(700 * c), 0.1, locale));
    }
    const QDateTime start(QDate(2023, 12, 1), QTime(0, 0));
    std::vector<QStringList> rows;
    rows.reserve(size_t(records));
    for (int n = 1; n <= records; ++n) {
        const QDateTime when = start.addSecs(qint64(n) * 300);
        const QByteArray bytes =
            bcd(when.date().day(), when.date().month(), when.date().year() % 100) +
            bcd(when.time().hour(), when.time().minute(), 0);
        QStringList readings;
        for (int c = 1; c <= channelCount; ++c) {
            QString value = scaledValueText(unsigned((n * (2 * c + 1)) % 997 * c), 0.1, locale);
            if (n % failureEvery == c % failureEvery)
                value = QStringLiteral("Отказ");
            else if (n % 131 == c)
                value = QStringLiteral("-");
            readings << gasAndUnitText(ShkalaToString(c), EdIzmToString(c)) << value;
        }
        rows.push_back(
            measurementCells(QString::number(n), dateText(bytes, 0), timeText(bytes, 3), readings));
    }
    t.ArhivData.appendRows(rows);
}

// Wall time, and processor time of the process (what the work costs on a machine shared with
// other jobs), in milliseconds.
struct Cost {
    double wall = 0;
    double cpu = 0;
};

double cpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

Cost cost(const std::function<void()> &work) {
    QElapsedTimer timer;
    const double cpu = cpuMilliseconds();
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e6, cpuMilliseconds() - cpu};
}

Cost best(int runs, const std::function<void()> &work) {
    Cost least{1e9, 1e9};
    for (int i = 0; i < runs; ++i) {
        const Cost one = cost(work);
        least = {std::min(least.wall, one.wall), std::min(least.cpu, one.cpu)};
    }
    return least;
}

struct Steps {
    Cost mean;
    Cost worst;
};

Steps steps(int count, const std::function<void()> &step) {
    Steps result;
    for (int i = 0; i < count; ++i) {
        const Cost one = cost(step);
        result.mean.wall += one.wall / count;
        result.mean.cpu += one.cpu / count;
        result.worst = {std::max(result.worst.wall, one.wall), std::max(result.worst.cpu, one.cpu)};
    }
    return result;
}

void print(const char *what, const Steps &s) {
    std::printf("  %-28s %6.2f ms mean, %6.2f ms worst a step  (processor %5.2f, %6.2f)\n", what,
                s.mean.wall, s.worst.wall, s.mean.cpu, s.worst.cpu);
}

struct Verdict {
    bool everyChannelDrawn;
    bool withinLimits;
};

Verdict run(const Workload &work, const char *title, int failureEvery, bool judgeWorstStep) {
    VirtualClock clock;
    Session session(clock, QLocale(QLocale::Russian, QLocale::Russia));
    StyleManager styles;
    DialogPrompts prompts;
    fillTables(session.tables(), session.locale(), work.records, failureEvery);
    const auto deviceText = [] { return QStringLiteral("ZUV-0815"); };

    const Cost build = best(work.runs, [&] {
        measurementSeries(session.tables().ArhivData, session.tables().OsnData, session.locale());
    });
    // Opening: the window made, laid out and drawn with the charts in view.
    const Cost open = best(work.runs, [&] {
        MeasurementChartsWindow window(session.tables(), session.clock(), session.locale(), styles,
                                       prompts, deviceText);
        window.resize(1100, 760);
        window.show();
        window.grab();
    });

    MeasurementChartsWindow window(session.tables(), session.clock(), session.locale(), styles,
                                   prompts, deviceText);
    window.resize(1100, 760);
    window.show();
    window.grab();
    const TimeView &view = window.view();
    const double whole = view.span();
    // Half the archive in view, then a twentieth (three and a half days), moved by 5 pixels a
    // step as a drag does; each step drawn.
    const auto pan = [&](double share) {
        window.resetView();
        window.zoom(-std::log(share) / std::log(TimeView::ZoomStep), view.from());
        const double step = view.span() * 5 / 1000;
        return steps(work.panSteps, [&] {
            window.pan(step);
            window.grab();
        });
    };
    const Steps panHalf = pan(0.5);
    const Steps panTwentieth = pan(0.05);
    window.resetView();
    const double middle = (view.from() + view.to()) / 2;
    const Steps zoomIn = steps(work.zoomSteps, [&] {
        window.zoom(1, middle);
        window.grab();
    });
    const Steps zoomOut = steps(work.zoomSteps, [&] {
        window.zoom(-1, middle);
        window.grab();
    });

    std::printf("%s: %d records x %zu channels over %.0f days\n", title, work.records,
                size_t(window.charts().size()), whole / 86400e3);
    std::printf("  %-28s %6.1f ms  (processor %.1f)\n", "series from the tables", build.wall,
                build.cpu);
    std::printf("  %-28s %6.1f ms  (processor %.1f; limit %.0f)\n", "open and draw the window",
                open.wall, open.cpu, openLimitMs);
    print("pan, half in view", panHalf);
    print("pan, a twentieth in view", panTwentieth);
    print("zoom in", zoomIn);
    print("zoom out", zoomOut);
    const double mean =
        std::max({panHalf.mean.cpu, panTwentieth.mean.cpu, zoomIn.mean.cpu, zoomOut.mean.cpu});
    const double worst =
        std::max({panHalf.worst.cpu, panTwentieth.worst.cpu, zoomIn.worst.cpu, zoomOut.worst.cpu});
    return {window.charts().size() == channelCount,
            open.cpu < openLimitMs && mean < meanStepLimitMs &&
                (!judgeWorstStep || worst < worstStepLimitMs)};
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const bool quick = application.arguments().contains(QStringLiteral("--quick"));
    const Workload &work = quick ? quickWorkload : fullWorkload;
    const Verdict usual = run(work, "Failures now and then", 17, true);
    const Verdict worstCase = run(work, "Every second reading failed", 2, false);
    if (!usual.everyChannelDrawn || !worstCase.everyChannelDrawn) {
        std::printf("A CHANNEL HAS NO CHART\n");
        return 1;
    }
    if (quick) {
        std::printf("the limits are judged on the full archive only\n");
        return 0;
    }
    return usual.withinLimits && worstCase.withinLimits ? 0 : 1;
}
