#include "event_codes.h"

#include <QTest>

class TestEventCodes : public QObject {
    Q_OBJECT
private slots:
    void eventTexts_data();
    void eventTexts();
    void eventColours();
    void eventColourRgb();
};

void TestEventCodes::eventTexts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "Включение газоанализатора";
    QTest::newRow("5 double space") << 5 << "Превышено средневзвешенное  значение TWA !!!";
    QTest::newRow("11 no-break space") << 11 << "АКТИВИРОВАНА ФУНКЦИЯ УСТАНОВКИ\u00A0СЕНСОРОВ";
    QTest::newRow("15") << 15 << "Достижение концентрации вне приделах диапазона измерений";
    QTest::newRow("17 no-break space") << 17 << "ТРЕВОГА КНОПКИ SOS\u00A0СНЯТА";
    QTest::newRow("18 no-break space") << 18 << "СРАБОТАЛ ДАТЧИК НЕПОДВИЖНОСТИ\u00A0!!!";
    QTest::newRow("19 no-break space") << 19 << "ТРЕВОГА ДАТЧИКА НЕПОДВИЖНОСТИ\u00A0СНЯТА";
    QTest::newRow("21") << 21 << "Ошибка связи с прибором";
    QTest::newRow("33") << 33 << "Включение уведомления о сроке калибровки";
    QTest::newRow("34") << 34 << "Неизвестное событие";
    QTest::newRow("255") << 255 << "Неизвестное событие";
}

void TestEventCodes::eventTexts() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(AlarmToString(code), text);
}

void TestEventCodes::eventColours() {
    using C = EventColour;
    // The colour of each event code 0 to 33, as the event table draws it.
    const C expected[] = {C::Green,     C::Green,     C::Red,       C::Red,       C::Red,
                          C::Red,       C::Red,       C::DarkGreen, C::DarkGreen, C::Red,
                          C::Yellow,    C::Purple,    C::Orange,    C::Orange,    C::Orange,
                          C::Red,       C::Red,       C::Blue,      C::Red,       C::Blue,
                          C::DarkGreen, C::Default,   C::Teal,      C::Red,       C::Red,
                          C::DarkGreen, C::DarkGreen, C::DarkGreen, C::DarkGreen, C::Purple,
                          C::Purple,    C::DarkGreen, C::DarkGreen, C::DarkGreen};
    for (int code = 0; code < int(std::size(expected)); ++code) {
        QVERIFY2(eventTextColour(AlarmToString(code)) == expected[code],
                 qPrintable(QString::number(code)));
        for (int other = 0; other < code; ++other)
            QVERIFY(AlarmToString(other) != AlarmToString(code));
    }

    QCOMPARE(eventTextColour("Неизвестное событие"), C::Default);
    QCOMPARE(eventTextColour("Ошибка связи с прибором"), C::Default);
    QCOMPARE(eventTextColour("       Тип события"), C::Default);
    QCOMPARE(eventTextColour(""), C::Default);
    QCOMPARE(eventTextColour("сработал 1 порог"), C::Default);  // letter case counts
    QCOMPARE(eventTextColour("Сработал 1 Порог "), C::Default); // so does every space
    QCOMPARE(eventTextColour("ТРЕВОГА КНОПКИ SOS СНЯТА"), C::Default);
    QCOMPARE(eventTextColour("ТРЕВОГА КНОПКИ SOS\u00A0СНЯТА"), C::Blue);
}

void TestEventCodes::eventColourRgb() {
    using C = EventColour;
    QVERIFY(!::eventColourRgb(C::Default).has_value());
    QCOMPARE(::eventColourRgb(C::Red), (Rgb{255, 0, 0}));
    QCOMPARE(::eventColourRgb(C::Blue), (Rgb{0, 0, 255}));
    QCOMPARE(::eventColourRgb(C::Green), (Rgb{0, 128, 0}));
    QCOMPARE(::eventColourRgb(C::DarkGreen), (Rgb{0, 100, 0}));
    QCOMPARE(::eventColourRgb(C::Orange), (Rgb{255, 165, 0}));
    QCOMPARE(::eventColourRgb(C::Teal), (Rgb{0, 128, 128}));
    QCOMPARE(::eventColourRgb(C::Yellow), (Rgb{255, 255, 0}));
    QCOMPARE(::eventColourRgb(C::Purple), (Rgb{128, 0, 128}));
}

QTEST_GUILESS_MAIN(TestEventCodes)
#include "test_event_codes.moc"
