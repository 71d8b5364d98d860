#include "decode/field_codecs.h"

#include "decode/date_texts.h"

#include <array>

namespace {

// Gas (scale) codes 1 to 26. Two pairs of codes share a formula: 5 and 26 ("H2"), 21 and 24
// ("CxHy"); the analyser's firmware distinguishes sensor kinds that report the same gas.
constexpr std::array<const char16_t *, 26> kGases = {
    u"H2S", u"SO2",  u"HCN",  u"NH3",  u"H2",  u"CL2",  u"NO",   u"NO2", u"PH3",
    u"O3",  u"O2",   u"EX",   u"HCL",  u"CO2", u"VOC",  u"CH2O", u"ETO", u"HF",
    u"CO",  u"C3H8", u"CxHy", u"CLO2", u"F2",  u"CxHy", u"CH4",  u"H2"};
static_assert(kGases.size() == 26, "gas codes run from 1 to 26");

// Unit codes 1 to 7, literal texts (the comma in "vol,%" and "Lel, %" is part of the unit).
constexpr std::array<const char16_t *, 7> kUnits = {u"ppm", u"umol/mol", u"vol,%", u"Lel, %",
                                                    u"pps", u"ppb",      u"mg/m3"};
static_assert(kUnits.size() == 7, "unit codes run from 1 to 7");

// Decimal-point codes 1 to 4: the scale factor, its decimal places and the resolution text of
// the main data.
struct Resolution {
    double factor;
    int decimals;
    const char16_t *text;
};
constexpr std::array<Resolution, 4> kResolutions = {
    {{0.1, 1, u"0,1"}, {0.01, 2, u"0,01"}, {0.001, 3, u"0,001"}, {1.0, 0, u"1"}}};
static_assert(kResolutions.size() == 4, "decimal-point codes run from 1 to 4");

// Device type codes 1 to 4; the double space in codes 2 and 4 is the analyser's own text.
constexpr std::array<const char16_t *, 4> kDeviceTypes = {
    u"стацинарный, диффузионный забор", u"переносной,  диффузионный забор",
    u"стационарный, принудительный забор", u"переносной,  принудительный забор"};
static_assert(kDeviceTypes.size() == 4, "device type codes run from 1 to 4");

template <std::size_t N>
constexpr const char16_t *lookUp(const std::array<const char16_t *, N> &table, int code) {
    return code >= 1 && code <= int(N) ? table[std::size_t(code - 1)] : nullptr;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

QString tripleText(QByteArrayView bytes, qsizetype at, QStringView separator) {
    // Written in place: a stored history prints a million of these at a time.
    QString text(3 * 2 + 2 * separator.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < 3; ++i) {
        if (i > 0)
            for (const QChar c : separator)
                *out++ = c;
        const auto byte = quint8(bytes[at + i]);
        *out++ = QLatin1Char(kHexDigits[byte >> 4]);
        *out++ = QLatin1Char(kHexDigits[byte & 0x0F]);
    }
    return text;
}

// The locale's long time format without its time-zone element ("t", with a bracket pair
// directly around it and the spaces that separate it), leaving hours, minutes and seconds.
// Text in single quotes is literal and kept as it is.
QString formatWithoutTimeZone(const QString &format) {
    QString out;
    bool quoted = false;
    bool dropLeadingSpace = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar ch = format[i];
        if (dropLeadingSpace) {
            if (ch.isSpace())
                continue;
            dropLeadingSpace = false;
        }
        if (ch == u'\'')
            quoted = !quoted; // a doubled quote toggles twice and stays literal
        if (quoted || ch != u't') {
            out += ch;
            continue;
        }
        while (i + 1 < format.size() && format[i + 1] == u't')
            ++i;
        const bool bracketed =
            i + 1 < format.size() && ((out.endsWith(u'(') && format[i + 1] == u')') ||
                                      (out.endsWith(u'[') && format[i + 1] == u']'));
        if (bracketed) {
            out.chop(1);
            ++i;
        }
        while (!out.isEmpty() && out.back().isSpace())
            out.chop(1);
        dropLeadingSpace = out.isEmpty();
    }
    return out;
}

} // namespace

QString BytesToString(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
}

QString FormatsTimes(const QString &text) {
    QString result = text;
    result.replace(u'.', u'_');
    result.replace(u':', u'_');
    return result;
}

