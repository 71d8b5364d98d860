#include "cli_process.h"
#include "commands/history_report_tables.h"
#include "decode/field_codecs.h"
#include "history/alarm_peaks.h"
#include "history/exposure.h"
#include "history/history_store.h"
#include "history/overdue_use.h"
#include "history_databases.h"
#include "history_samples.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace history_samples;

namespace {

CliRun runCli(const QStringList &arguments, const QString &locale = QStringLiteral("C.UTF-8"),
              const QString &timeZone = QStringLiteral("UTC")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("TZ"), timeZone);
    env.remove(QStringLiteral("LANGUAGE"));
    env.remove(QStringLiteral("ZUV_HISTORY"));
    return runCliProcess(arguments, env, 120000);
}

// The rows of a TSV table (the "[Name]" line and the header included), each split into cells.
QList<QStringList> tsvRows(const QString &out) {
    QList<QStringList> rows;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        rows.append(line.split(u'\t'));
    return rows;
}

// The main data of an analyser whose channels count these days to their calibration.
QByteArray mainDataCounting(quint32 identifier, const QList<int> &days) {
    QByteArray answer = mainDataAnswer(identifier, int(days.size()));
    for (qsizetype j = 0; j < days.size(); ++j) {
        const qsizetype at =
            MainDataHeadSize + j * MainDataChannelSize + ChannelDaysToCalibrationAt;
        answer[at] = char(days[j] >> 8);
        answer[at + 1] = char(days[j] & 0xFF);
    }
    writeFrameHead(answer);
    return answer;
}

// A download with this main data and these records, made at the computer's time given.
Download downloadOf(quint32 identifier, const QByteArray &mainData, const QDateTime &hostTimeUtc,
                    const QList<QByteArray> &events = {},
                    const QList<QByteArray> &measurements = {}) {
    Download d = download(identifier, 0, -1, 0, -1, hostTimeUtc);
    d.mainDataAnswer = mainData;
    d.events = events;
    d.measurements = measurements;
    d.answers = {answerOf(AnalyserCommand::MainData, mainData)};
    appendArchiveAnswers(d, AnalyserCommand::EventArchive, 'K', events, EventsPerBlock);
    appendArchiveAnswers(d, AnalyserCommand::MeasurementArchive, 'M', measurements,
                         MeasurementsPerBlock);
    return d;
}

void appendBcd(QByteArray &record, int a, int b, int c) {
    record += bcd(a);
    record += bcd(b);
    record += bcd(c % 100);
}

// An event record; without a time, its date bytes are not a date.
QByteArray eventRecordOf(int number, int code, int gas, const std::optional<QDateTime> &at) {
    QByteArray record;
    record += char(number >> 8);
    record += char(number & 0xFF);
    record += char(code);
    record += char(gas);
    if (at)
        appendBcd(record, at->date().day(), at->date().month(), at->date().year());
    else
        record += QByteArray::fromHex("451324");
    const QTime time = at ? at->time() : QTime(12, 0);
    appendBcd(record, time.hour(), time.minute(), time.second());
    return record;
}

// A measurement record of one channel (gas 19, unit 1, tenths) holding this value word.
QByteArray reading(int number, quint16 word, const QDateTime &at) {
    QByteArray record;
    record += char(number >> 8);
    record += char(number & 0xFF);
    record += char(1);
    record += char(19);
    record += char(1);
    record += char(1);
    record += char(word >> 8);
    record += char(word & 0xFF);
    appendBcd(record, at.date().day(), at.date().month(), at.date().year());
    appendBcd(record, at.time().hour(), at.time().minute(), at.time().second());
    return record;
}

QDateTime analyserTime(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::UTC);
}

// The computer's time, in UTC, at which a download's local clock (three hours ahead, as the
// samples have it) shows noon of that day.
QDateTime noonOf(const QDate &day) {
    return QDateTime(day, QTime(12, 0), Qt::UTC).addSecs(-3 * 3600);
}

} // namespace

