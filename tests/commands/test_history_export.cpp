#include "commands/history_export.h"
#include "commands/history_report_tables.h"
#include "decode/alarm_decoder.h"
#include "decode/arhiv_decoder.h"
#include "decode/data_tables.h"
#include "decode/field_codecs.h"
#include "decode/osn_decoder.h"
#include "history/history_store.h"

#include "history_databases.h"
#include "history_samples.h"

#include <QTest>

#include <optional>

namespace {

namespace hs = history_samples;

using OptionalDate = std::optional<QDate>;

constexpr quint32 analyser = 0x00123456;

// The texts of a grid, a row each, the cells joined by " | ".
QStringList textsOf(const GridTexts &grid) {
    QStringList rows;
    for (int r = 0; r < grid.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.columns(); ++c)
            cells << grid.text(c, r);
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

QStringList textsOf(const StringGrid &grid) {
    return textsOf(GridTexts(grid));
}

// The main data with channel 2 counting these days to its calibration.
void setSecondChannelDays(Download &d, int days) {
    d.mainDataAnswer[MainDataHeadSize + MainDataChannelSize + ChannelDaysToCalibrationAt + 1] =
        char(days);
    writeFrameHead(d.mainDataAnswer);
    d.answers[0] = hs::answerOf(AnalyserCommand::MainData, d.mainDataAnswer);
}

// The first download holds the analyser with two channels, the second with three; channel 2
// is due a day after the first (the second says 0). Records follow each other every 7 minutes
// from 1 January 2024 00:00: serials 0-205 on the 1st, 206-411 on the 2nd, 412-617 on the 3rd.
Download firstDownload() {
    Download d =
        hs::download(analyser, 0, 299, 0, 99, QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC));
    setSecondChannelDays(d, 1);
    return d;
}

// Started at 22:30 UTC on the 2nd: 01:30 on the 3rd on the computer's clock (UTC+3).
Download secondDownload() {
    Download d = hs::download(analyser, 200, 599, 80, 499,
                              QDateTime(QDate(2024, 1, 2), QTime(22, 30), Qt::UTC));
    d.mainDataAnswer = hs::mainDataAnswer(analyser, 3);
    setSecondChannelDays(d, 0);
    return d;
}

QLocale russian() {
    return QLocale(QLocale::Russian, QLocale::Russia);
}

} // namespace

class TestHistoryExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void heading_data();
    void heading();
    void reportDatesWhateverTheLocale();
    void tablesOfTheRange_data();
    void tablesOfTheRange();
    void analyserNotInTheHistory();

private:
    TestHistories m_histories;
    QString m_url;
    QString m_device;
};

void TestHistoryExport::initTestCase() {
    m_url = m_histories.newUrl(QStringLiteral("sqlite"));
    QString error;
    const auto store = HistoryStore::open(*HistoryUrl::parse(m_url, &error), &error);
    QVERIFY2(store, qPrintable(error));
    for (const Download &download : {firstDownload(), secondDownload()}) {
        const auto report = store->store(download, &error);
        QVERIFY2(report, qPrintable(error));
        m_device = report->device;
    }
    QCOMPARE(m_device, QStringLiteral("00185286"));
}

void TestHistoryExport::heading_data() {
    QTest::addColumn<OptionalDate>("from");
    QTest::addColumn<OptionalDate>("to");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("fileName"); // proposed for the export
    const QDate march1(2024, 3, 1);
    const QDate march31(2024, 3, 31);
    QTest::newRow("both") << OptionalDate(march1) << OptionalDate(march31)
                          << "История газоанализатора 0.18.52.86: с 01.03.2024 по 31.03.2024"
                          << "History_0.18.52.86_01_03_2024-31_03_2024";
    QTest::newRow("one day") << OptionalDate(march1) << OptionalDate(march1)
                             << "История газоанализатора 0.18.52.86: за 01.03.2024"
                             << "History_0.18.52.86_01_03_2024";
    QTest::newRow("from") << OptionalDate(march1) << OptionalDate()
                          << "История газоанализатора 0.18.52.86: с 01.03.2024"
                          << "History_0.18.52.86_с_01_03_2024";
    QTest::newRow("to") << OptionalDate() << OptionalDate(march31)
                        << "История газоанализатора 0.18.52.86: по 31.03.2024"
                        << "History_0.18.52.86_по_31_03_2024";
    QTest::newRow("neither") << OptionalDate() << OptionalDate()
                             << "История газоанализатора 0.18.52.86: за всё время"
                             << "History_0.18.52.86_всё_время";
}

void TestHistoryExport::heading() {
    QFETCH(OptionalDate, from);
    QFETCH(OptionalDate, to);
    QFETCH(QString, heading);
    QFETCH(QString, fileName);
    QCOMPARE(historyExportHeading(QStringLiteral("0.18.52.86"), from, to), heading);
    QCOMPARE(historyExportFileName(QStringLiteral("0.18.52.86"), from, to), fileName);
}

