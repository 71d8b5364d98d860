// The history window's record panels over a history filled by the real store code: their tables
// against the main window's tables of the same records read from the analyser, the colours of
// the events, the date range and the alarms-only filter, records without a date, and the
// measurement charts with the thresholds of the main data in force.

#include "app/charts/channel_chart.h"
#include "app/history/history_events_panel.h"
#include "app/history/history_measurements_panel.h"
#include "app/history/history_records.h"
#include "app/history/history_records_model.h"
#include "app/widgets/style_manager.h"
#include "chart_pointer.h"
#include "charts/chart_texts.h"
#include "charts/measurement_series.h"
#include "decode/alarm_decoder.h"
#include "decode/arhiv_decoder.h"
#include "decode/data_tables.h"
#include "decode/event_codes.h"
#include "decode/osn_decoder.h"
#include "history/history_store.h"
#include "history_databases.h"
#include "history_samples.h"

#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <cmath>

using namespace history_samples;

namespace {

constexpr quint32 kAnalyser = 0x01020304;
const QLocale russian(QLocale::Russian, QLocale::Russia);

QByteArray bcdTriple(int a, int b, int c) {
    QByteArray bytes;
    for (const int value : {a, b, c})
        bytes += bcd(value);
    return bytes;
}

// An event record: number, code, gas, then the date and time bytes as given.
QByteArray eventBytes(int number, int code, const QByteArray &date, const QByteArray &time) {
    QByteArray record;
    record += char(number >> 8);
    record += char(number & 0xFF);
    record += char(code);
    record += char(1 + number % 20);
    return record + date + time;
}

QByteArray day(int d, int m) {
    return bcdTriple(d, m, 25);
}

// A download of the analyser holding exactly these records, with their archives' answers.
Download downloadOf(const QList<QByteArray> &events, const QList<QByteArray> &measurements,
                    const QDateTime &hostTime = QDateTime(QDate(2025, 6, 1), QTime(9, 0), Qt::UTC),
                    const QByteArray &mainData = mainDataAnswer(kAnalyser)) {
    Download d = download(kAnalyser, 1, 0, 1, 0, hostTime);
    d.mainDataAnswer = mainData;
    d.answers = {answerOf(AnalyserCommand::MainData, mainData)};
    d.events = events;
    d.measurements = measurements;
    appendArchiveAnswers(d, AnalyserCommand::EventArchive, 'K', d.events, EventsPerBlock);
    appendArchiveAnswers(d, AnalyserCommand::MeasurementArchive, 'M', d.measurements,
                         MeasurementsPerBlock);
    return d;
}

// The main window's tables after reading the download's answers.
void readAnswers(const Download &d, DataTables &tables) {
    RazborOsnData(d.mainDataAnswer, tables.OsnPribor, tables.OsnData, russian);
    for (const Download::Answer &answer : d.answers) {
        QByteArray bytes;
        for (const auto &notification : answer.notifications)
            bytes += notification.bytes;
        const auto keep = [](const QStringList &) { return true; };
        if (answer.command == AnalyserCommand::EventArchive)
            RazborAlarmData(bytes, tables.AlarmTable, russian, keep);
        else if (answer.command == AnalyserCommand::MeasurementArchive)
            RazborArhivData(bytes, tables.ArhivData, russian, keep);
    }
}

QList<QStringList> modelRows(const QAbstractItemModel &model) {
    QList<QStringList> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.index(r, c).data().toString();
        rows << cells;
    }
    return rows;
}

QList<QStringList> tableRows(const StringGrid &grid) {
    QList<QStringList> rows;
    for (int r = StringGrid::FirstDataRow; r < grid.rows(); ++r)
        rows << grid.row(r);
    return rows;
}

// Measurement records with readings, sensor failures and missing values, some of them with a
// date or a time that is none.
QList<QByteArray> measurementRecords(int count) {
    QList<QByteArray> records;
    for (int serial = 1; serial <= count; ++serial) {
        QByteArray record = measurementRecord(serial, 1 + serial % 5);
        const qsizetype value = measurementGroupAt(0) + GroupValueAt;
        if (serial % 17 == 0) {
            record[value] = char(SensorFailureWord >> 8);
            record[value + 1] = char(SensorFailureWord & 0xFF);
        } else if (serial % 23 == 0) {
            record[value] = char(NoValueByte);
        }
        const qsizetype dateAt = measurementDateAt(quint8(record[MeasurementSensorCountAt]));
        if (serial % 41 == 0)
            record[dateAt] = char(0x1F); // no day
        else if (serial % 43 == 0)
            record[dateAt + DateSize] = char(0x25); // no hour
        records << record;
    }
    return records;
}

