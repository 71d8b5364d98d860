#pragma once

#include "decode/string_grid.h"

#include <QByteArrayView>
#include <QLocale>

// Decodes the analyser's main-data answer into the device table OsnPribor and the channel table
// OsnData (layouts in table_layouts.h). The answer view covers exactly the bytes
// received. Cells are written in place and never cleared: a cell this answer does not reach
// (an unknown device type or resolution code, channels beyond those decoded) keeps its text.
//
// Answer layout: bytes 0-5 frame head (not used here), 6-9 device identifier, 10 device type,
// 11 sensor count n, then n channel blocks of 20 bytes from byte 12.
//
// Short answers: nothing is written unless the whole head (bytes 0 to 11) arrived, since a
// head without its sensor count cannot be trusted to belong to a main-data answer. Only whole
// channel blocks that arrived are decoded, and at most five (the table's channel columns); the
// sensor count cell still shows the count as the analyser sent it.
void RazborOsnData(QByteArrayView answer, StringGrid &OsnPribor, StringGrid &OsnData,
                   const QLocale &locale);
