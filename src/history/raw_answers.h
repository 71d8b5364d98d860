#pragma once

#include "history/download.h"

#include <QByteArray>
#include <QString>

// How the history keeps an answer exactly as it arrived: the notifications' sizes and statuses
// in order ("20 20 7"; "0!3" for a notification of error status 3 without bytes; empty for no
// notification at all) beside their bytes concatenated.
QString notificationLayout(const ReplayScript::Answer &answer);
QByteArray concatenatedBytes(const ReplayScript::Answer &answer);

// SHA-256 of everything the download holds (analyser, connection, host time, command, outcome,
// main data, records and every notification), so that storing it again is recognised.
QByteArray downloadFingerprint(const Download &download);