QString shortDateText(const QDate &date, const QLocale &locale) {
    return locale.toString(date, QLocale::ShortFormat);
}

QString longTimeText(const QTime &time, const QLocale &locale) {
    return locale.toString(time, formatWithoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
}

double TochnostToFactor(int code) {
    return code >= 1 && code <= int(kResolutions.size())
               ? kResolutions[std::size_t(code - 1)].factor
               : 1.0;
}

int TochnostToDecimals(int code) {
    return code >= 1 && code <= int(kResolutions.size())
               ? kResolutions[std::size_t(code - 1)].decimals
               : 0;
}

QString TochnostToText(int code) {
    return code >= 1 && code <= int(kResolutions.size())
               ? QString::fromUtf16(kResolutions[std::size_t(code - 1)].text)
               : QString();
}

QString channelStateText(int state) {
    return state == 0 ? QStringLiteral("подключен") : QStringLiteral("отключен");
}

QString ShkalaToString(int tipSh) {
    const char16_t *gas = lookUp(kGases, tipSh);
    return gas ? QString::fromUtf16(gas) : QStringLiteral("-");
}

QString EdIzmToString(int tipSh) {
    // A unit code outside the table has no text: an empty cell (and an empty part after
    // "gas, " in the measurement archive) keeps cells and CSV fields free of invented units.
    const char16_t *unit = lookUp(kUnits, tipSh);
    return unit ? QString::fromUtf16(unit) : QString();
}

QString IntaToStra(int x) {
    return x >= 0 && x <= 9 ? QStringLiteral("0%1").arg(x) : QString::number(x);
}

QString scaledValueText(unsigned word, double factor, const QLocale &locale) {
    return readingValueText(double(word) * factor, locale);
}

QString readingValueText(double value, const QLocale &locale) {
    // 'g' with 15 digits rounds away the binary noise of a product (3 x 0.1 =
    // 0.30000000000000004) and drops trailing zeros; values up to 65535 never take an exponent, and
    // the smallest non-zero one (0.001) is well above where 'g' would switch to one.
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', locale.decimalPoint());
    return text;
}

double scaledValue(unsigned word, int resolutionCode) {
    // A division of two whole numbers that doubles hold exactly is rounded once, to the nearest.
    static constexpr std::array<double, 4> kPowersOfTen = {1, 10, 100, 1000};
    return double(word) / kPowersOfTen[std::size_t(TochnostToDecimals(resolutionCode))];
}

QString dateText(QByteArrayView bytes, qsizetype at) {
    return tripleText(bytes, at, RecordDateSeparator);
}

QString timeText(QByteArrayView bytes, qsizetype at) {
    return tripleText(bytes, at, RecordTimeSeparator);
}

QString identifierText(QByteArrayView bytes, qsizetype at) {
    QString text;
    for (qsizetype i = 0; i < IdentifierSize; ++i)
        text += IntaToStra(quint8(bytes[at + i]));
    return text;
}

QString deviceTypeText(int code) {
    const char16_t *text = lookUp(kDeviceTypes, code);
    return text ? QString::fromUtf16(text) : QString();
}

namespace {

// The three binary-coded decimal bytes at bytes[at] as numbers; false when one is not two
// decimal digits.
bool decimalTriple(QByteArrayView bytes, qsizetype at, int (&parts)[3]) {
    for (qsizetype i = 0; i < 3; ++i) {
        const auto byte = quint8(bytes[at + i]);
        if ((byte >> 4) > 9 || (byte & 0x0F) > 9)
            return false;
        parts[i] = (byte >> 4) * 10 + (byte & 0x0F);
    }
    return true;
}

} // namespace

std::optional<QDate> calendarDate(QByteArrayView bytes, qsizetype at) {
    static_assert(DateSize == 3);
    int parts[3];
    if (!decimalTriple(bytes, at, parts))
        return std::nullopt;
    const QDate date(2000 + parts[2], parts[1], parts[0]);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QTime> clockTime(QByteArrayView bytes, qsizetype at) {
    static_assert(TimeSize == 3);
    int parts[3];
    if (!decimalTriple(bytes, at, parts) || !QTime::isValid(parts[0], parts[1], parts[2]))
        return std::nullopt;
    return QTime(parts[0], parts[1], parts[2]);
}
