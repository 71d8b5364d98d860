#pragma once

#include "app/user_prompts.h"

#include <QList>
#include <QStringList>

// Answers the windows' questions in tests: records every message (and the window it was shown
// over) and every save dialog's settings, and hands out a prepared file name for the dialog
// (empty: the operator cancels).
class FakePrompts : public UserPrompts {
public:
    void information(QWidget *, const QString &text) override { messages << text; }
    void warning(QWidget *parent, const QString &text) override {
        warnings << text;
        warningParents << parent;
    }
    QString saveFileName(QWidget *, const QString &proposedName, const QString &filter,
                         const QString &defaultSuffix) override {
        proposed << proposedName;
        filters << filter;
        suffixes << defaultSuffix;
        return answer;
    }

    QStringList messages;
    QStringList warnings;
    QList<QWidget *> warningParents;
    QStringList proposed;
    QStringList filters;
    QStringList suffixes;
    QString answer;
};
