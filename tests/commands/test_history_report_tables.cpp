/*
 * Checks the tables the history report builds: calibration due dates with their state as of a
 * given day, shift exposures judged against limits, the text listing readings left out, and alarm
 * counts per analyser and gas. Helpers make one record with fixed values, so each case changes
 * only what it tests. Each grid is checked for its name, its header row and its data rows. Each
 * case also requires that the grid's column kinds list has one entry per column. Dates come in a
 * form for people or in ISO 8601, and numbers follow the locale given.
 */
#include "commands/history_report_tables.h"

#include <QTest>

#include <cmath>
#include <optional>

// An average or a limit: none when there is none.
using Value = std::optional<double>;
// Registers the optional value and the date form so QTest can carry them in data columns.
Q_DECLARE_METATYPE(Value)
Q_DECLARE_METATYPE(DateForm)

namespace {

CalibrationDate calibrationDueOn(const QDate &dueDate) {
    CalibrationDate date;
    date.device = QStringLiteral("00185286");
    date.type = QStringLiteral("ЗУВ-ЖЛ4");
    date.channel = 2;
    date.gas = QStringLiteral("CO");
    date.sensorIdentifier = QStringLiteral("00000002");
    date.daysToCalibration = 90;
    date.readAt = QDateTime(QDate(2025, 3, 1), QTime(12, 5, 30), Qt::UTC);
    date.dueDate = dueDate;
    return date;
}

// A shift of 8 hours; averages and limits given as numbers, held as the calculator holds them.
ExposureShift exposureShift(Value twa, Value twaLimit, Value stel, Value stelLimit) {
    // Eight hours in half-seconds: 8 × 3600 × 2 = 57600.
    constexpr qint64 window = 8 * 3600 * 2; // half-seconds
    const auto average = [](Value value) {
        // An average is stored as a sum over its span in thousandths: 5 ppm becomes {5 × 1000 ×
        // 57600 = 288000000, 57600}, so the grid must divide back to get 5.
        return value ? std::optional(ExposureAverage{std::llround(*value * 1000 * window), window})
                     : std::nullopt;
    };
    const auto limit = [](Value value) {
        // Limits are stored in thousandths: 10 becomes 10000 and 10.001 becomes 10001, rounded to
        // the nearest whole thousandth.
        return value ? std::optional<qint64>(std::llround(*value * 1000)) : std::nullopt;
    };
    ExposureShift shift;
    shift.start = QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);
    shift.end = QDateTime(QDate(2024, 3, 1), QTime(16, 0, 30), Qt::UTC);
    shift.channel = 1;
    shift.gas = QStringLiteral("CO");
    shift.unit = QStringLiteral("ppm");
    shift.twa = average(twa);
    shift.twaLimit = limit(twaLimit);
    shift.stel = average(stel);
    shift.stelLimit = limit(stelLimit);
    shift.minutesCovered = 480;
    shift.failedReadings = 2;
    shift.missingReadings = 1;
    return shift;
}

} // namespace

class TestHistoryReportTables : public QObject {
    Q_OBJECT
private slots:
    void calibrationState_data();
    void calibrationState();
    void calibrationRow_data();
    void calibrationRow();
    void exposureVerdict_data();
    void exposureVerdict();
    void exposureNumbers_data();
    void exposureNumbers();
    void exposureLeftOut_data();
    void exposureLeftOut();
    void alarmRow_data();
    void alarmRow();
};

void TestHistoryReportTables::calibrationState_data() {
    QTest::addColumn<int>("dueInDays");
    QTest::addColumn<bool>("notLater");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("state");
    // Today is 10.06.2025 in the test, so −45 days gives 26.04.2025, overdue by 45 days; +1 gives
    // 11.06.2025, one day ahead.
    QTest::newRow("long overdue") << -45 << false << "26.04.2025"
                                  << "просрочена на 45 дн.";
    QTest::newRow("overdue since yesterday") << -1 << false << "09.06.2025"
                                             << "просрочена на 1 дн.";
    QTest::newRow("due today") << 0 << false << "10.06.2025"
                               << "сегодня";
    QTest::newRow("due tomorrow") << 1 << false << "11.06.2025"
                                  << "через 1 дн.";
    // The analyser said 0 on that day and no count of the sensor says since when.
    QTest::newRow("overdue, due not later than") << -45 << true << "не позднее 26.04.2025"
                                                 << "просрочена не менее чем на 45 дн.";
    QTest::newRow("today, due not later than") << 0 << true << "не позднее 10.06.2025"
                                               << "сегодня или раньше";
}