class TestCliHistoryReports : public QObject {
    Q_OBJECT
private slots:
    void dueListsTheNewestOfEachAnalyser_data();
    void dueListsTheNewestOfEachAnalyser();
    void alarmsPerAnalyserAndGas_data();
    void alarmsPerAnalyserAndGas();
    void overdueUse_data();
    void overdueUse();
    void exposureWithItsMethod();
    void unknownAnalyser_data();
    void unknownAnalyser();
    void analyserByItsBluetoothNameOrAddress_data();
    void analyserByItsBluetoothNameOrAddress();
    void downloadTimes_data();
    void downloadTimes();
    void databaseErrorsSayWhatFailed_data();
    void databaseErrorsSayWhatFailed();
    void usageErrors_data();
    void usageErrors();

private:
    // A fresh history of the backend, filled by the store itself.
    QString historyOf(const QString &backend, const QList<Download> &downloads) {
        const QString url = m_histories.newUrl(backend);
        QString error;
        const auto parsed = HistoryUrl::parse(url, &error);
        if (!parsed)
            return {};
        const std::unique_ptr<HistoryStore> store = HistoryStore::open(*parsed, &error);
        if (!store)
            return {};
        for (const Download &download : downloads) {
            if (!store->store(download, &error)) {
                qWarning() << error;
                return {};
            }
        }
        return url;
    }
    // The alarms history, made once: two analysers' events.
    QString alarmsHistory() {
        if (m_alarms.isEmpty()) {
            m_alarms = historyOf(
                QStringLiteral("sqlite"),
                {downloadOf(0x01020304, mainDataAnswer(0x01020304), noonOf(QDate(2024, 4, 1)),
                            {eventRecordOf(1, 2, 19, analyserTime(1, 10)),
                             eventRecordOf(2, 3, 19, analyserTime(2, 11)),
                             eventRecordOf(3, 1, 19, analyserTime(3, 9)), // not an alarm
                             eventRecordOf(4, 5, 20, analyserTime(3, 12)),
                             eventRecordOf(5, 4, 19, analyserTime(5, 8, 30)),
                             eventRecordOf(6, 2, 19, std::nullopt),
                             eventRecordOf(7, 16, 0, analyserTime(2, 15)),    // SOS
                             eventRecordOf(8, 17, 0, analyserTime(2, 15, 5)), // SOS cleared
                             eventRecordOf(9, 15, 19, analyserTime(4, 6)),    // out of range
                             eventRecordOf(10, 18, 0, analyserTime(6, 10))}), // immobility
                 downloadOf(0x05060708, mainDataAnswer(0x05060708), noonOf(QDate(2024, 4, 1)),
                            {eventRecordOf(1, 5, 19, analyserTime(4, 7))})});
        }
        return m_alarms;
    }
    TestHistories m_histories;
    QString m_alarms;
    QString m_named; // analysers downloaded by Bluetooth names, one of them shared
};

void TestCliHistoryReports::dueListsTheNewestOfEachAnalyser_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("within");
    QTest::addColumn<QStringList>("expected"); // analyser, channel, days, state
    const QStringList all{"13141516 2 0 просрочена не менее чем на 60 дн.",
                          "13141516 1 0 просрочена на 46 дн.",
                          "05060708 1 30 просрочена на 10 дн.",
                          "01020304 2 5 через 5 дн.",
                          "05060708 2 60 через 20 дн.",
                          "01020304 1 90 через 90 дн."};
    QTest::newRow("sqlite") << "sqlite" << QStringList{} << all;
    QTest::newRow("postgresql") << "postgresql" << QStringList{} << all;
    QTest::newRow("within 20 days") << "sqlite" << QStringList{"--within", "20"} << all.mid(0, 5);
    QTest::newRow("within 0 days: the overdue ones")
        << "sqlite" << QStringList{"--within", "0"} << all.mid(0, 3);
}

