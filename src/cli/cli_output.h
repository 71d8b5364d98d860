#pragma once

#include <QList>
#include <QString>

#include <cstdio>

class StringGrid;

// Writes the text as UTF-8 and flushes, so that standard output and standard error interleave as
// they were written.
void writeTo(std::FILE *stream, const QString &text);
// Why standard output lost something written to it (a full disk, a file size limit with
// SIGXFSZ ignored), in words; empty when all of it was written. A run whose tables did not
// reach their file must not end as a success.
QString standardOutputFailure();
// The message on standard error, each of its lines after "zuvgaz-cli: ".
void printError(const QString &message);
// The tables one after the other, aligned for people or as TSV for programs.
QString tablesText(const QList<const StringGrid *> &grids, bool tsv);