bool sameValues(const std::vector<double> &a, const std::vector<double> &b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](double x, double y) {
        return (std::isnan(x) && std::isnan(y)) || x == y;
    });
}

} // namespace

class TestHistoryRecords : public QObject {
    Q_OBJECT

    TestHistories m_histories;
    std::unique_ptr<HistoryStore> m_store;
    QString m_device;

    // A new SQLite history holding the downloads, stored in turn.
    void storeDownloads(const QList<Download> &downloads) {
        QString error;
        const auto url = HistoryUrl::parse(m_histories.newUrl(QStringLiteral("sqlite")), &error);
        QVERIFY2(url, qPrintable(error));
        m_store = HistoryStore::open(*url, &error);
        QVERIFY2(m_store, qPrintable(error));
        for (const Download &d : downloads) {
            const auto report = m_store->store(d, &error);
            QVERIFY2(report, qPrintable(error));
            m_device = report->device;
        }
    }

    SharedHistoryRecords load(ArchiveKind kind) {
        QString error;
        SharedHistoryRecords records = loadHistoryRecords(*m_store, kind, m_device, &error);
        if (!records)
            qWarning() << error;
        return records;
    }

private slots:
    void eventRowsAreTheEventTables();
    void measurementRowsAreTheMeasurementTables();
    void eventTextsInTheirColours_data();
    void eventTextsInTheirColours();
    void eventFilter_data();
    void eventFilter();
    void faultFilter_data();
    void faultFilter();
    void measurementRange();
    void chartsBreakAtNightsAndShowReadings();
    void thresholdsInForce_data();
    void thresholdsInForce();
    void failedLoadSaysWhy();
};

void TestHistoryRecords::eventRowsAreTheEventTables() {
    // Every event code, one beyond the table, and dates and times that are none.
    QList<QByteArray> events;
    for (int code = 0; code <= 35; ++code)
        events << eventBytes(code, code, day(1 + code % 28, 3), bcdTriple(code % 24, 5, 9));
    events << eventBytes(40, 2, QByteArray("\x1F\x03\x25", 3), bcdTriple(10, 0, 0))
           << eventBytes(41, 3, day(5, 3), QByteArray("\x99\x61\x00", 3));
    const Download d = downloadOf(events, {});
    storeDownloads({d});
    DataTables read;
    readAnswers(d, read);

    StyleManager styles;
    HistoryEventsPanel panel(styles);
    panel.setRecords(load(ArchiveKind::Events));
    QCOMPARE(modelRows(*panel.model()), tableRows(read.AlarmTable));
    const QStringList headers = read.AlarmTable.row(StringGrid::HeaderRow);
    for (int c = 0; c < headers.size(); ++c)
        QCOMPARE(panel.model()->headerData(c, Qt::Horizontal).toString(), headers[c].trimmed());
    QCOMPARE(panel.CountLabel->text(), QStringLiteral("Показано событий: 38 из 38"));
}

void TestHistoryRecords::measurementRowsAreTheMeasurementTables() {
    const Download d = downloadOf({}, measurementRecords(300));
    storeDownloads({d});
    DataTables read;
    readAnswers(d, read);

    StyleManager styles;
    HistoryMeasurementsPanel panel(styles, russian);
    panel.show();
    panel.setRecords(load(ArchiveKind::Measurements), *m_store->mainDataHistory(m_device, nullptr));
    QCOMPARE(modelRows(*panel.model()), tableRows(read.ArhivData));
    QCOMPARE(panel.CountLabel->text(), QStringLiteral("Показано записей измерений: 300 из 300"));

    // The charts draw what the main window's charts draw of the same read.
    const MeasurementSeries expected = measurementSeries(read.ArhivData, read.OsnData, russian);
    const MeasurementSeries &shown = *panel.series();
    QCOMPARE(shown.times, expected.times);
    QCOMPARE(shown.undatedRecords, expected.undatedRecords);
    QCOMPARE(shown.undatedRecords, 13); // 7 without a day, 6 without an hour
    QCOMPARE(shown.channels.size(), expected.channels.size());
    for (size_t i = 0; i < shown.channels.size(); ++i) {
        const ChannelSeries &a = shown.channels[i];
        const ChannelSeries &b = expected.channels[i];
        QCOMPARE(a.channel, b.channel);
        QCOMPARE(a.gas, b.gas);
        QCOMPARE(a.unit, b.unit);
        QVERIFY(sameValues(a.values, b.values));
        QCOMPARE(a.failures, b.failures);
        QCOMPARE(a.lowerThreshold, b.lowerThreshold);
        QCOMPARE(a.upperThreshold, b.upperThreshold);
    }
    QVERIFY(!shown.channels.front().failures.empty());
    QCOMPARE(panel.charts().size(), qsizetype(shown.channels.size()));
    QCOMPARE(panel.UndatedLabel->text(),
             QStringLiteral("Записей без верных даты или времени: 13; на графиках их нет."));
}