// In the C locale the report's dates still read "01.02.2024", not "1 Feb 2024"; the tables'
// cells follow the locale asked for.
void TestHistoryExport::reportDatesWhateverTheLocale() {
    QString error;
    const auto store = HistoryStore::open(*HistoryUrl::parse(m_url, &error), &error);
    QVERIFY2(store, qPrintable(error));
    const QDateTime madeAt(QDate(2024, 2, 1), QTime(10, 0));
    const HistoryExportRequest request{m_device, QDate(2024, 1, 1), QDate(2024, 1, 31), {},
                                       madeAt,   QLocale::c()};
    const std::optional<HistoryExport> history = takeHistorySnapshot(*store, request, &error);
    QVERIFY2(history, qPrintable(error));
    const ReportSnapshot &snapshot = history->snapshot;
    QCOMPARE(snapshot.heading,
             QStringLiteral("История газоанализатора 00185286: с 01.01.2024 по 31.01.2024"));
    QCOMPARE(shortDateText(madeAt.date(), snapshot.locale), QStringLiteral("01.02.2024"));
    QCOMPARE(longTimeText(madeAt.time(), snapshot.locale), QStringLiteral("10:00:00"));
    QVERIFY(snapshot.ArhivData.rows() > 1);
}

void TestHistoryExport::tablesOfTheRange_data() {
    QTest::addColumn<OptionalDate>("from");
    QTest::addColumn<OptionalDate>("to");
    QTest::addColumn<int>("channels"); // of the main data shown: 2 first download's, 3 second's
    QTest::addColumn<int>("firstEvent");
    QTest::addColumn<int>("lastEvent");
    QTest::addColumn<int>("firstMeasurement");
    QTest::addColumn<int>("lastMeasurement");
    // The 3rd began before the second download on the computer's clock: judged by the first
    // one, whose channel 2 was due on the 2nd, it is a day of use with that calibration overdue.
    QTest::addColumn<bool>("overdue");
    const QDate jan1(2024, 1, 1);
    const QDate jan2(2024, 1, 2);
    const QDate jan3(2024, 1, 3);
    QTest::newRow("everything: the newest download")
        << OptionalDate() << OptionalDate() << 3 << 0 << 599 << 0 << 499 << true;
    QTest::newRow("to the 2nd: the second download is the 3rd on this computer's clock")
        << OptionalDate() << OptionalDate(jan2) << 2 << 0 << 411 << 0 << 411 << false;
    QTest::newRow("the 3rd: the second download is in the range")
        << OptionalDate(jan3) << OptionalDate(jan3) << 3 << 412 << 599 << 412 << 499 << true;
    QTest::newRow("the 2nd: no download in the range, the newest before it")
        << OptionalDate(jan2) << OptionalDate(jan2) << 2 << 206 << 411 << 206 << 411 << false;
    QTest::newRow("before every download: the oldest")
        << OptionalDate(jan1.addDays(-30)) << OptionalDate(jan1.addDays(-1)) << 2 << 0 << -1 << 0
        << -1 << false;
}

