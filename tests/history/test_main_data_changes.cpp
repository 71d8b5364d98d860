#include "history/main_data_changes.h"

#include <QTest>

#include <functional>

Q_DECLARE_METATYPE(AnalyserFacts)

namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);
// The date of the earlier download.
const QDate kFirstRead(2026, 3, 1);

// Channel j (from 0) of a made-up analyser: CO, then C3H8; range 20, resolution 0,1, ppm,
// thresholds 2 and 6, no STEL, TWA 1, 90 days to calibration, switched on.
ChannelFacts channel(int j) {
    ChannelFacts facts;
    facts.gasCode = 19 + j;
    facts.rangeWord = 200;
    facts.resolutionCode = 1;
    facts.unitCode = 1;
    facts.lowerThreshold = 20;
    facts.upperThreshold = 60;
    facts.twa = 10;
    facts.daysToCalibration = 90;
    facts.sensorIdentifier = QStringLiteral("0000000%1").arg(j + 1);
    return facts;
}

AnalyserFacts analyser(int channels = 2) {
    AnalyserFacts facts;
    facts.identifier = QStringLiteral("10203040");
    facts.typeCode = 2;
    for (int j = 0; j < channels; ++j)
        facts.channels.append(channel(j));
    return facts;
}

// The analyser with its first channel changed.
AnalyserFacts withFirst(const std::function<void(ChannelFacts &)> &change) {
    AnalyserFacts facts = analyser();
    change(facts.channels[0]);
    return facts;
}

QString kindName(MainDataChange::Kind kind) {
    using enum MainDataChange::Kind;
    switch (kind) {
    case Thresholds:
        return QStringLiteral("thresholds");
    case SensorReplaced:
        return QStringLiteral("sensor");
    case ChannelSetUp:
        return QStringLiteral("set-up");
    case ChannelAdded:
        return QStringLiteral("added");
    case ChannelRemoved:
        return QStringLiteral("removed");
    case State:
        return QStringLiteral("state");
    case CalibrationExtended:
        return QStringLiteral("calibration");
    }
    return {};
}

// Each change as "kind channel [rows] text", the later download daysBetween after the earlier.
QStringList changesOf(const AnalyserFacts &before, const AnalyserFacts &after, int daysBetween) {
    QStringList found;
    for (const MainDataChange &change :
         mainDataChanges(before, kFirstRead, after, kFirstRead.addDays(daysBetween), kRussian)) {
        QStringList rows;
        for (const int row : change.tableRows)
            rows << QString::number(row);
        found << QStringLiteral("%1 %2 [%3] %4")
                     .arg(kindName(change.kind))
                     .arg(change.channel)
                     .arg(rows.join(u','), change.text);
    }
    return found;
}

} // namespace