void TestHistoryRecords::eventTextsInTheirColours_data() {
    QTest::addColumn<bool>("light");
    QTest::newRow("light") << true;
    QTest::newRow("dark") << false;
}

void TestHistoryRecords::eventTextsInTheirColours() {
    QFETCH(bool, light);
    // Red, green, blue, yellow, purple, orange, teal, dark green, the theme's colour (a link
    // error, an unknown code).
    const QList<int> codes{2, 0, 17, 10, 11, 12, 22, 7, 21, 40};
    QList<QByteArray> events;
    for (int i = 0; i < codes.size(); ++i)
        events << eventBytes(i, codes[i], day(1, 3), bcdTriple(8, i, 0));
    storeDownloads({downloadOf(events, {})});

    StyleManager styles;
    styles.setStyle(light ? StyleManager::lightName() : StyleManager::darkName());
    HistoryEventsPanel panel(styles);
    panel.resize(900, 500);
    panel.setRecords(load(ArchiveKind::Events));
    panel.show();
    const QImage picture = panel.Table->viewport()->grab().toImage();
    const QColor background = light ? Qt::white : Qt::black;
    for (int row = 0; row < codes.size(); ++row) {
        const QString text = panel.model()->index(row, EventColumn::Type).data().toString();
        const std::optional<Rgb> fixed = eventColourRgb(eventTextColour(text));
        const QColor expected = fixed ? QColor(fixed->red, fixed->green, fixed->blue)
                                      : (light ? QColor(Qt::black) : QColor(Qt::white));
        const QRect cell = panel.Table->visualRect(panel.model()->index(row, EventColumn::Type));
        QVERIFY(!cell.isEmpty());
        int textPixels = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                textPixels += picture.pixelColor(x, y) == expected;
        QVERIFY2(textPixels > 10, qPrintable(text));
        QCOMPARE(picture.pixelColor(cell.right() - 2, cell.center().y()), background);
    }
}

void TestHistoryRecords::eventFilter_data() {
    QTest::addColumn<std::optional<QDate>>("from");
    QTest::addColumn<std::optional<QDate>>("to");
    QTest::addColumn<bool>("alarmsOnly");
    QTest::addColumn<QList<int>>("shown"); // the events' numbers

    const std::optional<QDate> none;
    const auto march = [](int d) { return std::optional(QDate(2025, 3, d)); };
    QTest::newRow("everything") << none << none << false << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("alarms, also undated") << none << none << true << QList<int>{0, 2, 4, 5, 6};
    QTest::newRow("from, inclusive") << march(1) << none << false << QList<int>{0, 1, 2, 3, 5, 7};
    QTest::newRow("to, inclusive") << none << march(1) << false << QList<int>{0, 1, 6};
    QTest::newRow("one day") << march(2) << march(2) << false << QList<int>{2, 7};
    QTest::newRow("days of alarms") << march(2) << march(4) << true << QList<int>{2, 5};
    QTest::newRow("after everything") << march(5) << none << false << QList<int>{};
    QTest::newRow("from after to") << march(3) << march(2) << false << QList<int>{};
}

