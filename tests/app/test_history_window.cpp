#include "app/history/desktop_history.h"
#include "app/history/device_list_model.h"
#include "app/history/download_list_model.h"
#include "app/history/download_timeline.h"
#include "app/history/history_colours.h"
#include "app/history/history_events_panel.h"
#include "app/history/history_measurements_panel.h"
#include "app/history/history_reader.h"
#include "app/history/history_records_model.h"
#include "app/history/history_report_panel.h"
#include "app/history/history_window.h"
#include "app/history/main_data_pane.h"
#include "app/widgets/grid_view.h"
#include "app/windows/tform1.h"
#include "app_fixture.h"
#include "decode/table_layouts.h"
#include "history/history_store.h"
#include "history_databases.h"
#include "history_samples.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <cstdlib>
#include <memory>

using namespace history_samples;

namespace {

constexpr quint32 Recent = 0x0A141E28; // two downloads, records overwritten between them
constexpr quint32 Old = 0x0B0C0D0E;    // one download long ago: its calibration is overdue
const QString RecentId = QStringLiteral("10203040");
const QString OldId = QStringLiteral("11121314");

QDateTime daysAgo(int days) {
    return QDateTime(QDate::currentDate().addDays(-days), QTime(9, 0), Qt::UTC);
}

// The download with the main data changed on channel 2: its upper threshold and its sensor.
Download withChangedChannel(Download d) {
    QByteArray &answer = d.mainDataAnswer;
    const int block = MainDataHeadSize + MainDataChannelSize;
    answer[block + ChannelUpperThresholdAt + 1] = 70;
    answer[block + ChannelSensorIdAt + 3] = 9;
    writeFrameHead(answer);
    d.answers[0] = answerOf(AnalyserCommand::MainData, answer);
    return d;
}

// The download with its channels' days to calibration set.
Download withDays(Download d, const QList<int> &days) {
    QByteArray &answer = d.mainDataAnswer;
    for (qsizetype j = 0; j < days.size(); ++j)
        answer[MainDataHeadSize + MainDataChannelSize * j + ChannelDaysToCalibrationAt + 1] =
            char(days[j]);
    writeFrameHead(answer);
    d.answers[0] = answerOf(AnalyserCommand::MainData, answer);
    return d;
}

void waitIdle(HistoryWindow &window) {
    QTRY_VERIFY_WITH_TIMEOUT(window.isIdle(), 20000);
}

} // namespace

// The history window on stores filled by the store itself (SQLite).
class TestHistoryWindow : public QObject {
    Q_OBJECT

    TestHistories m_histories;
    QString m_url;
    AppFixture m_app;
    QTemporaryDir m_dir;