// Overdue reads as such in plain text; the day it falls due is not yet overdue. A date the
// sensor fell due on or before says so, and so does its state.
void TestHistoryReportTables::calibrationState() {
    QFETCH(int, dueInDays);
    QFETCH(bool, notLater);
    QFETCH(QString, date);
    QFETCH(QString, state);
    const QDate today(2025, 6, 10);
    // Only the due date and dueNotLater change between rows.
    CalibrationDate due = calibrationDueOn(today.addDays(dueInDays));
    due.dueNotLater = notLater;
    const std::unique_ptr<StringGrid> grid = calibrationDueGrid({due}, today);
    QCOMPARE(grid->rows(), 2);
    // The last two columns are the due date and its state.
    QCOMPARE(grid->cell(grid->columns() - 2, 1), date);
    QCOMPARE(grid->cell(grid->columns() - 1, 1), state);
}

void TestHistoryReportTables::calibrationRow_data() {
    QTest::addColumn<DateForm>("form");
    QTest::addColumn<QStringList>("row");
    // On 01.05.2025 a due date of 30.05.2025 is 29 days away in both forms; only the read time and
    // the due date change their format.
    QTest::newRow("for people") << DateForm::People
                                << QStringList({"00185286", "ЗУВ-ЖЛ4", "2", "CO", "00000002",
                                                "01.03.2025 12:05:30", "90", "30.05.2025",
                                                "через 29 дн."});
    QTest::newRow("ISO 8601") << DateForm::Iso
                              << QStringList({"00185286", "ЗУВ-ЖЛ4", "2", "CO", "00000002",
                                              "2025-03-01T12:05:30", "90", "2025-05-30",
                                              "через 29 дн."});
}

// The count the analyser said is told apart from the state as of today; the download's time
// on this computer's clock as it read then.
void TestHistoryReportTables::calibrationRow() {
    QFETCH(DateForm, form);
    QFETCH(QStringList, row);
    const std::unique_ptr<StringGrid> grid =
        calibrationDueGrid({calibrationDueOn(QDate(2025, 5, 30))}, QDate(2025, 5, 1), form);
    QCOMPARE(grid->name(), QStringLiteral("HistoryDue"));
    QCOMPARE(grid->row(0),
             QStringList({"Газоанализатор", "Тип прибора", "Канал", "Определяемый компонент",
                          "Идентификатор сенсора", "Считано", "Дней до калибровки на дату загрузки",
                          "Дата калибровки", "Срок"}));
    QCOMPARE(grid->row(1), row);
    // Keeps the column kinds and the columns from drifting apart when a column is added.
    QCOMPARE(int(calibrationDueColumnKinds().size()), grid->columns());
}