void TestHistoryRecords::eventFilter() {
    QFETCH(std::optional<QDate>, from);
    QFETCH(std::optional<QDate>, to);
    QFETCH(bool, alarmsOnly);
    QFETCH(QList<int>, shown);
    // Alarms: 2, 15, 16, 18 and 3; the others are not. Event 4 has no date; event 7 a date but
    // no time.
    const QList<QByteArray> events{
        eventBytes(0, 2, day(1, 3), bcdTriple(8, 0, 0)),
        eventBytes(1, 1, day(1, 3), bcdTriple(9, 0, 0)),
        eventBytes(2, 15, day(2, 3), bcdTriple(8, 0, 0)),
        eventBytes(3, 5 + 2, day(3, 3), bcdTriple(8, 0, 0)),
        eventBytes(4, 16, QByteArray("\x00\x03\x25", 3), bcdTriple(8, 0, 0)),
        eventBytes(5, 18, day(4, 3), bcdTriple(8, 0, 0)),
        eventBytes(6, 3, day(28, 2), bcdTriple(23, 59, 59)),
        eventBytes(7, 0, day(2, 3), bcdTriple(24, 0, 0)),
    };
    storeDownloads({downloadOf(events, {})});

    StyleManager styles;
    HistoryEventsPanel panel(styles);
    panel.setRecords(load(ArchiveKind::Events));
    panel.setAlarmsOnly(alarmsOnly);
    panel.setRange(from, to);
    QCOMPARE(panel.AlarmsOnlyBox->isChecked(), alarmsOnly);
    QList<int> numbers;
    for (int row = 0; row < panel.model()->rowCount(); ++row)
        numbers << panel.model()->index(row, EventColumn::Number).data().toInt();
    QCOMPARE(numbers, shown);
    QCOMPARE(panel.CountLabel->text(),
             QStringLiteral("Показано событий: %1 из 8").arg(shown.size()));

    // The range picks what the store itself picks for it.
    if (!alarmsOnly) {
        QList<int> stored;
        QVERIFY(m_store->forEachRecord(
            ArchiveKind::Events, m_device, from, to,
            [&stored](QByteArrayView record) {
                stored << int(quint8(record[1]));
                return true;
            },
            nullptr));
        QCOMPARE(numbers, stored);
    }

    // The operator's box does the same as the call.
    panel.AlarmsOnlyBox->click();
    QCOMPARE(panel.filter().alarmsOnly, !alarmsOnly);
    panel.setAlarmsOnly(alarmsOnly);
    QCOMPARE(panel.model()->rowCount(), shown.size());
}

void TestHistoryRecords::faultFilter_data() {
    QTest::addColumn<bool>("alarms");
    QTest::addColumn<bool>("faults");
    QTest::addColumn<std::optional<QDate>>("from");
    QTest::addColumn<QList<int>>("shown"); // the events' numbers
    const std::optional<QDate> none;
    QTest::newRow("faults: sensor, battery, pump closed and failing")
        << false << true << none << QList<int>{0, 1, 3, 4};
    QTest::newRow("faults and alarms") << true << true << none << QList<int>{0, 1, 3, 4, 6};
    QTest::newRow("alarms alone") << true << false << none << QList<int>{6};
    QTest::newRow("faults of a range")
        << false << true << std::optional(QDate(2025, 3, 2)) << QList<int>{3, 4};
    QTest::newRow("neither: every event")
        << false << false << none << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
}

// The faults of the analyser itself, alone or together with the alarms; a pump working normally,
// a memory error and a switching off are neither.
void TestHistoryRecords::faultFilter() {
    QFETCH(bool, alarms);
    QFETCH(bool, faults);
    QFETCH(std::optional<QDate>, from);
    QFETCH(QList<int>, shown);
    const QList<QByteArray> events{
        eventBytes(0, 6, day(1, 3), bcdTriple(8, 0, 0)),  // sensor error
        eventBytes(1, 10, day(1, 3), bcdTriple(9, 0, 0)), // low battery
        eventBytes(2, 22, day(1, 3), bcdTriple(9, 5, 0)), // the pump works normally
        eventBytes(3, 23, day(2, 3), bcdTriple(8, 0, 0)), // pump closed
        eventBytes(4, 24, day(3, 3), bcdTriple(8, 0, 0)), // pump error
        eventBytes(5, 9, day(3, 3), bcdTriple(9, 0, 0)),  // memory error
        eventBytes(6, 2, day(3, 3), bcdTriple(10, 0, 0)), // threshold 1
        eventBytes(7, 1, day(3, 3), bcdTriple(11, 0, 0)),
    };
    storeDownloads({downloadOf(events, {})});
    StyleManager styles;
    HistoryEventsPanel panel(styles);
    panel.setRecords(load(ArchiveKind::Events));
    panel.setAlarmsOnly(alarms);
    panel.setFaultsOnly(faults);
    panel.setRange(from, std::nullopt);
    QCOMPARE(panel.FaultsOnlyBox->isChecked(), faults);
    QList<int> numbers;
    for (int row = 0; row < panel.model()->rowCount(); ++row)
        numbers << panel.model()->index(row, EventColumn::Number).data().toInt();
    QCOMPARE(numbers, shown);
    // The operator's box does the same as the call.
    panel.FaultsOnlyBox->click();
    QCOMPARE(panel.filter().faultsOnly, !faults);
    panel.setFaultsOnly(faults);
    QCOMPARE(panel.model()->rowCount(), shown.size());
}

