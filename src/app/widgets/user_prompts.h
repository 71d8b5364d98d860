#pragma once

#include "reports/report_snapshot.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The keyboard's way through the operator details window: the read-all command's, from the
// department up to the name, or the history export's, from the name down.
enum class DetailsOrder { FromDepartment, FromName };

// The file a save dialog with several filters returned, and which filter was chosen.
struct SaveChoice {
    QString fileName;
    int filterIndex = 0;
};

// Every message box and file dialog of the windows goes through this interface, so that the
// windows can be driven by tests that answer the questions themselves. The program uses
// DialogPrompts (the ordinary Qt message boxes and save dialog).
class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // A simple modal message with one OK button. A null parent centres it on the screen.
    virtual void information(QWidget *parent, const QString &text) = 0;
    // The same for a failure the operator has to know about.
    virtual void warning(QWidget *parent, const QString &text) = 0;
    // A question with the buttons Yes and No, No preselected: true when the operator says Yes.
    virtual bool question(QWidget *parent, const QString &text) = 0;
    // The save dialog: the file name the operator chose, or an empty text when cancelled.
    // filter is one dialog filter entry ("description (*.ext)"); defaultSuffix is added to a
    // name typed without one.
    virtual QString saveFileName(QWidget *parent, const QString &proposedName,
                                 const QString &filter, const QString &defaultSuffix) = 0;
    // The same with several filters, the first preselected; a name typed without an extension
    // gets the suffix of the filter chosen (suffixes[i] for filters[i]). nullopt: cancelled.
    virtual std::optional<SaveChoice> saveFileChoice(QWidget *parent, const QString &proposedName,
                                                     const QStringList &filters,
                                                     const QStringList &suffixes) = 0;
    // The operator details window (TTUserInfoForm), modal, the cursor in the first box of the
    // order: the three texts as typed, or nullopt when the operator cancelled it.
    virtual std::optional<OperatorDetails> operatorDetails(QWidget *parent, DetailsOrder order) = 0;
    // The history's database window (HistoryDatabaseDialog), modal, showing current (empty:
    // the default file defaultFile): the choice made, empty for the default file, or nullopt
    // when the operator cancelled it.
    virtual std::optional<QString> historyDatabase(QWidget *parent, const QString &current,
                                                   const QString &defaultFile) = 0;
};
