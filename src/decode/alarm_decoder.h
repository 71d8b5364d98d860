#pragma once

#include "decode/archive_block.h"

#include <QByteArrayView>
#include <QLocale>
#include <QStringList>

#include <optional>

// Decodes one block of the event archive: one AlarmTable row per record (event number, event
// text, gas of the channel concerned, date, time; columns in table_layouts.h), each offered to
// storeRecord.
//
// Answer layout: bytes 0-4 frame head (not used here), 5 record count m, 6-7 not used, then m
// records of 10 bytes from byte 8.
//
// An empty answer gives {false, 0, false} and no row. fullBlock is m == 20, also when the
// answer was cut short: the analyser moves on to the next block with every request, so asking
// again loses nothing more, while ending the read would silently leave the rest of the archive
// unread. Only whole records that arrived are decoded (truncated reports the shortfall); a
// count above 20 is taken as sent, up to the whole records present, and never makes the block
// full. An answer too short to hold its count decodes nothing and is reported truncated.
BlockDecodeResult RazborAlarmData(QByteArrayView answer, StringGrid &AlarmTable,
                                  const QLocale &locale,
                                  const std::function<bool(const QStringList &cells)> &storeRecord);

// The AlarmTable cells of one event record, as RazborAlarmData puts them in its row; nullopt
// unless the record is exactly 10 bytes.
std::optional<QStringList> eventRecordCells(QByteArrayView record);
