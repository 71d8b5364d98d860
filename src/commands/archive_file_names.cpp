/*
 * Builds default file names from a prefix chosen by archive kind, the device text or "-" when it
 * is empty, and the locale's short date and long time passed through FormatsTimes, with the joined
 * result made file-name safe.
 */
#include "commands/archive_file_names.h"

#include "decode/field_codecs.h"

QString archiveFilePrefix(ArchiveKind kind) {
    return kind == ArchiveKind::Events ? QStringLiteral("AlarmArсhive_")
                                       : QStringLiteral("DataArсhive_");
}

QString fileNameSafe(const QString &text) {
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString safe = text;
    for (QChar &c : safe) {
        // Each control character or listed separator becomes one underscore, so the length is
        // kept: "a/b:c" gives "a_b_c".
        if (c.category() == QChar::Other_Control || forbidden.contains(c))
            c = u'_';
    }
    return safe;
}

QString defaultFileName(const QString &prefix, const QString &deviceText, const QDateTime &now,
                        const QLocale &locale) {
    const QString device = deviceText.isEmpty() ? QStringLiteral("-") : deviceText;
    // Safety is applied to the whole joined name, so separators in the device text are replaced
    // too.
    return fileNameSafe(prefix + device + u'_' + FormatsTimes(shortDateText(now.date(), locale)) +
                        u'_' + FormatsTimes(longTimeText(now.time(), locale)));
}

QString defaultArchiveFileName(ArchiveKind kind, const QString &deviceText, const QDateTime &now,
                               const QLocale &locale) {
    return defaultFileName(archiveFilePrefix(kind), deviceText, now, locale);
}