// Each analyser's newest main data counts, not an older download's; overdue ones come first and
// stay whatever --within says. A count of 0 (the analyser counts no lower) is dated by the
// sensor's last positive count, or said to be due not later than the first 0.
void TestCliHistoryReports::dueListsTheNewestOfEachAnalyser() {
    QFETCH(QString, backend);
    QFETCH(QStringList, within);
    QFETCH(QStringList, expected);
    const QDate today = QDate::currentDate();
    const QString url = historyOf(
        backend,
        {downloadOf(0x01020304, mainDataCounting(0x01020304, {10, 20}),
                    noonOf(today.addDays(-100))),
         downloadOf(0x01020304, mainDataCounting(0x01020304, {90, 5}), noonOf(today)),
         downloadOf(0x05060708, mainDataCounting(0x05060708, {30, 60}), noonOf(today.addDays(-40))),
         downloadOf(0x0D0E0F10, mainDataCounting(0x0D0E0F10, {14, 0}), noonOf(today.addDays(-60))),
         downloadOf(0x0D0E0F10, mainDataCounting(0x0D0E0F10, {0, 0}), noonOf(today.addDays(-30)))});
    QVERIFY(!url.isEmpty());

    const CliRun run =
        runCli(QStringList{QStringLiteral("--history"), url, QStringLiteral("history"),
                           QStringLiteral("due"), QStringLiteral("--tsv")} +
               within);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.err, QString());
    const QList<QStringList> rows = tsvRows(run.out);
    QCOMPARE(rows.value(0), QStringList{QStringLiteral("[HistoryDue]")});
    QCOMPARE(rows.value(1).value(0), QStringLiteral("Газоанализатор"));
    QStringList got;
    for (const QStringList &row : rows.mid(2))
        got.append(QStringList{row[0], row[2], row[6], row[8]}.join(u' '));
    QCOMPARE(got, expected);
    // For programs the dates in ISO 8601; the download's time as the computer's clock read it.
    QCOMPARE(rows.value(1).value(6), QStringLiteral("Дней до калибровки на дату загрузки"));
    const QStringList notLater = rows.value(2);
    QCOMPARE(notLater.value(5),
             today.addDays(-30).toString(QStringLiteral("yyyy-MM-dd'T'12:00:00")));
    QCOMPARE(notLater.value(7),
             today.addDays(-60).toString(QStringLiteral("не позднее yyyy-MM-dd")));
    QCOMPARE(rows.value(3).value(7), today.addDays(-46).toString(QStringLiteral("yyyy-MM-dd")));
    const QStringList overdue = rows.value(4);
    QCOMPARE(overdue.value(5),
             today.addDays(-40).toString(QStringLiteral("yyyy-MM-dd'T'12:00:00")));
    QCOMPARE(overdue.value(7), today.addDays(-10).toString(QStringLiteral("yyyy-MM-dd")));

    // For people: aligned columns, the same rows.
    const CliRun aligned = runCli(QStringList{QStringLiteral("--history"), url,
                                              QStringLiteral("history"), QStringLiteral("due")} +
                                  within);
    QCOMPARE(aligned.exitCode, 0);
    const QStringList lines = aligned.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2 + expected.size());
    QVERIFY2(lines[2].contains(QStringLiteral("просрочена не менее чем на 60 дн.")),
             qPrintable(lines[2]));
    // For people: dd.mm.yyyy hh:mm:ss.
    QVERIFY2(
        lines[2].contains(today.addDays(-30).toString(QStringLiteral("dd.MM.yyyy 12:00:00"))) &&
            lines[2].contains(today.addDays(-60).toString(QStringLiteral("не позднее dd.MM.yyyy"))),
        qPrintable(lines[2]));
}

void TestCliHistoryReports::alarmsPerAnalyserAndGas_data() {
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QStringList>("expected"); // the cells after the header, row by row
    QTest::addColumn<int>("alarms");           // rows of the alarms one by one
    // Thresholds 1 and 2, STEL, TWA, out of range, SOS, immobility, total, first, last.
    const auto row = [](const char *analyserAndGas, const char *counts, const char *first,
                        const char *last) {
        return QStringLiteral("%1\t%2\t%3:00\t%4:00")
            .arg(QLatin1StringView(analyserAndGas), QString::fromUtf8(counts).replace(u' ', u'\t'),
                 QLatin1StringView(first), QLatin1StringView(last));
    };
    // Gas code 0 names no channel: "-", before gas code 20 ("C3H8"), before 19 ("CO").
    const QString a0 =
        row("01020304\t-", "0 0 0 0 0 1 1 2", "2024-03-02T15:00", "2024-03-06T10:00");
    const QString a20 =
        row("01020304\tC3H8", "0 0 0 1 0 0 0 1", "2024-03-03T12:00", "2024-03-03T12:00");
    const QString a19 =
        row("01020304\tCO", "2 1 1 0 1 0 0 5", "2024-03-01T10:00", "2024-03-05T08:30");
    const QString b19 =
        row("05060708\tCO", "0 0 0 1 0 0 0 1", "2024-03-04T07:00", "2024-03-04T07:00");
    QTest::newRow("every analyser, every date")
        << QStringList{} << QStringList{a0, a20, a19, b19} << 9;
    QTest::newRow("one analyser") << QStringList{"--device", "05060708"} << QStringList{b19} << 1;
    // The undated alarm is left out with any bound; the first and last are of the range.
    QTest::newRow("a range") << QStringList{"--from", "2024-03-02", "--to", "2024-03-04"}
                             << QStringList{row("01020304\t-", "0 0 0 0 0 1 0 1",
                                                "2024-03-02T15:00", "2024-03-02T15:00"),
                                            a20,
                                            row("01020304\tCO", "0 1 0 0 1 0 0 2",
                                                "2024-03-02T11:00", "2024-03-04T06:00"),
                                            b19}
                             << 5;
    QTest::newRow("nothing in the range")
        << QStringList{"--from", "2025-01-01"} << QStringList{} << 0;
}

