/*
 * Turns event codes of the event archive into their texts, and event texts back into a display
 * colour. kEvents is indexed by code. AlarmToString reads it forward, and eventTextColour searches
 * it by text in the colour order of kColourOrder. eventColourRgb then maps the chosen colour to
 * kRgb. The colour is found from the cell's text, not from a code, so a cell gets a fixed colour
 * only while its text is exactly a table entry.
 */
#include "decode/event_codes.h"

#include <array>
#include <string_view>

namespace {

struct EventCode {
    const char16_t *text;
    EventColour colour;
};

// Event codes 0 to 33 as the analyser numbers them. The texts are the analyser's own and are
// kept letter for letter, including the double space in code 5, the spelling of code 15 and
// the no-break spaces in codes 11, 17, 18 and 19.
constexpr std::array<EventCode, 34> kEvents = {{
    {u"Включение газоанализатора", EventColour::Green},
    {u"Выключение газоанализатора", EventColour::Green},
    {u"Сработал 1 Порог", EventColour::Red},
    {u"Сработал 2 Порог", EventColour::Red},
    {u"Превышено краткосрочное значение (STEL)", EventColour::Red},
    {u"Превышено средневзвешенное  значение TWA !!!", EventColour::Red},
    {u"ОШИБКА СЕНСОРА !!!", EventColour::Red},
    {u"Изменение порогов срабатывания и типа сигнализации", EventColour::DarkGreen},
    {u"Изменение единиц измерений", EventColour::DarkGreen},
    {u"ОШИБКА ЗАПИСИ В ПАМЯТЬ !!!", EventColour::Red},
    {u"НИЗКИЙ ЗАРЯД БАТАРЕИ. ВЫКЛЮЧЕНИЕ !!!", EventColour::Yellow},
    {u"АКТИВИРОВАНА ФУНКЦИЯ УСТАНОВКИ\u00A0СЕНСОРОВ", EventColour::Purple},
    {u"ЗАРЯДКА ПРИБОРА", EventColour::Orange},
    {u"ЗАРЯДКА ОТКЛЮЧЕНА", EventColour::Orange},
    {u"ЗАРЯД БАТАРЕИ ПОЛОН", EventColour::Orange},
    {u"Достижение концентрации вне приделах диапазона измерений", EventColour::Red},
    {u"ТРЕВОГА!! SOS", EventColour::Red},
    {u"ТРЕВОГА КНОПКИ SOS\u00A0СНЯТА", EventColour::Blue},
    {u"СРАБОТАЛ ДАТЧИК НЕПОДВИЖНОСТИ\u00A0!!!", EventColour::Red},
    {u"ТРЕВОГА ДАТЧИКА НЕПОДВИЖНОСТИ\u00A0СНЯТА", EventColour::Blue},
    {u"Включена связь с прибором", EventColour::DarkGreen},
    {u"Ошибка связи с прибором", EventColour::Default},
    {u"НАСОС РАБОТАЕТ НОРМАЛЬНО", EventColour::Teal},
    {u"НАСОС ЗАКРЫТ", EventColour::Red},
    {u"ОШИБКА РАБОТЫ НАСОСА", EventColour::Red},
    {u"ВХОД в меню ФАЙЛ", EventColour::DarkGreen},
    {u"Изменения даты и времени", EventColour::DarkGreen},
    {u"Отключение канала измерений", EventColour::DarkGreen},
    {u"Включение канала измерений", EventColour::DarkGreen},
    {u"Установка нуля", EventColour::Purple},
    {u"Калибровка датчика", EventColour::Purple},
    {u"Изменение типа сигнализации", EventColour::DarkGreen},
    {u"Отключение уведомления о сроке калибровки", EventColour::DarkGreen},
    {u"Включение уведомления о сроке калибровки", EventColour::DarkGreen},
}};
static_assert(kEvents.size() == 34, "event codes run from 0 to 33");
// These checks tie the named code constants to their entries. Moving an entry in kEvents therefore
// stops the build instead of shifting what those codes mean.
static_assert(std::u16string_view(kEvents[SwitchedOnEventCode].text) ==
              u"Включение газоанализатора");
static_assert(std::u16string_view(kEvents[SwitchedOffEventCode].text) ==
              u"Выключение газоанализатора");
static_assert(std::u16string_view(kEvents[SensorErrorEventCode].text) == u"ОШИБКА СЕНСОРА !!!");
static_assert(std::u16string_view(kEvents[LowBatteryEventCode].text) ==
              u"НИЗКИЙ ЗАРЯД БАТАРЕИ. ВЫКЛЮЧЕНИЕ !!!");
static_assert(std::u16string_view(kEvents[PumpClosedEventCode].text) == u"НАСОС ЗАКРЫТ");
static_assert(std::u16string_view(kEvents[PumpErrorEventCode].text) == u"ОШИБКА РАБОТЫ НАСОСА");
static_assert(std::u16string_view(kEvents[SensorCalibrationEventCode].text) ==
              u"Калибровка датчика");

// The order in which the colour groups are tried when a text is matched.
constexpr std::array<EventColour, 8> kColourOrder = {
    EventColour::Red,  EventColour::Blue,   EventColour::DarkGreen, EventColour::Orange,
    EventColour::Teal, EventColour::Yellow, EventColour::Purple,    EventColour::Green};

// Indexed by EventColour; Default has no fixed colour.
constexpr std::array<Rgb, 9> kRgb = {{{0, 0, 0},
                                      {255, 0, 0},
                                      {0, 0, 255},
                                      {0, 128, 0},
                                      {0, 100, 0},
                                      {255, 165, 0},
                                      {0, 128, 128},
                                      {255, 255, 0},
                                      {128, 0, 128}}};
// This checks only the count. The rows must also stay in the enumerator order, starting at index 0
// for Default, because eventColourRgb indexes kRgb by the enum value.
static_assert(kRgb.size() == std::size_t(EventColour::Purple) + 1,
              "one colour per EventColour value");

} // namespace

// The bounds test also catches negative codes: 33 gives the last entry, while 34 and -1 both give
// "Неизвестное событие".
QString AlarmToString(int tipSh) {
    return tipSh >= 0 && tipSh < int(kEvents.size())
               ? QString::fromUtf16(kEvents[std::size_t(tipSh)].text)
               : QStringLiteral("Неизвестное событие");
}

EventColour eventTextColour(const QString &cellText) {
    // Each colour group is searched through all 34 entries before the next group is tried. A text
    // listed under two colours would therefore take the one earlier in kColourOrder. Default is
    // not in that order, so the link-error entry, whose colour is Default, is never matched and
    // the function falls through to Default anyway.
    for (const EventColour colour : kColourOrder)
        for (const EventCode &event : kEvents)
            if (event.colour == colour && cellText == QStringView(event.text))
                return colour;
    return EventColour::Default;
}

std::optional<Rgb> eventColourRgb(EventColour colour) {
    // The row at index 0 is never returned, so a Default text is left to the theme's own text
    // colour.
    if (colour == EventColour::Default)
        return std::nullopt;
    return kRgb[std::size_t(colour)];
}
