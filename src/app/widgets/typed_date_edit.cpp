/*
 * Lets the operator type a whole date as digits on top of QDateEdit's own section editing.
 * keyPressEvent sends digits to typeDigit and separators to endPart. Any other key, and
 * focusOutEvent, first ends the typing, so the base class acts on the finished date. While typing,
 * m_before holds the date shown when typing began, m_digits collects digits per part and m_part
 * walks Day, Month, Year. showTyped previews the date with signals blocked, and finishTyping sets
 * the result so that dateChanged is emitted once.
 */
#include "app/widgets/typed_date_edit.h"

#include "decode/date_texts.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace {

// Digits that fill a part, indexed by Part: day 2, month 2, year 4. A full part ends without a
// separator.
constexpr std::array<int, 3> PartLength{2, 2, 4};

} // namespace

TypedDateEdit::TypedDateEdit(QWidget *parent)
    : QDateEdit(parent) {
    setDisplayFormat(DayFormat);
    setDateRange(earliest(), latest());
    setCalendarPopup(true);
    setKeyboardTracking(false);
    setCurrentSection(DaySection);
}

void TypedDateEdit::keyPressEvent(QKeyEvent *event) {
    const QString text = event->text();
    // Shift and keypad are allowed so that keypad digits and shifted separators still count. Ctrl
    // or Alt hand the key to QDateEdit.
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (plain && text.size() == 1 && text[0].isDigit()) {
        typeDigit(text[0]);
        event->accept();
        return;
    }
    if (plain && text.size() == 1 &&
        (text[0] == u'.' || text[0] == u'/' || text[0] == u'-' || text[0] == u',' ||
         text[0] == u' ')) {
        // A separator is swallowed even outside typing, so it never moves the base class's
        // section.
        if (typing())
            endPart();
        event->accept();
        return;
    }
    // Arrows, Enter or Tab then act on the typed date rather than on the preview.
    if (typing())
        finishTyping();
    QDateEdit::keyPressEvent(event);
}

void TypedDateEdit::focusOutEvent(QFocusEvent *event) {
    if (typing())
        finishTyping();
    QDateEdit::focusOutEvent(event);
}

void TypedDateEdit::typeDigit(QChar digit) {
    if (!typing()) {
        m_before = date();
        m_digits = {};
        const Section section = currentSection();
        // Typing starts at the part the cursor is on. Digits typed in the month section begin with
        // the month, and the day keeps the shown one.
        m_part = section == MonthSection ? Month : section == YearSection ? Year : Day;
    }
    m_digits[m_part] += digit;
    if (m_digits[m_part].size() >= PartLength[m_part])
        endPart();
    else
        showTyped();
}

void TypedDateEdit::endPart() {
    if (m_digits[m_part].isEmpty())
        return; // a separator right after a full part: that part's end, already taken
    if (m_part == Year) {
        finishTyping();
        return;
    }
    // Day goes to Month and Month to Year. Year never gets here, because it finishes the typing
    // above.
    ++m_part;
    showTyped();
}

QDate TypedDateEdit::typedDate(bool whole) const {
    const auto part = [this, whole](int index, int shown) {
        // A year of fewer than four digits is not one yet, unless the typing is over: then the
        // digits end the shown year ("24" -> 2024).
        const QString &digits = m_digits[index];
        if (digits.isEmpty())
            return shown;
        if (index == Year && digits.size() < 4) {
            if (!whole)
                return shown;
            int scale = 1;
            for (qsizetype n = 0; n < digits.size(); ++n)
                scale *= 10;
            // Example: shown 2026, digits "24": scale 100, 2026 - 26 + 24 = 2024. A single digit
            // "7" gives 2026 - 6 + 7 = 2027.
            return shown - shown % scale + digits.toInt();
        }
        return digits.toInt();
    };
    const QDate typed(part(Year, m_before.year()), part(Month, m_before.month()),
                      part(Day, m_before.day()));
    // A day the month lacks, or a date outside the range, gives a null QDate, which both callers
    // skip.
    return typed.isValid() && typed >= minimumDate() && typed <= maximumDate() ? typed : QDate();
}

void TypedDateEdit::showTyped() {
    if (const QDate typed = typedDate(false); typed.isValid()) {
        const QSignalBlocker blocker(this);
        setDate(typed);
    }
    // The part being typed is selected, so the next digit visibly lands there.
    setSelectedSection(m_part == Month ? MonthSection : m_part == Year ? YearSection : DaySection);
}

void TypedDateEdit::finishTyping() {
    const QDate typed = typedDate(true);
    m_part = -1;
    {
        // The parts were shown without telling; the date typed is told as one change.
        const QSignalBlocker blocker(this);
        // Going back to m_before silently makes the next setDate one change from the date before
        // typing. An invalid typed date leaves the box at m_before.
        setDate(m_before);
    }
    if (typed.isValid())
        setDate(typed);
}
