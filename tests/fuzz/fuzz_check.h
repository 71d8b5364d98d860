#pragma once

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// What the fuzz targets share: an invariant check that ends the run (libFuzzer then keeps the
// input as a crash), arbitrary texts, the locales an input may pick, and the shapes of the texts
// the decoders write.

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// As FUZZ_CHECK, with a text that shows what was found.
#define FUZZ_CHECK_TEXT(condition, text)                                                           \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n  [%s]\n", __FILE__, __LINE__,      \
                         #condition, qPrintable(text));                                            \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// Up to maxUnits UTF-16 code units as they come: unpaired surrogates and control characters
// included.
inline QString fuzzUtf16(FuzzedDataProvider &input, std::size_t maxUnits) {
    const std::vector<char> bytes = input.ConsumeBytes<char>(
        input.ConsumeIntegralInRange<std::size_t>(0, maxUnits) * sizeof(char16_t));
    QString text(qsizetype(bytes.size() / sizeof(char16_t)), Qt::Uninitialized);
    if (!text.isEmpty())
        std::memcpy(text.data(), bytes.data(), std::size_t(text.size()) * sizeof(char16_t));
    return text;
}

// The operators' regional settings differ in decimal separator and date and time formats.
inline QLocale fuzzLocale(std::uint8_t choice) {
    static const QLocale locales[] = {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia),
                                      QLocale(QLocale::English, QLocale::UnitedStates),
                                      QLocale(QLocale::German, QLocale::Germany),
                                      QLocale(QLocale::Arabic, QLocale::Egypt)};
    return locales[choice % std::size(locales)];
}

// Every text a code table gives for a byte-sized code.
template <typename Lookup> QSet<QString> tableTexts(Lookup lookUp) {
    QSet<QString> texts;
    for (int code = 0; code < 256; ++code)
        texts.insert(lookUp(code));
    return texts;
}

// A scaled value as the decoders write it: digits, the locale's decimal separator and up to three
// decimals, no more than a 16-bit word holds.
inline bool isScaledValue(const QString &text, const QLocale &locale) {
    static QRegularExpression shape(QStringLiteral("^(0|[1-9][0-9]{0,4})(?:(.)([0-9]{1,3}))?$"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch() || match.captured(1).toInt() > 65535)
        return false;
    return match.captured(2).isEmpty() || match.captured(2) == locale.decimalPoint();
}

// A 16-bit word in decimal.
inline bool isWordNumber(const QString &text) {
    static QRegularExpression shape(QStringLiteral("^(0|[1-9][0-9]{0,4})$"));
    return shape.match(text).hasMatch() && text.toInt() <= 65535;
}

// Three bytes as hexadecimal pairs around a separator: "31 . 12 . 99", "23 : 59 : 1F".
inline bool isTriple(const QString &text, QChar separator) {
    static QRegularExpression shape(
        QStringLiteral("^[0-9A-F]{2} (.) [0-9A-F]{2} (.) [0-9A-F]{2}$"));
    const QRegularExpressionMatch match = shape.match(text);
    return match.hasMatch() && match.captured(1) == separator && match.captured(2) == separator;
}