// Alarms counted per analyser and gas (of the channel the event names, "-" for none), each
// kind in its column; other events pass unseen. Then each alarm: the history holds no
// measurements, so that a gas alarm's peak and time say so, and SOS and immobility have none.
void TestCliHistoryReports::alarmsPerAnalyserAndGas() {
    QFETCH(QStringList, selection);
    QFETCH(QStringList, expected);
    QFETCH(int, alarms);
    const QString url = alarmsHistory();
    QVERIFY(!url.isEmpty());
    const CliRun run =
        runCli(QStringList{QStringLiteral("--history"), url, QStringLiteral("history"),
                           QStringLiteral("alarms"), QStringLiteral("--tsv")} +
               selection);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("[HistoryAlarms]"));
    const qsizetype peaksAt = lines.indexOf(QStringLiteral("[HistoryAlarmPeaks]"));
    QVERIFY2(peaksAt > 0, qPrintable(run.out));
    QCOMPARE(lines.mid(2, peaksAt - 2), expected);
    const QList<QStringList> peaks = tsvRows(lines.mid(peaksAt + 2).join(u'\n'));
    QCOMPARE(peaks.size(), alarms);
    for (const QStringList &peak : peaks) {
        const bool ofAChannel = peak.value(3) != u"-";
        QCOMPARE(peak.value(5), ofAChannel ? QStringLiteral("нет измерений") : QStringLiteral("-"));
        QCOMPARE(peak.value(7), ofAChannel ? QStringLiteral("нет измерений") : QStringLiteral("-"));
    }
    QVERIFY2(run.err.contains(AlarmPeakMethodText), qPrintable(run.err));
}

void TestCliHistoryReports::overdueUse_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QStringList>("expected"); // the cells of each row
    const QString gas = ShkalaToString(19);
    const auto period = [&gas](const char *first, const char *last, const char *counts) {
        return QStringList{"01020304",
                           "1",
                           gas,
                           "2024-03-11",
                           QString::fromLatin1(first),
                           QString::fromLatin1(last),
                           QString::fromLatin1(counts)}
            .join(u' ');
    };
    // Due 11.03.2024; used on the 12th to the 14th, calibrated at 10:00 of the 14th; the 16th is
    // judged by the next download's date.
    const QString whole = period("2024-03-12T08:00:00", "2024-03-14T16:00:00", "3 8 1");
    QTest::newRow("sqlite") << "sqlite" << QStringList{} << QStringList{whole};
    QTest::newRow("postgresql") << "postgresql" << QStringList{} << QStringList{whole};
    QTest::newRow("one analyser") << "sqlite" << QStringList{"--device", "01020304"}
                                  << QStringList{whole};
    QTest::newRow("a range") << "postgresql"
                             << QStringList{"--from", "2024-03-13", "--to", "2024-03-20"}
                             << QStringList{
                                    period("2024-03-13T08:00:00", "2024-03-14T16:00:00", "2 5 0")};
    QTest::newRow("nothing overdue: an analyser used in time")
        << "sqlite" << QStringList{"--device", "05060708"} << QStringList{};
    QTest::newRow("nothing overdue: a range before the due date")
        << "postgresql" << QStringList{"--to", "2024-03-11"} << QStringList{};
}

