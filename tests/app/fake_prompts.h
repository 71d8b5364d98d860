#pragma once

#include "app/widgets/user_prompts.h"

#include <QList>
#include <QStringList>

// Answers the windows' questions in tests: records every message (and the window it was shown
// over), every question and every save dialog's settings, answers questions with `yes`, and
// hands out a prepared file name for the dialog (empty: the operator cancels).
class FakePrompts : public UserPrompts {
public:
    void information(QWidget *, const QString &text) override { messages << text; }
    void warning(QWidget *parent, const QString &text) override {
        warnings << text;
        warningParents << parent;
    }
    bool question(QWidget *, const QString &text) override {
        questions << text;
        return yes;
    }
    QString saveFileName(QWidget *, const QString &proposedName, const QString &filter,
                         const QString &defaultSuffix) override {
        proposed << proposedName;
        filters << filter;
        suffixes << defaultSuffix;
        return answer;
    }
    std::optional<SaveChoice> saveFileChoice(QWidget *, const QString &proposedName,
                                             const QStringList &filters,
                                             const QStringList &suffixes) override {
        proposed << proposedName;
        choiceFilters = filters;
        choiceSuffixes = suffixes;
        if (answer.isEmpty())
            return std::nullopt;
        return SaveChoice{answer, answerFilter};
    }
    std::optional<OperatorDetails> operatorDetails(QWidget *, DetailsOrder order) override {
        ++detailsAsked;
        detailsOrders << order;
        return details;
    }
    std::optional<QString> historyDatabase(QWidget *, const QString &current,
                                           const QString &defaultFile) override {
        databasesShown << current;
        defaultDatabase = defaultFile;
        return database;
    }

    QStringList messages;
    QStringList warnings;
    QList<QWidget *> warningParents;
    QStringList questions;
    bool yes = true; // the answer to every question
    QStringList proposed;
    QStringList filters;
    QStringList suffixes;
    QString answer;
    int answerFilter = 0; // the filter chosen with answer in a dialog of several
    QStringList choiceFilters;
    QStringList choiceSuffixes;
    int detailsAsked = 0;
    QList<DetailsOrder> detailsOrders;
    std::optional<OperatorDetails> details; // nullopt: the details window is cancelled
    QStringList databasesShown;             // the choice shown by each database window
    QString defaultDatabase;
    std::optional<QString> database; // the database window's answer; nullopt: cancelled
};
