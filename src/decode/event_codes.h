#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Text of an event code of the event archive; "Неизвестное событие" for codes the analyser's
// table does not define (34 and above).
QString AlarmToString(int tipSh);

// The events by which the analyser marks being switched on («Включение газоанализатора») and
// off («Выключение газоанализатора»).
constexpr int SwitchedOnEventCode = 0;
constexpr int SwitchedOffEventCode = 1;

// The faults of the analyser itself: «ОШИБКА СЕНСОРА !!!», «НИЗКИЙ ЗАРЯД БАТАРЕИ. ВЫКЛЮЧЕНИЕ
// !!!», «НАСОС ЗАКРЫТ» and «ОШИБКА РАБОТЫ НАСОСА».
constexpr int SensorErrorEventCode = 6;
constexpr int LowBatteryEventCode = 10;
constexpr int PumpClosedEventCode = 23;
constexpr int PumpErrorEventCode = 24;
constexpr bool isFaultEventCode(int code) {
    return code == SensorErrorEventCode || code == LowBatteryEventCode ||
           code == PumpClosedEventCode || code == PumpErrorEventCode;
}
// «Калибровка датчика»: the sensor of the channel whose gas the event names was calibrated.
constexpr int SensorCalibrationEventCode = 30;

// The colour the event table draws an event's text in, chosen by the text itself. Default is
// the theme's ordinary text colour (black on the light style, white on the dark one).
enum class EventColour { Default, Red, Blue, Green, DarkGreen, Orange, Teal, Yellow, Purple };

// Exact, case-sensitive comparison with the event texts; any other text (including the texts
// of the link-error and unknown events) is Default.
EventColour eventTextColour(const QString &cellText);

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    friend constexpr bool operator==(const Rgb &, const Rgb &) = default;
};

// The fixed colour of a named event colour; none for Default, which the theme decides.
std::optional<Rgb> eventColourRgb(EventColour colour);