// The days after a channel's due date with records, in periods of consecutive days, counted by
// the database on either backend; a calibration recorded in the event archive ends them. An
// empty report says so in a line of its own.
void TestCliHistoryReports::overdueUse() {
    QFETCH(QString, backend);
    QFETCH(QStringList, selection);
    QFETCH(QStringList, expected);
    const QList<QByteArray> events{eventRecordOf(1, 2, 19, analyserTime(12, 9)),
                                   eventRecordOf(2, 30, 19, analyserTime(14, 10)),
                                   eventRecordOf(3, 2, 19, analyserTime(16, 9)),
                                   eventRecordOf(4, 2, 19, analyserTime(10, 9))};
    QList<QByteArray> readings;
    int number = 0;
    for (const int day : {10, 12, 13, 14, 16})
        for (const int hour : {8, 16})
            readings.append(reading(++number, 5, analyserTime(day, hour)));
    const QString url = historyOf(
        backend,
        {downloadOf(0x01020304, mainDataCounting(0x01020304, {10, 90}), noonOf(QDate(2024, 3, 1))),
         downloadOf(0x01020304, mainDataCounting(0x01020304, {365, 70}), noonOf(QDate(2024, 3, 20)),
                    events, readings),
         downloadOf(0x05060708, mainDataCounting(0x05060708, {90, 90}), noonOf(QDate(2024, 3, 1)),
                    {}, readings)});
    QVERIFY(!url.isEmpty());
    const QStringList command{QStringLiteral("--history"), url, QStringLiteral("history"),
                              QStringLiteral("overdue-use")};

    const CliRun run = runCli(command + selection + QStringList{QStringLiteral("--tsv")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QList<QStringList> rows = tsvRows(run.out);
    QCOMPARE(rows.value(0), QStringList{QStringLiteral("[HistoryOverdueUse]")});
    QCOMPARE(rows.value(1).value(0), QStringLiteral("Газоанализатор"));
    QStringList got;
    for (const QStringList &row : rows.mid(2))
        got.append((QStringList{row[0]} + row.mid(2, 2) + row.mid(5)).join(u' '));
    QCOMPARE(got, expected);
    QVERIFY2(run.err.contains(OverdueUseMethodText), qPrintable(run.err));
    QCOMPARE(run.err.contains(OverdueUseNoneText), expected.isEmpty());

    // For people: the table with dd.mm.yyyy hh:mm:ss, then the line saying there is nothing,
    // then the method, wrapped at 100 columns.
    const CliRun aligned = runCli(command + selection);
    QCOMPARE(aligned.exitCode, 0);
    QCOMPARE(aligned.err, QString());
    const auto flat = [](QString text) { return text.replace(u'\n', u' '); };
    QCOMPARE(flat(aligned.out).contains(OverdueUseNoneText), expected.isEmpty());
    QVERIFY(flat(aligned.out).endsWith(flat(OverdueUseMethodText) + u' '));
    if (!expected.isEmpty())
        QVERIFY2(aligned.out.contains(QStringLiteral("11.03.2024")) &&
                     aligned.out.contains(QStringLiteral(" 16:00:00")),
                 qPrintable(aligned.out));
}

// The exposures of an analyser's shifts with the method after the table and what was left out:
// a failed reading and one without a value. For programs the table stands alone on standard
// output. A range picks the shifts starting in it and leaves their figures alone.
void TestCliHistoryReports::exposureWithItsMethod() {
    QList<QByteArray> readings;
    int number = 0;
    // 5.0 ppm from 08:00 to 16:00 of the 1st, five times the TWA limit (1.0; STEL not set); the
    // last reading stands two typical intervals (5 min), to 16:10.
    for (int minute = 0; minute <= 8 * 60; minute += 5)
        readings.append(reading(++number, 50, analyserTime(1, 8).addSecs(60 * minute)));
    // A night shift: 0.2 from 22:00 of the 2nd to 02:00 of the 3rd, then a failure and a reading
    // without a value; the last stands to 02:15. 245 min at 0.2 -> TWA 0.102.
    for (int minute = 0; minute <= 4 * 60; minute += 5)
        readings.append(reading(++number, 2, analyserTime(2, 22).addSecs(60 * minute)));
    readings.append(reading(++number, SensorFailureWord, analyserTime(3, 2, 5)));
    readings.append(reading(++number, NoValueWord, analyserTime(3, 2, 10)));
    const QString url =
        historyOf(QStringLiteral("sqlite"), {downloadOf(0x01020304, mainDataAnswer(0x01020304),
                                                        noonOf(QDate(2024, 4, 1)), {}, readings)});
    QVERIFY(!url.isEmpty());
    const QStringList command{QStringLiteral("--history"), url,
                              QStringLiteral("history"),   QStringLiteral("exposure"),
                              QStringLiteral("--device"),  QStringLiteral("01020304")};
    const auto tsvOf = [&](const QStringList &range) {
        const CliRun run = runCli(command + range + QStringList{QStringLiteral("--tsv")},
                                  QStringLiteral("ru_RU.UTF-8"));
        [&] { QVERIFY2(run.exitCode == 0, qPrintable(run.err)); }();
        return run;
    };

    const CliRun tsv = tsvOf({});
    const QList<QStringList> rows = tsvRows(tsv.out);
    QCOMPARE(rows.size(), 2 + 2);
    QCOMPARE(rows[0], QStringList{QStringLiteral("[HistoryExposure]")});
    const QString gas = ShkalaToString(19);
    const QString unit = EdIzmToString(1);
    QCOMPARE(rows[2].mid(0, 5),
             QStringList({"2024-03-01T08:00:00", "2024-03-01T16:10:00", "1", gas, unit}));
    QCOMPARE(rows[2][6], QStringLiteral("1"));
    QCOMPARE(rows[2][8], QStringLiteral("не задан"));
    QCOMPARE(rows[2].mid(10), QStringList({"0", "0", "превышен TWA"}));
    QCOMPARE(rows[3].mid(0, 3), QStringList({"2024-03-02T22:00:00", "2024-03-03T02:15:00", "1"}));
    QCOMPARE(rows[3].mid(5, 2), QStringList({"0,102", "1"}));
    QCOMPARE(rows[3].mid(9), QStringList({"245", "1", "1", "в пределах"}));
    const QString leftOut =
        QStringLiteral("Не учтены: показаний «Отказ» — 1, показаний без значения — 1.");
    QVERIFY2(tsv.err.contains(ExposureMethodText.section(u'\n', 0, 0)), qPrintable(tsv.err));
    QVERIFY2(tsv.err.contains(leftOut), qPrintable(tsv.err));

    // The night shift started on the 2nd: a range of that day shows it whole, one of the 3rd
    // does not show it.
    const QStringList theSecond{QStringLiteral("--from"), QStringLiteral("2024-03-02"),
                                QStringLiteral("--to"), QStringLiteral("2024-03-02")};
    QCOMPARE(tsvRows(tsvOf(theSecond).out), rows.first(2) + rows.mid(3));
    QCOMPARE(tsvRows(tsvOf({QStringLiteral("--from"), QStringLiteral("2024-03-03")}).out),
             rows.first(2));

    // For people, the method and what was left out follow the table.
    const CliRun aligned =
        runCli(command + QStringList{QStringLiteral("--from"), QStringLiteral("2024-03-02")});
    QCOMPARE(aligned.exitCode, 0);
    QCOMPARE(aligned.err, QString());
    const QStringList parts = aligned.out.split(QStringLiteral("\n\n"));
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0].count(u'\n'), 2); // the title, the header, the night shift
    QVERIFY(parts[0].contains(QStringLiteral("02.03.2024 22:00:00")));
    // The method wrapped at 100 columns, each word in its place.
    const QStringList noteLines = parts[1].split(u'\n');
    QCOMPARE(noteLines.last(), QString());
    QCOMPARE(noteLines[noteLines.size() - 2], leftOut);
    const QStringList methodLines = noteLines.first(noteLines.size() - 2);
    QVERIFY(methodLines.size() > 1);
    for (qsizetype i = 0; i < methodLines.size(); ++i)
        QVERIFY2(methodLines[i].size() <= 100 &&
                     (methodLines[i].size() > 80 || i == methodLines.size() - 1),
                 qPrintable(methodLines[i]));
    QCOMPARE(methodLines.join(u' '), ExposureMethodText);
}

