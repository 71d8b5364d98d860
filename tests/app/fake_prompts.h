#pragma once

#include "user_prompts.h"

#include <QStringList>

// Answers the windows' questions in tests: records every message and hands out a prepared
// file name for the save dialog.
class FakePrompts : public UserPrompts {
public:
    void information(QWidget *, const QString &text) override { messages << text; }
    void warning(QWidget *, const QString &text) override { warnings << text; }
    QString saveFileName(QWidget *, const QString &proposedName, const QString &,
                         const QString &) override {
        proposed << proposedName;
        return answer;
    }

    QStringList messages;
    QStringList warnings;
    QStringList proposed;
    QString answer;
};