void TestHistoryReportTables::exposureVerdict_data() {
    QTest::addColumn<Value>("twa");
    QTest::addColumn<Value>("twaLimit");
    QTest::addColumn<Value>("stel");
    QTest::addColumn<Value>("stelLimit");
    QTest::addColumn<QStringList>("cells"); // TWA, its limit, STEL, its limit, the verdict
    using O = Value;
    const O none;
    QTest::newRow("within both") << O(5) << O(10) << O(20) << O(30)
                                 << QStringList{"5", "10", "20", "30", "в пределах"};
    QTest::newRow("at the limit is within")
        << O(10) << O(10) << O(30) << O(30) << QStringList{"10", "10", "30", "30", "в пределах"};
    // One thousandth above the limit already counts as exceeded.
    QTest::newRow("TWA exceeded") << O(10.001) << O(10) << O(20) << O(30)
                                  << QStringList{"10.001", "10", "20", "30", "превышен TWA"};
    QTest::newRow("STEL exceeded")
        << O(5) << O(10) << O(31) << O(30) << QStringList{"5", "10", "31", "30", "превышен STEL"};
    QTest::newRow("both exceeded") << O(11) << O(10) << O(31) << O(30)
                                   << QStringList{"11", "10", "31", "30", "превышены TWA и STEL"};
    QTest::newRow("STEL limit not set, TWA exceeded")
        << O(11) << O(10) << O(90) << none
        << QStringList{"11", "10", "90", "не задан", "превышен TWA"};
    QTest::newRow("STEL limit not set, TWA within")
        << O(5) << O(10) << O(90) << none << QStringList{"5", "10", "90", "не задан", "в пределах"};
    // Without any limit the verdict says that no limits are set rather than judging within.
    QTest::newRow("no limits") << O(5) << none << O(90) << none
                               << QStringList{"5", "не задан", "90", "не задан",
                                              "пределы не заданы"};
    // With no readings both averages and the verdict say so, while the limits are still shown.
    QTest::newRow("no readings") << none << O(10) << none << O(30)
                                 << QStringList{"нет показаний", "10", "нет показаний", "30",
                                                "нет показаний"};
}

// A limit that is not set is said so and never counts as exceeded.
void TestHistoryReportTables::exposureVerdict() {
    QFETCH(Value, twa);
    QFETCH(Value, twaLimit);
    QFETCH(Value, stel);
    QFETCH(Value, stelLimit);
    QFETCH(QStringList, cells);
    const std::unique_ptr<StringGrid> grid =
        exposureGrid({exposureShift(twa, twaLimit, stel, stelLimit)}, QLocale::c());
    QCOMPARE(grid->name(), QStringLiteral("HistoryExposure"));
    QCOMPARE(grid->row(0),
             QStringList({"Начало смены", "Конец смены", "Канал", "Определяемый компонент",
                          "Единицы измерения", "TWA", "Предел TWA", "STEL", "Предел STEL",
                          "Минут с показаниями", "Отказов", "Без значения", "Итог"}));
    const QStringList row = grid->row(1);
    // Row layout: cells 0–4 hold the shift's start, end, channel, gas and unit, 5–8 the four
    // numbers, 9–11 the minutes covered with failed and missing readings, and 12 the verdict.
    QCOMPARE(row.mid(0, 5),
             QStringList({"01.03.2024 08:00:00", "01.03.2024 16:00:30", "1", "CO", "ppm"}));
    QCOMPARE(row.mid(5, 4) + row.mid(12), cells);
    QCOMPARE(row.mid(9, 3), QStringList({"480", "2", "1"}));
    QCOMPARE(int(exposureColumnKinds().size()), grid->columns());
    // The report highlights the shift when a limit was exceeded.
    const bool exceeded = cells.last().startsWith(QStringLiteral("превышен"));
    QCOMPARE(exceededExposureRows({exposureShift(twa, twaLimit, stel, stelLimit)}),
             exceeded ? std::vector<int>{1} : std::vector<int>{});
}

void TestHistoryReportTables::exposureNumbers_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << "ru_RU" << 12.0 << "12";
    QTest::newRow("comma") << "ru_RU" << 0.5 << "0,5";
    QTest::newRow("point") << "C" << 0.5 << "0.5";
    QTest::newRow("rounded to thousandths") << "ru_RU" << 12.34567 << "12,346";
    QTest::newRow("binary noise") << "ru_RU" << 0.1 + 0.2 << "0,3";
    QTest::newRow("no group separator") << "ru_RU" << 12345.25 << "12345,25";
    QTest::newRow("below a thousandth") << "C" << 0.0004 << "0";
}

