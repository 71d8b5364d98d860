#pragma once

#include "reports/export_progress.h"

#include <QStringList>

// Keeps every progress report of an export as one line, in order: "Label1: <text>",
// "Bar: <position>", "Console: <line>" and so on.
class RecordingProgress : public ExportProgress {
public:
    QStringList calls;

    void setTitle(const QString &text) override { calls << QStringLiteral("Label1: ") + text; }
    void setCaption(const QString &text) override { calls << QStringLiteral("Label2: ") + text; }
    void setCount(const QString &text) override { calls << QStringLiteral("Edit1: ") + text; }
    void setButtonText(const QString &text) override {
        calls << QStringLiteral("Button1: ") + text;
    }
    void setProgressPosition(int position) override {
        calls << QStringLiteral("Bar: ") + QString::number(position);
    }
    void appendConsoleLine(const QString &line) override {
        calls << QStringLiteral("Console: ") + line;
    }
};