class TestMainDataChanges : public QObject {
    Q_OBJECT
private slots:
    // Each change as "kind channel [rows] text".
    void changes_data() {
        QTest::addColumn<AnalyserFacts>("before");
        QTest::addColumn<AnalyserFacts>("after");
        QTest::addColumn<QStringList>("expected");
        const AnalyserFacts base = analyser();
        QTest::newRow("the same") << base << base << QStringList();
        QTest::newRow("days counting down")
            << base << withFirst([](ChannelFacts &c) { c.daysToCalibration = 12; })
            << QStringList();
        QTest::newRow("limits set, changed and unset")
            << base << withFirst([](ChannelFacts &c) {
                   c.lowerThreshold = 25;
                   c.stel = 100;
                   c.twa.reset();
               })
            << QStringList{"thresholds 1 [5,7,8] Канал 1: изменены пороги — Нижний порог: 2 → "
                           "2,5; STEL: - → 10; TWA: 1 → -"};
        QTest::newRow("resolution rescales range and limits")
            << base << withFirst([](ChannelFacts &c) { c.resolutionCode = 2; })
            << QStringList{"set-up 1 [2,3] Канал 1: изменена настройка — Диапазон измерения: 20 "
                           "→ 2; Точность измерения: 0,1 → 0,01",
                           "thresholds 1 [5,6,8] Канал 1: изменены пороги — Нижний порог: 2 → "
                           "0,2; Верхний порог: 6 → 0,6; TWA: 1 → 0,1"};
        QTest::newRow("gas and an unknown unit")
            << base << withFirst([](ChannelFacts &c) {
                   c.gasCode = 1;
                   c.unitCode = 99;
               })
            << QStringList{"set-up 1 [1,4] Канал 1: изменена настройка — Определяемый компонент: "
                           "CO → H2S; Еденицы измерения: ppm → код 99"};
        QTest::newRow("sensor replaced, with its own days")
            << base << withFirst([](ChannelFacts &c) {
                   c.sensorIdentifier = QStringLiteral("00123999");
                   c.daysToCalibration = 365;
               })
            << QStringList{"sensor 1 [10] Канал 1: заменён датчик 00000001 на 00123999",
                           "calibration 1 [9] Канал 1: калибровка продлена: срок 30.05.2026 → "
                           "01.03.2027"};
        QTest::newRow("calibrated")
            << withFirst([](ChannelFacts &c) { c.daysToCalibration = 3; }) << base
            << QStringList{"calibration 1 [9] Канал 1: калибровка продлена: срок 04.03.2026 → "
                           "30.05.2026"};
        QTest::newRow("switched off") << base << withFirst([](ChannelFacts &c) { c.state = 1; })
                                      << QStringList{"state 1 [11] Канал 1: отключен"};
        QTest::newRow("switched on") << withFirst([](ChannelFacts &c) { c.state = 2; }) << base
                                     << QStringList{"state 1 [11] Канал 1: подключен"};
        QTest::newRow("off stays off")
            << withFirst([](ChannelFacts &c) { c.state = 1; })
            << withFirst([](ChannelFacts &c) { c.state = 2; }) << QStringList();
        AnalyserFacts second = base;
        second.channels[1].upperThreshold = 80;
        QTest::newRow("second channel")
            << base << second
            << QStringList{"thresholds 2 [6] Канал 2: изменены пороги — Верхний порог: 6 → 8"};
        QTest::newRow("channel added")
            << analyser(1) << base
            << QStringList{"added 2 [1,2,3,4,5,6,7,8,9,10,11] Канал 2: добавлен — C3H8, датчик "
                           "00000002"};
        QTest::newRow("channel removed")
            << base << analyser(1)
            << QStringList{"removed 2 [1,2,3,4,5,6,7,8,9,10,11] Канал 2: удалён — C3H8, датчик "
                           "00000002"};
    }
    void changes() {
        QFETCH(AnalyserFacts, before);
        QFETCH(AnalyserFacts, after);
        QFETCH(QStringList, expected);
        QCOMPARE(changesOf(before, after, 0), expected);
    }

    // The due dates come from each download's date and count: a count that only ran down with
    // the days is no renewal, a new sensor renews the calibration when it falls due later.
    void calibrationOverDays_data() {
        QTest::addColumn<int>("daysBefore");
        QTest::addColumn<int>("daysAfter");
        QTest::addColumn<bool>("sensorReplaced");
        QTest::addColumn<int>("daysBetween");
        QTest::addColumn<QStringList>("expected");
        const QString replaced =
            QStringLiteral("sensor 1 [10] Канал 1: заменён датчик 00000001 на 00123999");
        QTest::newRow("counting down") << 90 << 80 << false << 10 << QStringList();
        QTest::newRow("read again before the count went down")
            << 90 << 90 << false << 1 << QStringList();
        QTest::newRow("calibrated weeks later")
            << 3 << 90 << false << 21
            << QStringList{"calibration 1 [9] Канал 1: калибровка продлена: срок 04.03.2026 → "
                           "20.06.2026"};
        QTest::newRow("overdue, then calibrated")
            << 0 << 180 << false << 40
            << QStringList{"calibration 1 [9] Канал 1: калибровка продлена: срок 01.03.2026 → "
                           "07.10.2026"};
        QTest::newRow("new sensor due later")
            << 90 << 200 << true << 30
            << QStringList{replaced, "calibration 1 [9] Канал 1: калибровка продлена: срок "
                                     "30.05.2026 → 17.10.2026"};
        QTest::newRow("new sensor due sooner") << 90 << 30 << true << 20 << QStringList{replaced};
    }
    void calibrationOverDays() {
        QFETCH(int, daysBefore);
        QFETCH(int, daysAfter);
        QFETCH(bool, sensorReplaced);
        QFETCH(int, daysBetween);
        QFETCH(QStringList, expected);
        const AnalyserFacts before =
            withFirst([&](ChannelFacts &c) { c.daysToCalibration = daysBefore; });
        const AnalyserFacts after = withFirst([&](ChannelFacts &c) {
            c.daysToCalibration = daysAfter;
            if (sensorReplaced)
                c.sensorIdentifier = QStringLiteral("00123999");
        });
        QCOMPARE(changesOf(before, after, daysBetween), expected);
    }
};

QTEST_GUILESS_MAIN(TestMainDataChanges)
#include "test_main_data_changes.moc"