// Averages and limits in the locale's decimal separator, as the measurement table writes values.
void TestHistoryReportTables::exposureNumbers() {
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    const std::unique_ptr<StringGrid> grid =
        exposureGrid({exposureShift(value, value, value, value)}, QLocale(locale));
    QCOMPARE(grid->row(1).mid(5, 4), QStringList({text, text, text, text}));
}

void TestHistoryReportTables::exposureLeftOut_data() {
    QTest::addColumn<int>("failed");
    QTest::addColumn<int>("missing");
    QTest::addColumn<int>("undated");
    QTest::addColumn<QString>("text");
    // Nothing left out gives an empty text.
    QTest::newRow("nothing") << 0 << 0 << 0 << "";
    // 3 failed readings in each of two shifts gives 6.
    QTest::newRow("failed") << 3 << 0 << 0 << "Не учтены: показаний «Отказ» — 6.";
    // Per-shift counts are doubled by the two shifts (1 → 2, 2 → 4), while the undated count of 7
    // is passed once and shown as is.
    QTest::newRow("all three")
        << 1 << 2 << 7
        << "Не учтены: показаний «Отказ» — 2, показаний без значения — 4, записей измерений без "
           "верной даты — 7.";
}

// The counts of the shifts are summed.
void TestHistoryReportTables::exposureLeftOut() {
    QFETCH(int, failed);
    QFETCH(int, missing);
    QFETCH(int, undated);
    QFETCH(QString, text);
    ExposureShift shift = exposureShift(1, 1, 1, 1);
    shift.failedReadings = failed;
    shift.missingReadings = missing;
    QCOMPARE(exposureLeftOutText({shift, shift}, undated), text);
}

void TestHistoryReportTables::alarmRow_data() {
    QTest::addColumn<DateForm>("form");
    QTest::addColumn<QStringList>("moments"); // the first and last alarm of the dated row
    QTest::newRow("for people") << DateForm::People
                                << QStringList{"01.03.2024 09:05:01", "31.12.2024 23:59:59"};
    QTest::newRow("ISO 8601") << DateForm::Iso
                              << QStringList{"2024-03-01T09:05:01", "2024-12-31T23:59:59"};
}

// Counts per kind and their total; the first and last on the analyser's clock as it read.
void TestHistoryReportTables::alarmRow() {
    QFETCH(DateForm, form);
    QFETCH(QStringList, moments);
    // Counts per kind 3 + 1 + 2 + 0 + 5 + 0 + 0 total 11; the undated row's 2 + 1 total 3.
    AlarmSummaryRow dated{QStringLiteral("00185286"),
                          QStringLiteral("CO"),
                          {3, 1, 2, 0, 5, 0, 0},
                          QDateTime(QDate(2024, 3, 1), QTime(9, 5, 1), Qt::UTC),
                          QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::UTC)};
    // With no first or last moment, both date cells read as having no date.
    AlarmSummaryRow undated{QStringLiteral("00185287"),
                            QStringLiteral("-"),
                            {0, 0, 0, 0, 0, 2, 1},
                            std::nullopt,
                            std::nullopt};
    const std::unique_ptr<StringGrid> grid = alarmGrid({dated, undated}, form);
    QCOMPARE(grid->name(), QStringLiteral("HistoryAlarms"));
    QCOMPARE(grid->row(0), QStringList({"Газоанализатор", "Канал измерения", "Порог 1", "Порог 2",
                                        "STEL", "TWA", "Вне диапазона", "SOS", "Неподвижность",
                                        "Всего", "Первая", "Последняя"}));
    QCOMPARE(grid->row(1),
             QStringList({"00185286", "CO", "3", "1", "2", "0", "5", "0", "0", "11"}) + moments);
    QCOMPARE(grid->row(2), QStringList({"00185287", "-", "0", "0", "0", "0", "0", "2", "1", "3",
                                        "без даты", "без даты"}));
    // One kind per column, as for the other two grids.
    QCOMPARE(int(alarmColumnKinds().size()), grid->columns());
}

QTEST_GUILESS_MAIN(TestHistoryReportTables)
#include "test_history_report_tables.moc"
