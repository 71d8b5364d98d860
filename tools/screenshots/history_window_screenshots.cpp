// The history window on a history of three analysers filled by the store itself: the analysers
// with one calibration overdue, then for the chosen one its downloads with a gap where records
// were overwritten, its main data with changes marked, its events and its measurements, and for
// the analyser used after its calibration's due date its alarms with their peaks and that use, in
// both styles. The history goes to a temporary data folder.

#include "app/history/desktop_history.h"
#include "app/history/history_report_panel.h"
#include "app/history/history_window.h"
#include "app/windows/tform1.h"
#include "app_fixture.h"
#include "history/history_store.h"
#include "history_samples.h"
#include "screenshot_sets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

using namespace history_samples;

namespace {

QDateTime daysAgo(int days, int hour, int minute = 0) {
    return QDateTime(QDate::currentDate().addDays(-days), QTime(hour, minute), Qt::UTC);
}

// The download with the main data changed on channel 2: a threshold and the sensor.
Download withChangedChannel(Download d) {
    QByteArray &answer = d.mainDataAnswer;
    const int block = MainDataHeadSize + MainDataChannelSize;
    answer[block + ChannelUpperThresholdAt + 1] = 70;
    answer[block + ChannelSensorIdAt + 3] = 9;
    writeFrameHead(answer);
    d.answers[0] = answerOf(AnalyserCommand::MainData, answer);
    return d;
}

// The download with every channel counting these days to its calibration.
Download withDays(Download d, int days) {
    QByteArray &answer = d.mainDataAnswer;
    for (int j = 0; j < answer[MainDataSensorCountAt]; ++j)
        answer[MainDataHeadSize + MainDataChannelSize * j + ChannelDaysToCalibrationAt + 1] =
            char(days);
    writeFrameHead(answer);
    d.answers[0] = answerOf(AnalyserCommand::MainData, answer);
    return d;
}

bool fillHistory(const QString &url) {
    QString error;
    const std::optional<HistoryUrl> parsed = HistoryUrl::parse(url, &error);
    const std::unique_ptr<HistoryStore> store =
        parsed ? HistoryStore::open(*parsed, &error) : nullptr;
    bool stored = store && store->init(&error);
    for (Download d :
         {download(0x0A141E28, 0, 1999, 0, 399, daysAgo(40, 7)),
          download(0x0A141E28, 1500, 3999, 300, 799, daysAgo(20, 8)),
          withChangedChannel(download(0x0A141E28, 9000, 10999, 1400, 1899, daysAgo(3, 11))),
          download(0x0B0C0D0E, 0, 499, 0, 99, QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC)),
          // Due on 30 May 2025 (90 days after the download before), still read in June: the
          // records of 1 to 4 June are days of use with the calibration overdue.
          withDays(download(0x0B0C0D0E, 106360, 107000, 106360, 106600,
                            QDateTime(QDate(2025, 6, 10), QTime(9, 0), Qt::UTC)),
                   0),
          download(0x15161718, 0, 299, 0, 199, daysAgo(60, 10)),
          // Read again and again a minute apart: the timeline's labels must not repeat.
          download(0x0C0D0E0F, 0, 99, 0, 19, daysAgo(2, 13, 26)),
          download(0x0C0D0E0F, 0, 99, 0, 19, daysAgo(2, 13, 27)),
          download(0x0C0D0E0F, 0, 99, 0, 19, daysAgo(2, 13, 28)),
          download(0x0C0D0E0F, 0, 99, 0, 19, daysAgo(2, 13, 29)),
          download(0x0C0D0E0F, 0, 99, 0, 19, daysAgo(2, 13, 30))}) {
        // Stored from this computer: its downloads' times read the same in every list.
        d.utcOffsetSeconds = d.hostTimeUtc.toLocalTime().offsetFromUtc();
        stored = stored && store->store(d, &error);
    }
    if (!stored)
        std::fprintf(stderr, "cannot fill the history: %s\n", qPrintable(error));
    return stored;
}

void waitIdle(const HistoryWindow &window) {
    for (int turn = 0; turn < 2000 && !window.isIdle(); ++turn)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

} // namespace

void saveHistoryWindowScreenshots(const QString &folder) {
    QTemporaryDir dataDir;
    qputenv("XDG_DATA_HOME", dataDir.path().toLocal8Bit());
    AppFixture app;
    TForm1 form(app.session, app.link, app.styles, app.prompts);
    DesktopHistory history(app.session);
    form.setHistory(&history);
    const QString url =
        QStringLiteral("sqlite:") + dataDir.filePath(QStringLiteral("history.sqlite"));
    if (!fillHistory(url))
        return;
    history.setDatabase(url);
    form.NHistoryWindowClick();
    // Where the window places itself: inside the screen's room for windows.
    auto *window = form.findChild<HistoryWindow *>();
    waitIdle(*window);
    window->chooseDevice(QStringLiteral("10203040"));
    waitIdle(*window);

    for (const QString &style : {StyleManager::lightName(), StyleManager::darkName()}) {
        app.styles.setStyle(style);
        const QString suffix =
            style == StyleManager::lightName() ? QStringLiteral("-light") : QStringLiteral("-dark");
        window->FromOn->setChecked(false);
        window->Pages->setCurrentIndex(0);
        saveScreenAndWindow(*window, folder, QStringLiteral("history-window-downloads") + suffix);
        window->Pages->setCurrentIndex(1);
        saveScreenAndWindow(*window, folder, QStringLiteral("history-window-main-data") + suffix);
        window->FromOn->setChecked(true);
        window->FromDate->setDate(QDate(2024, 1, 5));
        window->Pages->setCurrentIndex(2);
        saveScreenAndWindow(*window, folder, QStringLiteral("history-window-events") + suffix);
        window->Pages->setCurrentIndex(3);
        saveScreenAndWindow(*window, folder,
                            QStringLiteral("history-window-measurements") + suffix);
    }
    window->chooseDevice(QStringLiteral("12131415"));
    waitIdle(*window);
    window->FromOn->setChecked(false);
    window->Pages->setCurrentIndex(0);
    saveScreenAndWindow(*window, folder, QStringLiteral("history-window-minute-apart-dark"));
    window->chooseDevice(QStringLiteral("10203040"));
    waitIdle(*window);
    window->FromOn->setChecked(false);
    window->chooseDevice(QStringLiteral("11121314"));
    waitIdle(*window);
    for (const QString &style : {StyleManager::lightName(), StyleManager::darkName()}) {
        app.styles.setStyle(style);
        const QString suffix =
            style == StyleManager::lightName() ? QStringLiteral("-light") : QStringLiteral("-dark");
        window->Pages->setCurrentWidget(window->AlarmPeaks);
        saveScreenAndWindow(*window, folder, QStringLiteral("history-window-alarm-peaks") + suffix);
        window->Pages->setCurrentWidget(window->OverdueUse);
        saveScreenAndWindow(*window, folder, QStringLiteral("history-window-overdue-use") + suffix);
    }
    window->close();
    qunsetenv("XDG_DATA_HOME");
}
