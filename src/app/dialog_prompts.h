/*
 * Answers each UserPrompts call with a real Qt dialog that blocks until the operator replies.
 */
#pragma once

#include "app/widgets/user_prompts.h"

// The real dialogs.
class DialogPrompts : public UserPrompts {
public:
    void information(QWidget *parent, const QString &text) override;
    void warning(QWidget *parent, const QString &text) override;
    bool question(QWidget *parent, const QString &text) override;
    QString saveFileName(QWidget *parent, const QString &proposedName, const QString &filter,
                         const QString &defaultSuffix) override;
    // Returns the chosen file together with the index of the chosen filter; a name typed without
    // an extension gets that filter's suffix.
    std::optional<SaveChoice> saveFileChoice(QWidget *parent, const QString &proposedName,
                                             const QStringList &filters,
                                             const QStringList &suffixes) override;
    std::optional<OperatorDetails> operatorDetails(QWidget *parent, DetailsOrder order) override;
    std::optional<QString> historyDatabase(QWidget *parent, const QString &current,
                                           const QString &defaultFile) override;
};