// The analyser off overnight: the line breaks there, as the exposure leaves that time
// uncovered; hovering over a reading shows its time and value in a tooltip.
void TestHistoryRecords::chartsBreakAtNightsAndShowReadings() {
    QList<QByteArray> records;
    for (const QDateTime &start :
         {QDateTime(QDate(2025, 3, 14), QTime(17, 0)), QDateTime(QDate(2025, 3, 15), QTime(8, 0))})
        for (int minute = 0; minute < 30; ++minute) {
            QByteArray record = measurementRecord(records.size() + 1, 1);
            record[measurementGroupAt(0) + GroupValueAt] = 0;
            record[measurementGroupAt(0) + GroupValueAt + 1] = char(100 + minute); // a reading
            record.chop(DateSize + TimeSize);
            appendClock(record, start.addSecs(60 * minute));
            records << record;
        }
    storeDownloads({downloadOf({}, records)});

    StyleManager styles;
    HistoryMeasurementsPanel panel(styles, russian);
    panel.resize(1000, 800);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.setRecords(load(ArchiveKind::Measurements), *m_store->mainDataHistory(m_device, nullptr));
    const MeasurementSeries &series = *panel.series();
    QCOMPARE(series.gaps, std::vector<size_t>{30});
    ChannelChart *chart = panel.charts().constFirst();
    QCOMPARE(chart->drawnLines().size(), 2);

    const ChannelSeries &channel = series.channels.front();
    moveMouse(chart, viewPoint(chart, {double(series.times[40]), channel.values[40]}));
    QCOMPARE(chart->hoverText(), readingText(series, channel, 40, russian));
    QVERIFY(chart->hoverText().startsWith(QStringLiteral("15.03.2025 08:10:00\n")));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), chart->hoverText());
    // The mouse rests: the tooltip stays (the chart's scene has no tooltips of its own to put in
    // its place).
    const QPoint at = viewPoint(chart, {double(series.times[40]), channel.values[40]});
    QHelpEvent rest(QEvent::ToolTip, at, chart->viewport()->mapToGlobal(at));
    QApplication::sendEvent(chart->viewport(), &rest);
    QTest::qWait(500);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), chart->hoverText());
}

void TestHistoryRecords::measurementRange() {
    // 600 records from 1 January 2024 00:07, seven minutes apart: to 3 January 22:00.
    QList<QByteArray> records;
    for (int serial = 1; serial <= 600; ++serial)
        records << measurementRecord(serial);
    storeDownloads({downloadOf({}, records)});
    StyleManager styles;
    HistoryMeasurementsPanel panel(styles, russian);
    panel.setRecords(load(ArchiveKind::Measurements), *m_store->mainDataHistory(m_device, nullptr));
    // Out of sight, the table follows at once and the charts when shown.
    panel.setRange(QDate(2024, 1, 2), QDate(2024, 1, 2));
    QCOMPARE(panel.series(), nullptr);
    panel.show();

    QCOMPARE(panel.model()->rowCount(), 206); // 00:02 (serial 206) to 23:57 (serial 411)
    QCOMPARE(panel.model()->index(0, MeasurementColumn::Number).data().toString(),
             QStringLiteral("206"));
    QCOMPARE(panel.series()->times.size(), size_t(206));
    QCOMPARE(panel.series()->times.front(),
             QDateTime(QDate(2024, 1, 2), QTime(0, 2)).toMSecsSinceEpoch());
    // Shown whole.
    QVERIFY(panel.view().from() < double(panel.series()->times.front()));
    QVERIFY(panel.view().to() > double(panel.series()->times.back()));
    QCOMPARE(panel.charts().size(), qsizetype(5));

    panel.setRange(QDate(2024, 2, 1), std::nullopt);
    QCOMPARE(panel.model()->rowCount(), 0);
    QCOMPARE(panel.charts().size(), qsizetype(0));
    QCOMPARE(panel.EmptyLabel->text(), QStringLiteral("За выбранные даты записей измерений нет."));
    QCOMPARE(panel.CountLabel->text(), QStringLiteral("Показано записей измерений: 0 из 600"));

    panel.setRecords(nullptr, {});
    QCOMPARE(panel.model()->rowCount(), 0);
    QCOMPARE(panel.CountLabel->text(), QStringLiteral("Показано записей измерений: 0 из 0"));
}

