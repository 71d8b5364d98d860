#pragma once

#include "history/history_store.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// How the history window writes dates and times: "12.04.2025", "12.04.2025 14:03:22". A time is
// shown as given (a download's on the computer's clock, see MainDataRecord::hostClock).
inline QString dateText(const QDate &date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}
inline QString dateTimeText(const QDateTime &time) {
    return time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// A cell with nothing to show.
inline const QString NoValueText = QStringLiteral("—");

// The computer's clock at the download as the operator saw it (as MainDataRecord::hostClock).
inline QDateTime downloadClock(const HistoryStore::DownloadSummary &download) {
    return download.hostTimeUtc.toUTC().addSecs(download.utcOffsetSeconds);
}
