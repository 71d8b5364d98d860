/*
 * Pins the event-code texts and the colours the event table gives them. AlarmToString maps codes 0
 * to 33 to fixed texts and every other code to one shared fallback text. eventTextColour then
 * picks a colour from the text alone, by exact match. eventColourRgb turns that colour into an RGB
 * triple. Because colour is found from the text rather than the code, the texts must stay distinct
 * and unchanged down to each space character.
 */
#include "decode/event_codes.h"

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
    QTest::newRow("1") << 1 << "Выключение газоанализатора";
    QTest::newRow("2") << 2 << "Сработал 1 Порог";
    QTest::newRow("3") << 3 << "Сработал 2 Порог";
    QTest::newRow("4") << 4 << "Превышено краткосрочное значение (STEL)";
    // The text is compared character for character, double space included, because the colour
    // lookup also matches exact text.
    QTest::newRow("5 double space") << 5 << "Превышено средневзвешенное  значение TWA !!!";
    QTest::newRow("6") << 6 << "ОШИБКА СЕНСОРА !!!";
    QTest::newRow("7") << 7 << "Изменение порогов срабатывания и типа сигнализации";
    QTest::newRow("8") << 8 << "Изменение единиц измерений";
    QTest::newRow("9") << 9 << "ОШИБКА ЗАПИСИ В ПАМЯТЬ !!!";
    QTest::newRow("10") << 10 << "НИЗКИЙ ЗАРЯД БАТАРЕИ. ВЫКЛЮЧЕНИЕ !!!";
    QTest::newRow("11 no-break space") << 11 << "АКТИВИРОВАНА ФУНКЦИЯ УСТАНОВКИ\u00A0СЕНСОРОВ";
    QTest::newRow("12") << 12 << "ЗАРЯДКА ПРИБОРА";
    QTest::newRow("13") << 13 << "ЗАРЯДКА ОТКЛЮЧЕНА";
    QTest::newRow("14") << 14 << "ЗАРЯД БАТАРЕИ ПОЛОН";
    QTest::newRow("15") << 15 << "Достижение концентрации вне приделах диапазона измерений";
    QTest::newRow("16") << 16 << "ТРЕВОГА!! SOS";
    QTest::newRow("17 no-break space") << 17 << "ТРЕВОГА КНОПКИ SOS\u00A0СНЯТА";
    QTest::newRow("18 no-break space") << 18 << "СРАБОТАЛ ДАТЧИК НЕПОДВИЖНОСТИ\u00A0!!!";
    QTest::newRow("19 no-break space") << 19 << "ТРЕВОГА ДАТЧИКА НЕПОДВИЖНОСТИ\u00A0СНЯТА";
    QTest::newRow("20") << 20 << "Включена связь с прибором";
    QTest::newRow("21") << 21 << "Ошибка связи с прибором";
    QTest::newRow("22") << 22 << "НАСОС РАБОТАЕТ НОРМАЛЬНО";
    QTest::newRow("23") << 23 << "НАСОС ЗАКРЫТ";
    QTest::newRow("24") << 24 << "ОШИБКА РАБОТЫ НАСОСА";
    QTest::newRow("25") << 25 << "ВХОД в меню ФАЙЛ";
    QTest::newRow("26") << 26 << "Изменения даты и времени";
    QTest::newRow("27") << 27 << "Отключение канала измерений";
    QTest::newRow("28") << 28 << "Включение канала измерений";
    QTest::newRow("29") << 29 << "Установка нуля";
    QTest::newRow("30") << 30 << "Калибровка датчика";
    QTest::newRow("31") << 31 << "Изменение типа сигнализации";
    QTest::newRow("32") << 32 << "Отключение уведомления о сроке калибровки";
    QTest::newRow("33") << 33 << "Включение уведомления о сроке калибровки";
    // Codes past 33, up to the byte maximum 255, all give this fallback text.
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
    // The index into expected is the event code; for example, code 21 maps to Default and code 17
    // to Blue.
    for (int code = 0; code < int(std::size(expected)); ++code) {
        QVERIFY2(eventTextColour(AlarmToString(code)) == expected[code],
                 qPrintable(QString::number(code)));
        // Each text is checked against the text of every lower code, so no two codes share a text
        // and the lookup from text to colour is never ambiguous.
        for (int other = 0; other < code; ++other)
            QVERIFY(AlarmToString(other) != AlarmToString(code));
    }

    // The fallback text and the text of code 21 both get Default, just like any text that is not
    // in the table.
    QCOMPARE(eventTextColour("Неизвестное событие"), C::Default);
    QCOMPARE(eventTextColour("Ошибка связи с прибором"), C::Default);
    // Padded text that is not an event text stays Default.
    QCOMPARE(eventTextColour("       Тип события"), C::Default);
    QCOMPARE(eventTextColour(""), C::Default);
    QCOMPARE(eventTextColour("сработал 1 порог"), C::Default);  // letter case counts
    QCOMPARE(eventTextColour("Сработал 1 Порог "), C::Default); // so does every space
    // These are the same words as code 17 but with an ordinary space, so the colour is Default;
    // only the text with the no-break space gets Blue.
    QCOMPARE(eventTextColour("ТРЕВОГА КНОПКИ SOS СНЯТА"), C::Default);
    QCOMPARE(eventTextColour("ТРЕВОГА КНОПКИ SOS\u00A0СНЯТА"), C::Blue);
}

void TestEventCodes::eventColourRgb() {
    using C = EventColour;
    // The :: prefix reaches the free function, which the slot of the same name in this class would
    // otherwise hide. Default has no RGB value.
    QVERIFY(!::eventColourRgb(C::Default).has_value());
    QCOMPARE(::eventColourRgb(C::Red), (Rgb{255, 0, 0}));
    QCOMPARE(::eventColourRgb(C::Blue), (Rgb{0, 0, 255}));
    // The triples equal the well-known web colour names; for example, Green is 0,128,0 and
    // DarkGreen is 0,100,0.
    QCOMPARE(::eventColourRgb(C::Green), (Rgb{0, 128, 0}));
    QCOMPARE(::eventColourRgb(C::DarkGreen), (Rgb{0, 100, 0}));
    QCOMPARE(::eventColourRgb(C::Orange), (Rgb{255, 165, 0}));
    QCOMPARE(::eventColourRgb(C::Teal), (Rgb{0, 128, 128}));
    QCOMPARE(::eventColourRgb(C::Yellow), (Rgb{255, 255, 0}));
    QCOMPARE(::eventColourRgb(C::Purple), (Rgb{128, 0, 128}));
}

QTEST_GUILESS_MAIN(TestEventCodes)
#include "test_event_codes.moc"
