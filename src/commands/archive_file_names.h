#pragma once

#include "decode/archive_kind.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// "AlarmArсhive_" or "DataArсhive_": the letter after "Ar" is the Cyrillic с (U+0441), which is
// what names written by earlier versions carry and what the operators' scripts look for.
QString archiveFilePrefix(ArchiveKind kind);

// The text with every character that cannot stand in a file name on Linux or Windows
// (/ \ : * ? " < > | and control characters) replaced by "_", so that a device name from the
// radio or a locale's date separator can never lead the name into another folder.
QString fileNameSafe(const QString &text);

// A default file name the save dialogs propose, without extension: prefix, device text ("-"
// when no device is selected), "_", short date, "_", long time, with "." and ":" of the date
// and time turned into "_" and the whole name made safe.
QString defaultFileName(const QString &prefix, const QString &deviceText, const QDateTime &now,
                        const QLocale &locale);
// The default name of an archive's CSV file.
QString defaultArchiveFileName(ArchiveKind kind, const QString &deviceText, const QDateTime &now,
                               const QLocale &locale);