void TestHistoryRecords::thresholdsInForce_data() {
    QTest::addColumn<std::optional<QDate>>("from");
    QTest::addColumn<std::optional<QDate>>("to");
    QTest::addColumn<double>("lower");
    QTest::addColumn<int>("download"); // 0, 1, 2: which download's main data

    const std::optional<QDate> none;
    const auto january = [](int d) { return std::optional(QDate(2024, 1, d)); };
    QTest::newRow("before the first download") << none << january(1) << 2.0 << 0;
    QTest::newRow("after the second") << january(1) << january(2) << 3.0 << 1;
    QTest::newRow("after the third") << none << none << 4.0 << 2;
    QTest::newRow("a day after the third") << january(3) << january(3) << 4.0 << 2;
}

void TestHistoryRecords::thresholdsInForce() {
    QFETCH(std::optional<QDate>, from);
    QFETCH(std::optional<QDate>, to);
    QFETCH(double, lower);
    QFETCH(int, download);
    // Records from 1 January 2024 00:07 to 3 January 22:00; three downloads, at 2 January 03:00,
    // 2 January 15:00 and 3 January 15:00 on the computer's clock (UTC+3), the first channel's
    // lower threshold 2, then 3, then 4.
    QList<QByteArray> records;
    for (int serial = 1; serial <= 600; ++serial)
        records << measurementRecord(serial, 2);
    QList<Download> downloads;
    const QList<QDateTime> times{QDateTime(QDate(2024, 1, 2), QTime(0, 0), Qt::UTC),
                                 QDateTime(QDate(2024, 1, 2), QTime(12, 0), Qt::UTC),
                                 QDateTime(QDate(2024, 1, 3), QTime(12, 0), Qt::UTC)};
    for (int i = 0; i < 3; ++i) {
        QByteArray mainData = mainDataAnswer(kAnalyser);
        mainData[MainDataHeadSize + ChannelLowerThresholdAt + 1] = char(20 + 10 * i);
        writeFrameHead(mainData);
        downloads << downloadOf({}, records, times[i], mainData);
    }
    storeDownloads(downloads);
    const QList<MainDataRecord> mainData = *m_store->mainDataHistory(m_device, nullptr);
    QCOMPARE(mainData.size(), 3);

    StyleManager styles;
    HistoryMeasurementsPanel panel(styles, russian);
    panel.resize(900, 900);
    panel.show();
    panel.setRecords(load(ArchiveKind::Measurements), mainData);
    panel.setRange(from, to);
    QVERIFY(panel.thresholdsFrom());
    QCOMPARE(panel.thresholdsFrom()->downloadId, mainData[download].downloadId);
    QCOMPARE(panel.series()->channels.front().lowerThreshold, lower);
    QCOMPARE(panel.series()->channels.back().lowerThreshold, 2.0);
    QCOMPARE(panel.series()->channels.front().upperThreshold, 6.0);
    // The chart draws it across the range.
    const QList<QPointF> line = panel.charts().front()->lowerThreshold()->points();
    QVERIFY(!line.isEmpty());
    for (const QPointF &point : line)
        QCOMPARE(point.y(), lower);
    QCOMPARE(
        panel.ThresholdsLabel->text(),
        QStringLiteral("Пороги на графиках — из основных данных загрузки %1.")
            .arg(mainData[download].hostClock().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
}

void TestHistoryRecords::failedLoadSaysWhy() {
    storeDownloads({downloadOf({eventBytes(1, 2, day(1, 3), bcdTriple(8, 0, 0))}, {})});
    QString error;
    QVERIFY(!loadHistoryRecords(*m_store, ArchiveKind::Events, QStringLiteral("99999999"), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TestHistoryRecords)
#include "test_history_records.moc"