void TestCliHistoryReports::unknownAnalyser_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("exposure") << "exposure";
    QTest::newRow("alarms") << "alarms";
}

// An analyser the history does not hold is told as such, and nothing is printed.
void TestCliHistoryReports::unknownAnalyser() {
    QFETCH(QString, command);
    const QString url = alarmsHistory();
    const CliRun run = runCli({QStringLiteral("--history"), url, QStringLiteral("history"), command,
                               QStringLiteral("--device"), QStringLiteral("99999999")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(QStringLiteral("«99999999» не записан в базу истории")),
             qPrintable(run.err));
}

void TestCliHistoryReports::analyserByItsBluetoothNameOrAddress_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("address"); // of the download listed, or the error's words
    QTest::newRow("identifier") << "01020304"
                                << "00:11:22:33:03:04";
    QTest::newRow("an earlier name") << "ZUV-A"
                                     << "00:11:22:33:03:04";
    QTest::newRow("address") << "00:11:22:33:07:08"
                             << "00:11:22:33:07:08";
    QTest::newRow("address in small letters") << "00:11:22:33:07:08"
                                              << "00:11:22:33:07:08";
    QTest::newRow("a name two analysers had")
        << "ZUV-SHARED"
        << "«ZUV-SHARED» — имя или адрес Bluetooth нескольких газоанализаторов";
    QTest::newRow("a name no analyser had")
        << "ZUV-NONE"
        << "Газоанализатор «ZUV-NONE» не записан в базу истории";
}

