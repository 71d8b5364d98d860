/*
 * Shows a ConsoleLog in a top-level window with a read-only text box. The constructor lays out the
 * box to follow the window's size. FormCreate copies the lines the log already holds and then
 * appends each new line as the log signals it.
 */
#include "app/windows/tconsole.h"

#include "app/widgets/anchor_layout.h"
#include "app/widgets/ui_font.h"
#include "link/console_log.h"

#include <QPlainTextEdit>

TConsole::TConsole(const ConsoleLog &log, QWidget *parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Console"));
    setWindowTitle(QStringLiteral("Консоль..."));
    setFont(uiFont(12));
    resize(1036, 465);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Rectangles are given at the design size 1036×465. Anchored on all four sides, the text box
    // stretches with the window.
    auto *layout = new AnchorLayout(this, {1036, 465});
    layout->place(Memo1, {0, 0, 1033, 457},
                  AnchorLayout::Left | AnchorLayout::Top | AnchorLayout::Right |
                      AnchorLayout::Bottom);
    FormCreate(log);
}

void TConsole::FormCreate(const ConsoleLog &log) {
    Memo1->clear();
    // The log keeps every line of the run, so the lines written before this window existed
    // are shown too.
    for (const QString &line : log.lines())
        Memo1->appendPlainText(line);
    // With Memo1 as receiver, Qt drops the connection when the text box is destroyed.
    connect(&log, &ConsoleLog::lineAppended, Memo1, &QPlainTextEdit::appendPlainText);
}