// The device and channel tables as a read of the chosen download fills them, the records of
// the range exactly as the read's tables hold them, then the history's own tables.
void TestHistoryExport::tablesOfTheRange() {
    QFETCH(OptionalDate, from);
    QFETCH(OptionalDate, to);
    QFETCH(int, channels);
    QFETCH(int, firstEvent);
    QFETCH(int, lastEvent);
    QFETCH(int, firstMeasurement);
    QFETCH(int, lastMeasurement);
    QFETCH(bool, overdue);
    QString error;
    const auto store = HistoryStore::open(*HistoryUrl::parse(m_url, &error), &error);
    QVERIFY2(store, qPrintable(error));
    const QLocale locale = russian();
    const QDateTime madeAt(QDate(2024, 2, 1), QTime(10, 0));
    HistoryExportRequest request{m_device, from, to, {}, madeAt, locale};
    request.user.UserInfoFIO = QStringLiteral("Иванов");
    const std::optional<HistoryExport> history = takeHistorySnapshot(*store, request, &error);
    QVERIFY2(history, qPrintable(error));
    const ReportSnapshot &snapshot = history->snapshot;
    QCOMPARE(history->unreadableRecords, 0);
    QCOMPARE(snapshot.heading, historyExportHeading(m_device, from, to));
    // The download the device and channel tables come from, on this computer's clock (UTC+3).
    QCOMPARE(snapshot.headingNotes,
             QStringList{channels == 2
                             ? QStringLiteral("Таблицы прибора и каналов — по основным данным "
                                              "загрузки № 1 от 01.01.2024 15:00:00.")
                             : QStringLiteral("Таблицы прибора и каналов — по основным данным "
                                              "загрузки № 2 от 03.01.2024 01:30:00.")});
    QCOMPARE(snapshot.device, m_device);
    QCOMPARE(snapshot.user.UserInfoFIO, QStringLiteral("Иванов"));
    QCOMPARE(snapshot.madeAt, madeAt);

    DataTables expected;
    RazborOsnData((channels == 2 ? firstDownload() : secondDownload()).mainDataAnswer,
                  expected.OsnPribor, expected.OsnData, locale);
    std::vector<QStringList> rows;
    for (int s = firstEvent; s <= lastEvent; ++s)
        rows.push_back(*eventRecordCells(hs::eventRecord(s)));
    expected.AlarmTable.appendRows(rows);
    rows.clear();
    for (int s = firstMeasurement; s <= lastMeasurement; ++s)
        rows.push_back(*measurementRecordCells(hs::measurementRecord(s), locale));
    expected.ArhivData.appendRows(rows);
    QCOMPARE(textsOf(snapshot.OsnPribor), textsOf(expected.OsnPribor));
    QCOMPARE(textsOf(snapshot.OsnData), textsOf(expected.OsnData));
    QCOMPARE(textsOf(snapshot.AlarmTable), textsOf(expected.AlarmTable));
    QCOMPARE(textsOf(snapshot.ArhivData), textsOf(expected.ArhivData));

    QStringList titles;
    for (const ReportTable &table : snapshot.extraTables)
        titles << table.title;
    QCOMPARE(titles, (QStringList{QStringLiteral("Воздействие газа по сменам"),
                                  QStringLiteral("Тревоги по газам"),
                                  QStringLiteral("Пики и длительность тревог"),
                                  QStringLiteral("Сроки калибровки"),
                                  QStringLiteral("Работа после срока калибровки")}));
    // The exposures state their method; the alarms count the events of the range only; the
    // calibration dates are those of the main data shown, due from the download's date on this
    // computer's clock; its count of 0 dated by the download before.
    QVERIFY(!snapshot.extraTables[0].notes.isEmpty());
    // Each table tells the workbook the kind of every column.
    for (const ReportTable &table : snapshot.extraTables)
        QCOMPARE(int(table.kinds.size()), table.grid.columns());
    const GridTexts &alarms = snapshot.extraTables[1].grid;
    int alarmEvents = 0;
    for (int s = firstEvent; s <= lastEvent; ++s) {
        const int code = 1 + s % 12;
        alarmEvents += code >= 2 && code <= 5;
    }
    const int totalColumn = 9;
    QCOMPARE(alarms.text(totalColumn, 0), QStringLiteral("Всего"));
    int counted = 0;
    for (int r = 1; r < alarms.rows(); ++r)
        counted += alarms.text(totalColumn, r).toInt();
    QCOMPARE(counted, alarmEvents);
    // Each alarm of the range on a row of its own, with how its peak was worked out.
    const ReportTable &peaks = snapshot.extraTables[2];
    QCOMPARE(peaks.grid.rows(), 1 + alarmEvents);
    QCOMPARE(peaks.grid.text(5, 0), QStringLiteral("Пик"));
    QCOMPARE(peaks.notes, QStringList{AlarmPeakMethodText});
    const GridTexts &calibrations = snapshot.extraTables[3].grid;
    QCOMPARE(calibrations.rows(), 1 + channels);
    const QString due = channels == 2 ? QStringLiteral("31.03.2024") : QStringLiteral("02.04.2024");
    QCOMPARE(calibrations.text(7, 1), due);
    QCOMPARE(calibrations.text(7, 2), QStringLiteral("02.01.2024"));
    // The 3rd's 188 events (the last at 21:53) and 88 measurements; three of the events are
    // alarms of channel 2's gas (C3H8).
    const ReportTable &overdueUse = snapshot.extraTables[4];
    QCOMPARE(
        textsOf(overdueUse.grid).mid(1),
        overdue ? QStringList{QStringLiteral("00185286 | переносной,  диффузионный забор | 2 | "
                                             "C3H8 | 00000002 | 02.01.2024 | 03.01.2024 00:04:00 | "
                                             "03.01.2024 21:53:00 | 1 | 276 | 3")}
                : QStringList{});
    QCOMPARE(overdueUse.notes.contains(OverdueUseNoneText), !overdue);
    QVERIFY(overdueUse.notes.contains(OverdueUseMethodText));
}

void TestHistoryExport::analyserNotInTheHistory() {
    QString error;
    const auto store = HistoryStore::open(*HistoryUrl::parse(m_url, &error), &error);
    QVERIFY2(store, qPrintable(error));
    const HistoryExportRequest request{QStringLiteral("9.9.9.9"), {}, {}, {}, {}, russian()};
    QVERIFY(!takeHistorySnapshot(*store, request, &error));
    QVERIFY2(error.contains(QStringLiteral("9.9.9.9")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestHistoryExport)
#include "test_history_export.moc"