// --device takes the Bluetooth name or address an analyser of the history was downloaded by,
// when no analyser is recorded under that text; a name that two had names neither.
void TestCliHistoryReports::analyserByItsBluetoothNameOrAddress() {
    QFETCH(QString, device);
    QFETCH(QString, address);
    if (m_named.isEmpty()) {
        Download first =
            downloadOf(0x01020304, mainDataAnswer(0x01020304), noonOf(QDate(2024, 4, 1)));
        first.bluetoothName = QStringLiteral("ZUV-A");
        Download renamed =
            downloadOf(0x01020304, mainDataAnswer(0x01020304), noonOf(QDate(2024, 4, 2)));
        renamed.bluetoothName = QStringLiteral("ZUV-SHARED");
        Download other =
            downloadOf(0x05060708, mainDataAnswer(0x05060708), noonOf(QDate(2024, 4, 3)));
        other.bluetoothName = QStringLiteral("ZUV-SHARED");
        m_named = historyOf(QStringLiteral("sqlite"), {first, renamed, other});
        QVERIFY(!m_named.isEmpty());
    }
    if (QByteArray(QTest::currentDataTag()).contains("small letters"))
        device = device.toLower();
    const CliRun run = runCli({QStringLiteral("--history"), m_named, QStringLiteral("history"),
                               QStringLiteral("downloads"), QStringLiteral("--device"), device,
                               QStringLiteral("--tsv")});
    if (!address.contains(u':')) {
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains(address), qPrintable(run.err));
        return;
    }
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QList<QStringList> rows = tsvRows(run.out);
    QVERIFY(rows.size() > 2);
    for (const QStringList &row : rows.mid(2))
        QCOMPARE(row.value(5), address);
}

void TestCliHistoryReports::downloadTimes_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("tsv");
    QTest::addColumn<QString>("time");
    // Downloaded at 09:00 UTC, on a computer 3 hours ahead; this one is 5 hours ahead.
    QTest::newRow("devices, for people") << "devices" << false << "01.04.2024 14:00:00";
    QTest::newRow("devices, for programs") << "devices" << true << "2024-04-01T09:00:00Z";
    QTest::newRow("downloads, for people") << "downloads" << false << "01.04.2024 14:00:00";
    QTest::newRow("downloads, for programs") << "downloads" << true << "2024-04-01T12:00:00+03:00";
}

// The downloads' times: for people in this computer's local time, dd.mm.yyyy hh:mm:ss whatever
// the locale; for programs in ISO 8601 with the offset they were read with.
void TestCliHistoryReports::downloadTimes() {
    QFETCH(QString, command);
    QFETCH(bool, tsv);
    QFETCH(QString, time);
    const QString url =
        historyOf(QStringLiteral("sqlite"),
                  {downloadOf(0x01020304, mainDataAnswer(0x01020304), noonOf(QDate(2024, 4, 1)))});
    QVERIFY(!url.isEmpty());
    QStringList arguments{QStringLiteral("--history"), url, QStringLiteral("history"), command};
    if (command == u"downloads")
        arguments << QStringLiteral("--device") << QStringLiteral("01020304");
    if (tsv)
        arguments << QStringLiteral("--tsv");
    const CliRun run =
        runCli(arguments, QStringLiteral("C.UTF-8"), QStringLiteral("Asia/Yekaterinburg"));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    if (tsv)
        QVERIFY2(lines[2].split(u'\t').contains(time), qPrintable(lines[2]));
    else
        QVERIFY2(lines[2].contains(QStringLiteral("  ") + time + QStringLiteral("  ")),
                 qPrintable(lines[2]));
}