    std::unique_ptr<HistoryWindow> window(const QString &url) {
        auto w = std::make_unique<HistoryWindow>(m_app.session, m_app.styles, m_app.prompts,
                                                 [url] { return url; });
        w->show();
        return w;
    }

private slots:
    void initTestCase() {
        m_url = m_histories.newUrl(QStringLiteral("sqlite"));
        QString error;
        const std::optional<HistoryUrl> url = HistoryUrl::parse(m_url, &error);
        QVERIFY2(url, qPrintable(error));
        const std::unique_ptr<HistoryStore> store = HistoryStore::open(*url, &error);
        QVERIFY2(store && store->init(&error), qPrintable(error));
        for (const Download &d :
             {download(Recent, 0, 99, 0, 9, daysAgo(10)),
              withChangedChannel(download(Recent, 30000, 30099, 500, 509, daysAgo(2))),
              download(Old, 0, 19, 0, -1, QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC))})
            QVERIFY2(store->store(d, &error), qPrintable(error));
    }

    // Every analyser with its counts and the calibration due first, the overdue one in red
    // and said so in words.
    void listShowsAnalysersWithTheirCalibrationDue() {
        for (const QString &style : {StyleManager::lightName(), StyleManager::darkName()}) {
            m_app.styles.setStyle(style);
            const auto w = window(m_url);
            waitIdle(*w);
            const DeviceListModel &list = *w->deviceList();
            QCOMPARE(list.rowCount(), 2);
            QCOMPARE(w->DevicesStatus->text(), HistoryWindow::DevicesText.arg(2));
            const int recent = list.rowOf(RecentId);
            const int old = list.rowOf(OldId);
            QVERIFY(recent >= 0 && old >= 0);
            const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
                return list.data(list.index(row, column), role);
            };
            QCOMPARE(cell(recent, DeviceListModel::Downloads).toInt(), 2);
            QCOMPARE(cell(recent, DeviceListModel::Events).toLongLong(), 200);
            QCOMPARE(cell(recent, DeviceListModel::Measurements).toLongLong(), 20);
            QCOMPARE(cell(recent, DeviceListModel::BluetoothName).toString(),
                     QStringLiteral("ZUV-%1").arg(Recent));
            QCOMPARE(cell(recent, DeviceListModel::LastDownload).toString(),
                     daysAgo(2).toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));

            // Due 90 days after the download's date on the computer's clock.
            const QString recentDue = QDate::currentDate().addDays(88).toString(u"dd.MM.yyyy");
            QVERIFY2(cell(recent, DeviceListModel::NearestCalibration)
                         .toString()
                         .startsWith(recentDue + QStringLiteral(", канал 1")),
                     qPrintable(cell(recent, DeviceListModel::NearestCalibration).toString()));
            QVERIFY(!list.isOverdue(recent));
            QVERIFY(
                !cell(recent, DeviceListModel::NearestCalibration, Qt::ForegroundRole).isValid());
            const QString oldDue = cell(old, DeviceListModel::NearestCalibration).toString();
            QVERIFY2(oldDue.startsWith(QStringLiteral("30.05.2025, канал 1")), qPrintable(oldDue));
            QVERIFY(oldDue.endsWith(DeviceListModel::OverdueText));
            QVERIFY(list.isOverdue(old));
            const QColor red =
                cell(old, DeviceListModel::NearestCalibration, Qt::ForegroundRole).value<QColor>();
            QCOMPARE(red, HistoryColours::of(m_app.styles).warningText);
            // Readable: far from the background of the style.
            const QColor base = w->palette().color(QPalette::Base);
            QVERIFY2(std::abs(red.lightness() - base.lightness()) > 80 || red.saturation() > 150,
                     qPrintable(style));
        }
        m_app.styles.setStyle(StyleManager::lightName());
    }

    // The analyser said 0 days at its newest download: channel 1 is dated by the count of the
    // download before, channel 2, which said 0 then too, is due not later than that download.
    void zeroCountIsDatedInListAndTooltip() {
        const QString url = m_histories.newUrl(QStringLiteral("sqlite"));
        QString error;
        const std::optional<HistoryUrl> parsed = HistoryUrl::parse(url, &error);
        QVERIFY2(parsed, qPrintable(error));
        const std::unique_ptr<HistoryStore> store = HistoryStore::open(*parsed, &error);
        QVERIFY2(store, qPrintable(error));
        for (const Download &d : {withDays(download(Recent, 0, 9, 0, -1, daysAgo(40)), {14, 0}),
                                  withDays(download(Recent, 0, 9, 0, -1, daysAgo(20)), {0, 0})})
            QVERIFY2(store->store(d, &error), qPrintable(error));

        const auto w = window(url);
        waitIdle(*w);
        const DeviceListModel &list = *w->deviceList();
        const QModelIndex cell =
            list.index(list.rowOf(RecentId), DeviceListModel::NearestCalibration);
        const auto date = [](int days) {
            return QDate::currentDate().addDays(-days).toString(u"dd.MM.yyyy");
        };
        const QString notLater = QStringLiteral("не позднее %1, канал 2 (C3H8)").arg(date(40)) +
                                 DeviceListModel::OverdueText;
        QCOMPARE(list.data(cell).toString(), notLater);
        QVERIFY(list.isOverdue(list.rowOf(RecentId)));
        QCOMPARE(list.data(cell, Qt::ToolTipRole).toString(),
                 notLater + u'\n' + QStringLiteral("%1, канал 1 (CO)").arg(date(26)) +
                     DeviceListModel::OverdueText);
    }

    // The downloads oldest first, with a row of its own for the records overwritten between
    // them, and the gap on the timeline between their marks.
    void chosenAnalyserShowsItsDownloadsAndTheGap() {
        const auto w = window(m_url);
        waitIdle(*w);
        QVERIFY(w->chooseDevice(RecentId));
        waitIdle(*w);
        QCOMPARE(w->DeviceTitle->text(), QStringLiteral("Газоанализатор %1").arg(RecentId));
        QVERIFY(w->DeviceStatus->text().isEmpty());
        const DownloadListModel &list = *w->downloadList();
        QCOMPARE(list.rowCount(), 3);
        QVERIFY(!list.isGapRow(0));
        QVERIFY(list.isGapRow(1));
        QVERIFY(!list.isGapRow(2));
        const QString gap = list.data(list.index(1, 0)).toString();
        QVERIFY2(gap.startsWith(QStringLiteral("Между выгрузками ")) &&
                     gap.contains(QStringLiteral("событий — около 29900")),
                 qPrintable(gap));
        QCOMPARE(w->DownloadsView->columnSpan(1, 0), int(DownloadListModel::ColumnCount));
        QCOMPARE(list.data(list.index(0, DownloadListModel::Time)).toString(),
                 daysAgo(10).addSecs(3 * 3600).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        QCOMPARE(list.data(list.index(2, DownloadListModel::NewEvents)).toString(),
                 QStringLiteral("100"));

        // The newest download is chosen; the gap lies between the two marks.
        QCOMPARE(w->Timeline->current(), 1);
        const int left = w->Timeline->markAt(0).x();
        const int right = w->Timeline->markAt(1).x();
        QVERIFY(right > left);
        QCOMPARE(w->Timeline->gapAt((left + right) / 2), 1);
        QCOMPARE(w->Timeline->gapAt(left - 30), -1);

        // A click on the first mark chooses it, in the table and for the main data.
        QTest::mouseClick(w->Timeline, Qt::LeftButton, {}, w->Timeline->markAt(0));
        QCOMPARE(w->Timeline->current(), 0);
        QCOMPARE(w->DownloadsView->currentIndex().row(), 0);
        QCOMPARE(w->MainData->current(), 0);
    }

    // The chosen analyser's alarms one by one with their peaks, and its use with a calibration
    // overdue (none: its records are older than its due dates), read again for a new range.
    void reportsOfTheChosenAnalyser() {
        const auto w = window(m_url);
        waitIdle(*w);
        QVERIFY(w->chooseDevice(OldId));
        waitIdle(*w);
        QCOMPARE(w->Pages->tabText(w->Pages->indexOf(w->AlarmPeaks)),
                 QStringLiteral("Пики и длительность тревог"));
        QCOMPARE(w->Pages->tabText(w->Pages->indexOf(w->OverdueUse)),
                 QStringLiteral("Работа после срока калибровки"));
        // Events 0-19 of 1 January 2024: codes 2-5 (thresholds, STEL, TWA) are alarms.
        const QAbstractItemModel *peaks = w->AlarmPeaks->Table->model();
        QCOMPARE(peaks->rowCount(), 8);
        QCOMPARE(peaks->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Пик"));
        QCOMPARE(peaks->index(0, 0).data().toString(), OldId);
        QVERIFY(w->AlarmPeaks->Notes->text().startsWith(QStringLiteral("Пик и время тревоги")));
        QCOMPARE(w->OverdueUse->Table->model()->rowCount(), 0);
        QVERIFY2(w->OverdueUse->Notes->text().startsWith(
                     QStringLiteral("Газоанализаторы не использовались")),
                 qPrintable(w->OverdueUse->Notes->text()));

        // A range before every record: no alarms.
        w->ToDate->setDate(QDate(2023, 12, 31));
        w->ToOn->setChecked(true);
        waitIdle(*w);
        QCOMPARE(peaks->rowCount(), 0);
        QVERIFY(w->DeviceStatus->text().isEmpty());
    }

    // The main data as of each download, the cells changed since the previous one marked and
    // the changes in words.
    void mainDataChangesAreMarked() {
        const auto w = window(m_url);
        waitIdle(*w);
        QVERIFY(w->chooseDevice(RecentId));
        waitIdle(*w);
        MainDataPane &pane = *w->MainData;
        QCOMPARE(pane.Downloads->count(), 2);
        QCOMPARE(pane.current(), 1);
        const StringGrid &channels = static_cast<StringGrid &>(*pane.OsnData->model());
        QCOMPARE(channels.cell(channelCell(1, ChannelRow::UpperThreshold)), QStringLiteral("7"));
        QVERIFY(pane.isMarked(channelColumn(1), int(ChannelRow::UpperThreshold)));
        QVERIFY(pane.isMarked(channelColumn(1), int(ChannelRow::SensorId)));
        QVERIFY(!pane.isMarked(channelColumn(0), int(ChannelRow::UpperThreshold)));
        QVERIFY(!pane.isMarked(channelColumn(1), int(ChannelRow::LowerThreshold)));
        QVERIFY(pane.ChangesTitle->text().startsWith(QStringLiteral("Изменения с предыдущей")));
        QStringList texts;
        for (int i = 0; i < pane.Changes->count(); ++i)
            texts << pane.Changes->item(i)->text();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts.join(u'\n').contains(QStringLiteral("Канал 2")),
                 qPrintable(texts.join(u'\n')));

        pane.Downloads->setCurrentIndex(0);
        QCOMPARE(channels.cell(channelCell(1, ChannelRow::UpperThreshold)), QStringLiteral("6"));
        QCOMPARE(pane.ChangesTitle->text(), MainDataPane::FirstDownloadText);
        QVERIFY(pane.changes().isEmpty());
        QVERIFY(!pane.isMarked(channelColumn(1), int(ChannelRow::UpperThreshold)));
    }

    // The range reaches the record panels; the export writes the chosen analyser to a workbook
    // or a report through the save dialog.
    void exportWritesTheFile_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("magic");
        QTest::addColumn<int>("detailsAsked");
        QTest::newRow("workbook") << 0 << "history"
                                  << "history.xlsx" << QByteArray("PK") << 0;
        QTest::newRow("report") << 1 << "history.pdf"
                                << "history.pdf" << QByteArray("%PDF") << 1;
    }
    void exportWritesTheFile() {
        QFETCH(int, filter);
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QFETCH(QByteArray, magic);
        QFETCH(int, detailsAsked);
        const auto w = window(m_url);
        waitIdle(*w);
        QVERIFY(w->chooseDevice(RecentId));
        waitIdle(*w);
        w->FromOn->setChecked(true);
        w->FromDate->setDate(QDate(2024, 1, 2));
        QCOMPARE(w->Events->filter().from, std::optional(QDate(2024, 1, 2)));
        QVERIFY(!w->Events->filter().to);

        QTemporaryDir folder;
        m_app.prompts.answer = folder.filePath(answer);
        m_app.prompts.answerFilter = filter;
        m_app.prompts.detailsAsked = 0;
        w->Export->click();
        QVERIFY(m_app.prompts.proposed.last().startsWith(QStringLiteral("History_10203040_")));
        QCOMPARE(m_app.prompts.detailsAsked, detailsAsked);
        QVERIFY(!w->Export->isEnabled());
        waitIdle(*w);
        const QString file = folder.filePath(written);
        QVERIFY2(m_app.prompts.warnings.isEmpty(), qPrintable(m_app.prompts.warnings.join(u'\n')));
        QCOMPARE(w->DeviceStatus->text(), HistoryWindow::ExportedText.arg(file));
        QFile writtenFile(file);
        QVERIFY(writtenFile.open(QIODevice::ReadOnly));
        QCOMPARE(writtenFile.read(magic.size()), magic);
        QVERIFY(w->Export->isEnabled());
    }

    // Two analysers whose identifiers read alike ("100111111") are two rows, each with its
    // bytes after the text, its own calibration, downloads and records; the text alone chooses
    // neither.
    void analysersWhoseIdentifiersReadAlike() {
        const QString url = m_histories.newUrl(QStringLiteral("sqlite"));
        {
            QString error;
            const std::unique_ptr<HistoryStore> store =
                HistoryStore::open(*HistoryUrl::parse(url, nullptr), &error);
            QVERIFY2(store, qPrintable(error));
            for (const Download &d : {download(0x640B0B0B, 0, 9, 0, -1, daysAgo(3)),
                                      download(0x0A016F0B, 0, 4, 0, -1, daysAgo(2)),
                                      download(0x0A016F0B, 3, 6, 0, -1, daysAgo(1))})
                QVERIFY2(store->store(d, &error), qPrintable(error));
        }
        const auto w = window(url);
        waitIdle(*w);
        const DeviceListModel &list = *w->deviceList();
        QCOMPARE(list.rowCount(), 2);
        const QStringList labels{QStringLiteral("100111111 (0A 01 6F 0B)"),
                                 QStringLiteral("100111111 (64 0B 0B 0B)")};
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(list.data(list.index(row, DeviceListModel::Identifier)).toString(),
                     labels[row]);
            QVERIFY(list.nearestCalibration(labels[row]));
        }
        QVERIFY(!w->chooseDevice(QStringLiteral("100111111")));
        for (const auto &[device, downloads] : {std::pair(QStringLiteral("0x640B0B0B02"), 1),
                                                std::pair(QStringLiteral("0x0A016F0B02"), 2)}) {
            QVERIFY(w->chooseDevice(device));
            waitIdle(*w);
            QCOMPARE(w->device(), device);
            QCOMPARE(w->downloadList()->rowCount(), downloads);
        }
        QCOMPARE(w->DeviceTitle->text(), QStringLiteral("Газоанализатор ") + labels[0]);
    }

    // A history nobody stored to is empty and is not created by looking; "Обновить" shows what
    // was stored since. One that cannot be read says why.
    void missingOrBrokenHistory() {
        QTemporaryDir folder;
        const QString missing = folder.filePath(QStringLiteral("none.sqlite"));
        const QString missingUrl = QStringLiteral("sqlite:") + missing;
        {
            const auto w = window(missingUrl);
            waitIdle(*w);
            QCOMPARE(w->DevicesStatus->text(), HistoryWindow::NoDevicesText);
            QCOMPARE(w->deviceList()->rowCount(), 0);
            QVERIFY(!w->Export->isEnabled());
            QVERIFY(!QFile::exists(missing));

            QString error;
            const std::unique_ptr<HistoryStore> store =
                HistoryStore::open(*HistoryUrl::parse(missingUrl, nullptr), &error);
            QVERIFY2(store && store->store(download(Old, 0, 9), &error), qPrintable(error));
            w->Refresh->click();
            waitIdle(*w);
            QCOMPARE(w->deviceList()->rowCount(), 1);
            QCOMPARE(w->device(), QStringLiteral("0x0B0C0D0E02"));
            QCOMPARE(w->downloadList()->rowCount(), 1);
            QVERIFY(w->Export->isEnabled());
        }

        const QString notDatabase = folder.filePath(QStringLiteral("notes.sqlite"));
        QFile notes(notDatabase);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray("Не база данных.\n").repeated(300));
        notes.close();
        const auto w = window(QStringLiteral("sqlite:") + notDatabase);
        waitIdle(*w);
        QVERIFY2(w->DevicesStatus->text().startsWith(
                     QStringLiteral("Список газоанализаторов не прочитать: ")),
                 qPrintable(w->DevicesStatus->text()));
    }

    // Switched to a database that cannot be read, the window says why and shows nothing of the
    // one read before: no analysers, calibration dates, downloads, main data, changes or records.
    void switchToAnUnreadableHistory_data() {
        QTest::addColumn<QString>("url");
        const QString notDatabase = m_dir.filePath(QStringLiteral("notes.sqlite"));
        QFile notes(notDatabase);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray("Не база данных.\n").repeated(300));
        QTest::newRow("file that is no database") << QStringLiteral("sqlite:") + notDatabase;
        QTest::newRow("server that cannot be reached")
            << QStringLiteral("postgresql://zuv@127.0.0.1:1/zuv");
    }

    void switchToAnUnreadableHistory() {
        QFETCH(QString, url);
        QString database = m_url;
        HistoryWindow w(m_app.session, m_app.styles, m_app.prompts,
                        [&database] { return database; });
        w.show();
        waitIdle(w);
        QVERIFY(w.chooseDevice(RecentId));
        waitIdle(w);
        QCOMPARE(w.downloadList()->rowCount(), 3);
        QVERIFY(w.MainData->Changes->count() > 0);
        QVERIFY(w.Events->model()->rowCount() > 0);
        QVERIFY(w.deviceList()->nearestCalibration(RecentId));

        database = url;
        w.Refresh->click();
        waitIdle(w);
        QVERIFY2(w.DevicesStatus->text().startsWith(
                     QStringLiteral("Список газоанализаторов не прочитать: ")),
                 qPrintable(w.DevicesStatus->text()));
        QVERIFY2(w.DevicesStatus->text().contains(QStringLiteral("Даты калибровки не прочитать: ")),
                 qPrintable(w.DevicesStatus->text()));
        QCOMPARE(w.deviceList()->rowCount(), 0);
        QVERIFY(!w.deviceList()->nearestCalibration(RecentId));
        QCOMPARE(w.device(), QString());
        QCOMPARE(w.DeviceTitle->text(), QString());
        QVERIFY(!w.Export->isEnabled());
        QCOMPARE(w.downloadList()->rowCount(), 0);
        QVERIFY(w.MainData->history().isEmpty());
        QCOMPARE(w.MainData->Changes->count(), 0);
        const StringGrid &channels = static_cast<StringGrid &>(*w.MainData->OsnData->model());
        QCOMPARE(channels.cell(channelCell(1, ChannelRow::UpperThreshold)), QString());
        QCOMPARE(w.Events->model()->rowCount(), 0);
        QCOMPARE(w.Measurements->model()->rowCount(), 0);
    }

    // A Bluetooth name is kept as the radio gave it and shown with its control characters
    // visible, in the list of analysers and in that of the downloads.
    void bluetoothNameShownSafely() {
        const QString url = m_histories.newUrl(QStringLiteral("sqlite"));
        QString error;
        const std::unique_ptr<HistoryStore> store =
            HistoryStore::open(*HistoryUrl::parse(url, nullptr), &error);
        Download d = download(Old, 0, 9);
        d.bluetoothName = QStringLiteral("ZUV\t1\n\x1B[2J\a");
        QVERIFY2(store && store->store(d, &error), qPrintable(error));
        const auto w = window(url);
        waitIdle(*w);
        const QString shown = QStringLiteral("ZUV\\x091\\x0A\\x1B[2J\\x07");
        const DeviceListModel &devices = *w->deviceList();
        QCOMPARE(devices.data(devices.index(0, DeviceListModel::BluetoothName)).toString(), shown);
        const DownloadListModel &downloads = *w->downloadList();
        QCOMPARE(downloads.data(downloads.index(0, DownloadListModel::BluetoothName)).toString(),
                 shown);
    }

    // The menu "История" opens the window first, on the database the downloads go to.
    void menuOpensTheWindow() {
        QTemporaryDir dataDir;
        qputenv("XDG_DATA_HOME", dataDir.path().toLocal8Bit());
        TForm1 form(m_app.session, m_app.link, m_app.styles, m_app.prompts);
        QVERIFY(!form.NHistoryWindow->isEnabled());
        DesktopHistory history(m_app.session);
        form.setHistory(&history);
        QCOMPARE(form.NHistory->actions().first(), form.NHistoryWindow);
        QCOMPARE(form.NHistoryWindow->text(), QStringLiteral("Открыть историю…"));
        QVERIFY(form.NHistoryWindow->isEnabled());
        history.setDatabase(m_url);
        form.NHistoryWindowClick();
        auto *w = form.findChild<HistoryWindow *>();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("История"));
        waitIdle(*w);
        QCOMPARE(w->deviceList()->rowCount(), 2);
        w->close();
        qunsetenv("XDG_DATA_HOME");
    }

    // The window only reads: a history in a folder nobody may write (a backup, a read-only
    // share) is shown, and nothing is left beside it. Read-only modes count for root too.
    void readOnlyFolderIsShown() {
        QTemporaryDir folder;
        const QString url = QStringLiteral("sqlite:") + folder.filePath(QStringLiteral("h.sqlite"));
        {
            QString error;
            const auto store = HistoryStore::open(*HistoryUrl::parse(url, nullptr), &error);
            QVERIFY2(store && store->store(download(Old, 0, 9), &error), qPrintable(error));
        }
        const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(folder.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        {
            const auto w = window(url);
            waitIdle(*w);
            QCOMPARE(w->deviceList()->rowCount(), 1);
            QCOMPARE(w->downloadList()->rowCount(), 1);
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), files);
    }
};

QTEST_MAIN(TestHistoryWindow)
#include "test_history_window.moc"
