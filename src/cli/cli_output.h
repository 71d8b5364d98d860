#pragma once

#include <QList>
#include <QString>

#include <cstdio>

class StringGrid;

// Writes the text as UTF-8 and flushes, so that standard output and standard error interleave as
// they were written.
void writeTo(std::FILE *stream, const QString &text);
// The message on standard error, each of its lines after "zuvgaz-cli: ".
void printError(const QString &message);
// The tables one after the other, aligned for people or as TSV for programs.
QString tablesText(const QList<const StringGrid *> &grids, bool tsv);
