#pragma once

#include "reports/export_progress.h"

#include <QStringList>

// Keeps every progress report of an export as one line, in order: "Label1: <text>",
// "Bar: <position>", "Console: <line>" and so on.
class RecordingProgress : public ExportProgress {
public:
    QStringList calls;

    void setLabel1(const QString &text) override { calls << QStringLiteral("Label1: ") + text; }
    void setLabel2(const QString &text) override { calls << QStringLiteral("Label2: ") + text; }
    void setEdit1(const QString &text) override { calls << QStringLiteral("Edit1: ") + text; }
    void setButton1(const QString &text) override { calls << QStringLiteral("Button1: ") + text; }
    void setPbFindDevices(int position) override {
        calls << QStringLiteral("Bar: ") + QString::number(position);
    }
    void consoleLine(const QString &line) override { calls << QStringLiteral("Console: ") + line; }
};