void TestCliHistoryReports::databaseErrorsSayWhatFailed_data() {
    QTest::addColumn<QString>("url"); // %1: a folder of the test's own
    QTest::addColumn<QString>("words");
    QTest::newRow("a text file") << "sqlite:%1/notes.sqlite"
                                 << "zuvgaz-cli: Файл %1/notes.sqlite не является базой истории: ";
    QTest::newRow("no server") << "postgresql://zuv@127.0.0.1:1/zuvgaz"
                               << "zuvgaz-cli: Не удалось подключиться к серверу базы истории "
                                  "postgresql://zuv@127.0.0.1:1/zuvgaz: ";
    QTest::newRow("no file") << "sqlite:%1/none.sqlite"
                             << "zuvgaz-cli: Файла истории %1/none.sqlite";
}

// A database that cannot be used: Russian words saying what failed, then the driver's own text.
void TestCliHistoryReports::databaseErrorsSayWhatFailed() {
    QFETCH(QString, url);
    QFETCH(QString, words);
    QTemporaryDir folder;
    QFile notes(folder.filePath(QStringLiteral("notes.sqlite")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write(QByteArray("Список дел на завтра, не база данных.\n").repeated(200));
    notes.close();
    const CliRun run = runCli({QStringLiteral("--history"), url.arg(folder.path()),
                               QStringLiteral("history"), QStringLiteral("devices")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith(words.arg(folder.path())), qPrintable(run.err));
    // The driver's text follows the words.
    QVERIFY2(run.err.split(u'\n').first().size() > words.arg(folder.path()).size(),
             qPrintable(run.err));
}

void TestCliHistoryReports::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const auto history = [](std::initializer_list<const char *> words) {
        QStringList list{QStringLiteral("--history"), QStringLiteral("sqlite:/tmp/h.sqlite"),
                         QStringLiteral("history")};
        for (const char *word : words)
            list.append(QString::fromUtf8(word));
        return list;
    };
    QTest::newRow("exposure without a device")
        << history({"exposure"})
        << "history events, measurements, downloads, exposure и export: нужен --device "
           "ИДЕНТИФИКАТОР";
    QTest::newRow("device of the due list")
        << history({"due", "--device", "x"})
        << "--device относится к history events, measurements, downloads, exposure, alarms, "
           "overdue-use и export";
    QTest::newRow("dates of the due list")
        << history({"due", "--from", "2024-01-01"})
        << "--from и --to относятся только к командам history events, measurements, exposure, "
           "alarms, overdue-use и export";
    QTest::newRow("within of the alarms") << history({"alarms", "--within", "5"})
                                          << "--within относится только к команде history due";
    QTest::newRow("within of the overdue use") << history({"overdue-use", "--within", "5"})
                                               << "--within относится только к команде history due";
    QTest::newRow("overdue use bounds the wrong way round")
        << history({"overdue-use", "--from", "2024-02-01", "--to", "2024-01-01"})
        << "дата --from позже даты --to";
    QTest::newRow("within of a read") << QStringList{"--simulate", "main", "--within", "5"}
                                      << "--within относится только к команде history due";
    QTest::newRow("within not a number")
        << history({"due", "--within", "soon"}) << "после --within нужно число дней от 0 до 65535";
    QTest::newRow("within below zero")
        << history({"due", "--within", "-1"}) << "после --within нужно число дней от 0 до 65535";
    QTest::newRow("within too far")
        << history({"due", "--within", "65536"}) << "после --within нужно число дней от 0 до 65535";
    QTest::newRow("alarm bounds the wrong way round")
        << history({"alarms", "--from", "2024-02-01", "--to", "2024-01-01"})
        << "дата --from позже даты --to";
    QTest::newRow("an extra word") << history({"due", "soon"}) << "лишний аргумент soon";
}

// Usage errors exit 2 with the reason in one line and where the usage is, and print nothing on
// standard output.
void TestCliHistoryReports::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CliRun run = runCli(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    const QStringList lines = run.err.split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1], QStringLiteral("Подробнее: zuvgaz-cli --help"));
    QCOMPARE(run.out, QString());
}

QTEST_GUILESS_MAIN(TestCliHistoryReports)
#include "test_cli_history_reports.moc"
