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
#include "app/widgets/mnemonics.h"
#include "app/widgets/typed_date_edit.h"
#include "app/windows/tform1.h"
#include "app_fixture.h"
#include "decode/table_layouts.h"
#include "history/history_store.h"
#include "history_databases.h"
#include "history_samples.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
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

// The date of the record with this serial number (history_samples' clock).
QDate recordDate(qint64 serial) {
    return QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).addSecs(serial * 7 * 60).date();
}

// The analysers' labels in the order the window's list shows them.
QStringList shownOrder(const HistoryWindow &w) {
    QStringList labels;
    const QAbstractItemModel *order = w.Devices->model();
    for (int row = 0; row < order->rowCount(); ++row)
        labels << order->index(row, DeviceListModel::Identifier).data().toString();
    return labels;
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
        auto w =
            std::make_unique<HistoryWindow>(m_app.session.log(), m_app.session.locale(),
                                            m_app.styles, m_app.prompts, [url] { return url; });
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
        QCOMPARE(withoutMnemonic(w->Pages->tabText(w->Pages->indexOf(w->AlarmPeaks))),
                 QStringLiteral("Пики и длительность тревог"));
        QCOMPARE(withoutMnemonic(w->Pages->tabText(w->Pages->indexOf(w->OverdueUse))),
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
        // The threshold, the sensor, and the calibration the new sensor renewed, with the due
        // dates of both downloads (each 90 days after its date).
        QCOMPARE(texts.size(), 3);
        QVERIFY2(texts.join(u'\n').contains(QStringLiteral("Канал 2")),
                 qPrintable(texts.join(u'\n')));
        const auto due = [](int daysAgo) {
            return QDate::currentDate().addDays(90 - daysAgo).toString(u"dd.MM.yyyy");
        };
        QVERIFY2(
            texts.contains(
                QStringLiteral("Канал 2: калибровка продлена: срок %1 → %2").arg(due(10), due(2))),
            qPrintable(texts.join(u'\n')));
        QVERIFY(pane.isMarked(channelColumn(1), int(ChannelRow::DaysToCalibration)));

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
        // The analyser and the range, not the day of the export.
        QCOMPARE(m_app.prompts.proposed.last(), QStringLiteral("History_10203040_с_02_01_2024"));
        QCOMPARE(m_app.prompts.detailsAsked, detailsAsked);
        QCOMPARE(m_app.prompts.detailsOrders,
                 QList<DetailsOrder>(detailsAsked, DetailsOrder::FromName));
        m_app.prompts.detailsOrders.clear();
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
            // Not an empty history: a file that is not there, named.
            QCOMPARE(w->DevicesStatus->text(), HistoryReader::MissingFileText.arg(missing));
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
        HistoryWindow w(m_app.session.log(), m_app.session.locale(), m_app.styles, m_app.prompts,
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

    // A date typed whole is that date, however the box was left by the digits before; years
    // outside those an analyser's records can have are not taken.
    void typedDates_data() {
        QTest::addColumn<QDate>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected"); // invalid: any date in the range
        const QDate february(2024, 2, 13);
        QTest::newRow("whole date over the day") << february << "07.09.2026" << QDate(2026, 9, 7);
        QTest::newRow("day that starts like the old one")
            << february << "01.02.2024" << QDate(2024, 2, 1);
        QTest::newRow("short parts") << february << "7.9.2025" << QDate(2025, 9, 7);
        QTest::newRow("short day, whole month") << february << "3.11.2024" << QDate(2024, 11, 3);
        QTest::newRow("last day of a year") << february << "31.12.2024" << QDate(2024, 12, 31);
        QTest::newRow("leap day") << QDate(2025, 5, 5) << "29.02.2024" << QDate(2024, 2, 29);
        QTest::newRow("year too late") << february << "01.01.9202" << QDate();
        QTest::newRow("year too early") << february << "01.01.1999" << QDate();
    }

    void typedDates() {
        QFETCH(QDate, before);
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        TypedDateEdit edit;
        edit.setDate(before);
        edit.show();
        QApplication::setActiveWindow(&edit);
        edit.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        QSignalSpy changed(&edit, &QDateEdit::dateChanged);
        edit.setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(&edit, typed);
        QTest::keyClick(&edit, Qt::Key_Return);
        if (expected.isValid()) {
            QCOMPARE(edit.date(), expected);
            // No part typed on the way is told as a date of its own.
            QVERIFY(!changed.isEmpty());
            for (const QList<QVariant> &told : std::as_const(changed))
                QCOMPARE(told.first().toDate(), expected);
        }
        QVERIFY2(edit.date() >= TypedDateEdit::earliest() && edit.date() <= TypedDateEdit::latest(),
                 qPrintable(edit.date().toString(Qt::ISODate)));
        QCOMPARE(edit.minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(edit.maximumDate(), QDate(QDate::currentDate().year() + 1, 12, 31));
    }

    // Ticking an end of the range starts it from the analyser's first or last record.
    void rangeStartsFromTheRecords_data() {
        QTest::addColumn<bool>("fromEnd");
        QTest::newRow("с: the first record") << true;
        QTest::newRow("по: the last record") << false;
    }

    void rangeStartsFromTheRecords() {
        QFETCH(bool, fromEnd);
        const auto w = window(m_url);
        waitIdle(*w);
        QVERIFY(w->chooseDevice(RecentId));
        waitIdle(*w);
        QCheckBox *on = fromEnd ? w->FromOn : w->ToOn;
        on->click();
        const std::optional<QDate> chosen = fromEnd ? w->from() : w->to();
        // Events 0..99 and 30000..30099, measurements 0..9 and 500..509.
        QCOMPARE(chosen, std::optional(fromEnd ? recordDate(0) : recordDate(30099)));
        // Another analyser: an end ticked keeps what the operator has.
        QVERIFY(w->chooseDevice(OldId));
        waitIdle(*w);
        QCOMPARE(fromEnd ? w->from() : w->to(), chosen);
        const std::optional<QDate> other = fromEnd ? w->to() : w->from();
        QVERIFY(!other);
        QCOMPARE((fromEnd ? w->ToDate : w->FromDate)->date(),
                 fromEnd ? recordDate(19) : recordDate(0));
    }

    // The window names its database as people may see it and tells a file not there yet from
    // an empty history.
    void namesItsDatabase_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("devicesStatus"); // empty: not compared
        const QString missing = m_dir.filePath(QStringLiteral("none.sqlite"));
        QTest::newRow("file") << m_url << m_url.mid(int(qstrlen("sqlite:")))
                              << HistoryWindow::DevicesText.arg(2);
        QTest::newRow("file not there") << QStringLiteral("sqlite:") + missing << missing
                                        << HistoryReader::MissingFileText.arg(missing);
        QTest::newRow("server with a password")
            << QStringLiteral("postgresql://zuv:s3cret@127.0.0.1:1/journal")
            << QStringLiteral("127.0.0.1:1/journal") << QString();
    }

    void namesItsDatabase() {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QFETCH(QString, devicesStatus);
        const auto w = window(url);
        waitIdle(*w);
        const QString label = w->DatabaseLabel->text();
        QVERIFY2(label.startsWith(HistoryWindow::DatabaseText.arg(QString())), qPrintable(label));
        QVERIFY2(label.contains(shown), qPrintable(label));
        QVERIFY2(!label.contains(QStringLiteral("s3cret")), qPrintable(label));
        QVERIFY(w->DatabaseLabel->isVisible());
        if (!devicesStatus.isEmpty())
            QCOMPARE(w->DevicesStatus->text(), devicesStatus);
        QVERIFY2(!w->DevicesStatus->text().contains(QStringLiteral("s3cret")),
                 qPrintable(w->DevicesStatus->text()));
    }

    // Every list sorts by any column, by the column's value (a count as a number, the due date
    // as a date); choosing a row then chooses the analyser shown there.
    void listSortsByEveryColumn_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascending");
        const QStringList byId{RecentId, OldId};
        const QStringList oldFirst{OldId, RecentId};
        QTest::newRow("identifier") << int(DeviceListModel::Identifier) << byId;
        QTest::newRow("last download") << int(DeviceListModel::LastDownload) << oldFirst;
        QTest::newRow("downloads") << int(DeviceListModel::Downloads) << oldFirst;
        QTest::newRow("events") << int(DeviceListModel::Events) << oldFirst;
        QTest::newRow("measurements") << int(DeviceListModel::Measurements) << oldFirst;
        QTest::newRow("calibration due") << int(DeviceListModel::NearestCalibration) << oldFirst;
    }

    void listSortsByEveryColumn() {
        QFETCH(int, column);
        QFETCH(QStringList, ascending);
        const auto w = window(m_url);
        waitIdle(*w);
        QTest::mouseClick(
            w->Devices->horizontalHeader()->viewport(), Qt::LeftButton, {},
            QPoint(w->Devices->horizontalHeader()->sectionViewportPosition(column) + 5, 5));
        QCOMPARE(w->Devices->horizontalHeader()->sortIndicatorSection(), column);
        const QStringList first = shownOrder(*w);
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QVERIFY2(first == ascending || first == descending, qPrintable(first.join(u' ')));
        w->Devices->sortByColumn(column, Qt::AscendingOrder);
        QCOMPARE(shownOrder(*w), ascending);
        w->Devices->sortByColumn(column, Qt::DescendingOrder);
        QCOMPARE(shownOrder(*w), descending);
        w->Devices->setCurrentIndex(w->Devices->model()->index(0, 0));
        waitIdle(*w);
        QVERIFY2(w->DeviceTitle->text().contains(descending.first()),
                 qPrintable(w->DeviceTitle->text()));
        if (column == DeviceListModel::NearestCalibration)
            QCOMPARE(w->deviceList()->index(0, column).data(DeviceListModel::SortRole).metaType(),
                     QMetaType::fromType<QDate>());
    }

    // The downloads sort too; the gap row, which tells what happened between two downloads
    // next to each other in time, is there only in their own order.
    void downloadsSortWithTheirGapInTimeOrder_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("newestRow");
        QTest::newRow("time, oldest first")
            << int(DownloadListModel::Time) << int(Qt::AscendingOrder) << 3 << 2;
        QTest::newRow("time, newest first")
            << int(DownloadListModel::Time) << int(Qt::DescendingOrder) << 2 << 0;
        QTest::newRow("command") << int(DownloadListModel::Command) << int(Qt::AscendingOrder) << 2
                                 << -1;
        QTest::newRow("new events")
            << int(DownloadListModel::NewEvents) << int(Qt::DescendingOrder) << 2 << -1;
        QTest::newRow("not sorted") << -1 << int(Qt::AscendingOrder) << 3 << 2;
    }

    void downloadsSortWithTheirGapInTimeOrder() {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(int, rows);
        QFETCH(int, newestRow);
        const auto w = window(m_url);
        waitIdle(*w);
        QVERIFY(w->chooseDevice(RecentId));
        waitIdle(*w);
        w->DownloadsView->sortByColumn(column, Qt::SortOrder(order));
        const QAbstractItemModel *shown = w->DownloadsView->model();
        QCOMPARE(shown->rowCount(), rows);
        for (int row = 0; row < rows; ++row) {
            const bool gap = shown->index(row, 0).data().toString().startsWith(
                QStringLiteral("Между выгрузками"));
            QCOMPARE(w->DownloadsView->columnSpan(row, 0),
                     gap ? int(DownloadListModel::ColumnCount) : 1);
        }
        if (newestRow >= 0) {
            w->DownloadsView->setCurrentIndex(shown->index(newestRow, 0));
            QCOMPARE(w->Timeline->current(), 1);
            w->DownloadsView->setCurrentIndex(shown->index(newestRow == 0 ? rows - 1 : 0, 0));
            QCOMPARE(w->Timeline->current(), 0);
        }
    }

    // The events sort by any column: the number as a number, the date and time by the record's
    // clock, the texts as texts; the order holds when the range changes.
    void eventsSortByEveryColumn_data() {
        QTest::addColumn<int>("column");
        QTest::newRow("number") << int(EventColumn::Number);
        QTest::newRow("type") << int(EventColumn::Type);
        QTest::newRow("gas") << int(EventColumn::Gas);
        QTest::newRow("date") << int(EventColumn::Date);
        QTest::newRow("time") << int(EventColumn::Time);
    }

    void eventsSortByEveryColumn() {
        QFETCH(int, column);
        const auto w = window(m_url);
        waitIdle(*w);
        QVERIFY(w->chooseDevice(RecentId));
        waitIdle(*w);
        QTableView *table = w->Events->Table;
        const HistoryRecordsModel &model = *w->Events->model();
        const auto keyOf = [&](int row) -> QVariant {
            const int record = model.recordIndex(row);
            if (column == EventColumn::Date || column == EventColumn::Time)
                return model.records()->clock(record)->toSecsSinceEpoch();
            const QString text = model.index(row, column).data().toString();
            return column == EventColumn::Number ? QVariant(text.toInt()) : QVariant(text);
        };
        const auto inOrder = [&](bool ascending) {
            for (int row = 1; row < model.rowCount(); ++row) {
                const QVariant a = keyOf(row - 1);
                const QVariant b = keyOf(row);
                const int order = a.typeId() == QMetaType::QString
                                      ? QString::localeAwareCompare(a.toString(), b.toString())
                                      : (a.toLongLong() < b.toLongLong()   ? -1
                                         : a.toLongLong() > b.toLongLong() ? 1
                                                                           : 0);
                if (ascending ? order > 0 : order < 0)
                    return false;
            }
            return true;
        };
        table->sortByColumn(column, Qt::DescendingOrder);
        QCOMPARE(model.rowCount(), 200);
        QVERIFY(inOrder(false));
        table->sortByColumn(column, Qt::AscendingOrder);
        QVERIFY(inOrder(true));
        w->FromOn->setChecked(true);
        w->FromDate->setDate(recordDate(30000));
        QCOMPARE(model.rowCount(), 100);
        QVERIFY(inOrder(true));
        if (column == EventColumn::Number)
            QCOMPARE(model.index(0, column).data().toString(), QStringLiteral("30000"));
    }

    // A report's table sorts each column as its kind reads: numbers as numbers, dates and
    // moments as such ("не позднее" dates and a day without its time among them), texts as
    // texts; a third click (no sort column) brings back the report's own order.
    void reportsSortByTheirColumnKinds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("cells"); // in the report's order
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("numbers") << int(CellKind::Number) << QStringList{"10", "9", "2,5"}
                                 << QStringList{"2,5", "9", "10"};
        QTest::newRow("dates") << int(CellKind::Date)
                               << QStringList{"не позднее 15.09.2025", "01.10.2025", "20.01.2024"}
                               << QStringList{"20.01.2024", "не позднее 15.09.2025", "01.10.2025"};
        QTest::newRow("moments") << int(CellKind::DateTime)
                                 << QStringList{"02.01.2025 08:00:00", "10.12.2024 09:00:00",
                                                "02.01.2025"}
                                 << QStringList{"10.12.2024 09:00:00", "02.01.2025",
                                                "02.01.2025 08:00:00"};
        QTest::newRow("texts") << int(CellKind::Text) << QStringList{"б", "А", "в"}
                               << QStringList{"А", "б", "в"};
    }

    void reportsSortByTheirColumnKinds() {
        QFETCH(int, kind);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, ascending);
        std::vector<QStringList> rows{{QStringLiteral("Столбец")}};
        for (const QString &cell : cells)
            rows.push_back({cell});
        HistoryReportPanel panel;
        panel.setReport(
            ReportTable(QStringLiteral("Отчёт"), GridTexts(1, rows), {}, {CellKind(kind)}));
        QVERIFY(!panel.Table->tabKeyNavigation());
        const auto shown = [&] {
            QStringList texts;
            for (int row = 0; row < panel.Table->model()->rowCount(); ++row)
                texts << panel.Table->model()->index(row, 0).data().toString();
            return texts;
        };
        QCOMPARE(shown(), cells);
        panel.Table->sortByColumn(0, Qt::AscendingOrder);
        QCOMPARE(shown(), ascending);
        panel.Table->sortByColumn(0, Qt::DescendingOrder);
        std::reverse(ascending.begin(), ascending.end());
        QCOMPARE(shown(), ascending);
        panel.Table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        QCOMPARE(shown(), cells);
    }

    // Tab leaves a list for the next control, and the list's choice stays; every button, box
    // and page has a mnemonic of its own.
    void keyboardWalksTheWindow() {
        const auto w = window(m_url);
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        waitIdle(*w);
        QVERIFY(w->chooseDevice(OldId));
        waitIdle(*w);
        for (QAbstractItemView *view : w->findChildren<QAbstractItemView *>())
            QVERIFY2(!view->tabKeyNavigation(), qPrintable(view->objectName()));
        w->Devices->setFocus();
        const QString chosen = w->device();
        QTest::keyClick(w->Devices, Qt::Key_Tab);
        QVERIFY(!w->Devices->hasFocus());
        QCOMPARE(w->device(), chosen);

        QHash<QChar, QString> taken;
        QStringList captions;
        for (const QAbstractButton *button : w->findChildren<QAbstractButton *>())
            if (!button->text().isEmpty())
                captions << button->text();
        for (int page = 0; page < w->Pages->count(); ++page)
            captions << w->Pages->tabText(page);
        for (const QLabel *label : w->findChildren<QLabel *>())
            if (label->buddy())
                captions << label->text();
        for (const QString &caption : captions) {
            const QChar key = mnemonicOf(caption);
            QVERIFY2(!key.isNull(), qPrintable(caption + QStringLiteral(": no mnemonic")));
            QVERIFY2(!taken.contains(key),
                     qPrintable(caption + QStringLiteral(" and ") + taken.value(key)));
            taken.insert(key, caption);
        }
    }

    // The window opens inside the screen's room for windows, its lists in a splitter.
    void opensInsideTheScreen() {
        const auto w = window(m_url);
        waitIdle(*w);
        const QRect room = w->screen()->availableGeometry();
        if (room.width() >= HistoryWindow::DefaultSize.width() &&
            room.height() >= HistoryWindow::DefaultSize.height())
            QCOMPARE(w->size(), HistoryWindow::DefaultSize);
        else
            QVERIFY2(room.contains(w->frameGeometry()) ||
                         w->size() ==
                             w->minimumSizeHint().expandedTo(w->size().boundedTo(room.size())),
                     qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                    .arg(w->width())
                                    .arg(w->height())
                                    .arg(room.width())
                                    .arg(room.height())));
        QCOMPARE(w->Splitter->indexOf(w->Devices->parentWidget()), 0);

        // At the default size the channel table shows every channel and row without scrolling.
        w->resize(HistoryWindow::DefaultSize);
        QVERIFY(w->chooseDevice(RecentId));
        waitIdle(*w);
        w->Pages->setCurrentWidget(w->MainData);
        QApplication::processEvents();
        const GridView *channels = w->MainData->OsnData;
        QVERIFY(channels->isVisible());
        QVERIFY(!channels->horizontalScrollBar()->isVisible());
        QVERIFY(!channels->verticalScrollBar()->isVisible());
    }

    // A store of the desktop's own shows in the open window without «Обновить»: the list with
    // the new analyser, the one chosen still chosen and the list where it was scrolled to.
    void refreshesWhenTheDesktopStores() {
        QTemporaryDir dataDir;
        qputenv("XDG_DATA_HOME", dataDir.path().toLocal8Bit());
        const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
        const QString url = m_histories.newUrl(QStringLiteral("sqlite"));
        {
            QString error;
            const auto store = HistoryStore::open(*HistoryUrl::parse(url, nullptr), &error);
            for (quint32 n = 0; n < 30; ++n)
                QVERIFY2(store && store->store(download(0x0A0B0C0A + n, 0, 4), &error),
                         qPrintable(error));
        }
        AppFixture app;
        TForm1 form(app.session, app.link, app.styles, app.prompts);
        DesktopHistory history(app.session);
        form.setHistory(&history);
        history.setDatabase(url);
        form.NHistoryWindowClick();
        auto *w = form.findChild<HistoryWindow *>();
        QVERIFY(w);
        waitIdle(*w);
        QCOMPARE(w->deviceList()->rowCount(), 30);
        w->resize(HistoryWindow::DefaultSize);
        QVERIFY(w->chooseDevice(QStringLiteral("10111227")));
        waitIdle(*w);
        const QString chosen = w->device();
        QScrollBar *scroll = w->Devices->verticalScrollBar();
        QVERIFY(scroll->maximum() > 2);
        scroll->setValue(2);

        form.Bluet1Click();
        app.clock.advance(Link::ScanTimeMs + 10);
        form.Button1Click();
        app.clock.advance(2000);
        QSignalSpy committed(&history, &DesktopHistory::storeCommitted);
        form.Button3Click();
        app.clock.advance(3000);
        QVERIFY(committed.wait(20000));
        QTRY_COMPARE_WITH_TIMEOUT(w->deviceList()->rowCount(), 31, 20000);
        waitIdle(*w);
        QCOMPARE(w->device(), chosen);
        QCOMPARE(scroll->value(), 2);
        QCOMPARE(w->downloadList()->rowCount(), 1);
        w->close();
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
        QCOMPARE(withoutMnemonic(form.NHistoryWindow->text()), QStringLiteral("Открыть историю…"));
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

    // The timeline's time labels for downloads close together and far apart: round times as
    // the charts choose them, never one twice, each under the axis.
    void timelineLabelsNeverRepeat_data() {
        QTest::addColumn<QList<QDateTime>>("clocks"); // the computer's clock at each download
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("firstLabel");
        const auto at = [](int year, int month, int day, int hour, int minute, int second = 0) {
            return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
        };
        QList<QDateTime> minutes;
        for (int k = 0; k < 5; ++k)
            minutes << at(2026, 12, 13, 13, 26 + k, 5);
        QTest::newRow("a minute apart") << minutes << 1100 << QStringLiteral("13.12.2026 13:27");
        QTest::newRow("a minute apart, narrow")
            << minutes << 400 << QStringLiteral("13.12.2026 13:28");
        QList<QDateTime> seconds;
        for (int k = 0; k < 5; ++k)
            seconds << at(2026, 12, 13, 13, 26, 10 * k);
        QTest::newRow("seconds apart") << seconds << 1100 << QStringLiteral("13.12.2026 13:26:00");
        QTest::newRow("across midnight")
            << QList<QDateTime>{at(2026, 12, 13, 23, 58), at(2026, 12, 14, 0, 2)} << 1100
            << QStringLiteral("13.12 23:58");
        QTest::newRow("days apart")
            << QList<QDateTime>{at(2026, 12, 1, 9, 0), at(2026, 12, 5, 10, 0),
                                at(2026, 12, 13, 13, 26)}
            << 1100 << QStringLiteral("03.12");
        QTest::newRow("months apart")
            << QList<QDateTime>{at(2026, 1, 15, 9, 0), at(2026, 4, 2, 10, 0),
                                at(2026, 12, 13, 13, 26)}
            << 1100 << QStringLiteral("03.2026");
        QTest::newRow("one download") << QList<QDateTime>{at(2026, 12, 13, 13, 26, 40)} << 1100
                                      << QStringLiteral("13.12.2026 13:26");
        QTest::newRow("two at one moment")
            << QList<QDateTime>{at(2026, 12, 13, 13, 26), at(2026, 12, 13, 13, 26)} << 1100
            << QStringLiteral("13.12.2026 13:26");
    }

    void timelineLabelsNeverRepeat() {
        QFETCH(QList<QDateTime>, clocks);
        QFETCH(int, width);
        QFETCH(QString, firstLabel);
        QList<HistoryStore::DownloadSummary> downloads;
        for (const QDateTime &clock : clocks) {
            HistoryStore::DownloadSummary d;
            // Stored in UTC with the computer's offset, three hours east.
            d.hostTimeUtc = clock.addSecs(-3 * 3600);
            d.utcOffsetSeconds = 3 * 3600;
            downloads << d;
        }
        DownloadTimeline timeline(m_app.styles);
        timeline.resize(width, timeline.sizeHint().height());
        timeline.setDownloads(downloads);
        const std::vector<TimeTick> labels = timeline.axisLabels();
        QVERIFY(!labels.empty());
        QCOMPARE(labels.front().label, firstLabel);
        QSet<QString> seen;
        for (const TimeTick &tick : labels) {
            QVERIFY2(!seen.contains(tick.label), qPrintable(tick.label));
            seen.insert(tick.label);
            QVERIFY(tick.at >= double(clocks.front().toMSecsSinceEpoch()));
            QVERIFY(tick.at <= double(clocks.back().toMSecsSinceEpoch()));
        }
    }
};

QTEST_MAIN(TestHistoryWindow)
#include "test_history_window.moc"
