#include "history/main_data_changes.h"

#include <QTest>

#include <functional>

Q_DECLARE_METATYPE(AnalyserFacts)

namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);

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
            << QStringList{"sensor 1 [10] Канал 1: заменён датчик 00000001 на 00123999"};
        QTest::newRow("calibrated")
            << withFirst([](ChannelFacts &c) { c.daysToCalibration = 3; }) << base
            << QStringList{"calibration 1 [9] Канал 1: продлён срок калибровки — Дней до "
                           "калибровки: 3 → 90"};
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
        QStringList found;
        for (const MainDataChange &change : mainDataChanges(before, after, kRussian)) {
            QStringList rows;
            for (const int row : change.tableRows)
                rows << QString::number(row);
            found << QStringLiteral("%1 %2 [%3] %4")
                         .arg(kindName(change.kind))
                         .arg(change.channel)
                         .arg(rows.join(u','), change.text);
        }
        QCOMPARE(found, expected);
    }
};

QTEST_GUILESS_MAIN(TestMainDataChanges)
#include "test_main_data_changes.moc"
