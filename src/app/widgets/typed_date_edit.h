#pragma once

#include <QDate>
#include <QDateEdit>
#include <QString>

#include <array>

// A date box ("dd.MM.yyyy") that takes a date typed whole. The digits typed are collected by
// parts, day, month and year in turn, starting with the part the cursor is on; a part is over
// when it is full (two digits, the year four) or a separator is typed, so "07.09.2026",
// "7.9.2026" and "07092026" all give 07.09.2026, whatever the box showed before: a day the
// month shown does not have (31 in February) waits for the month typed after it instead of
// being refused. The box shows each part as soon as it makes a date with the others; the date is
// taken, and dateChanged told once, when the year is complete, on Enter, or when the box is
// left. The years are those of records an analyser can hold: from 2000 to the end of next year.
class TypedDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TypedDateEdit(QWidget *parent = nullptr);

    static QDate earliest() { return {2000, 1, 1}; }
    static QDate latest(const QDate &today = QDate::currentDate()) {
        return {today.year() + 1, 12, 31};
    }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    enum Part { Day, Month, Year };
    bool typing() const { return m_part >= 0; }
    void typeDigit(QChar digit);
    void endPart();
    // The date of the parts typed so far over the date shown when typing began, if it is one.
    QDate typedDate(bool whole) const;
    void showTyped();
    // Typing is over: the date typed is taken, if it makes one, and told once.
    void finishTyping();

    int m_part = -1;                 // the part being typed, -1 when not typing
    std::array<QString, 3> m_digits; // typed for each part
    QDate m_before;                  // shown when the typing began
};
