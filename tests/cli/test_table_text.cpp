/*
 * Checks the text forms of a StringGrid: the tab-separated form, which puts the bracketed title on
 * its own line and then one line per row with cells joined by tabs; the aligned form, which adds a
 * blank line under the title and pads each column to its widest cell counted in characters; and
 * the wrapping of prose at spaces. Cells holding control or direction-changing characters are
 * escaped one way in each form, and tsvRow must give the same line for one row as the whole table
 * does.
 */
#include "cli/table_text.h"

#include <QTest>

class TestTableText : public QObject {
    Q_OBJECT
private slots:
    void tsvHasEveryRowAndCell();
    void columnsAlignByCharacters();
    void cellsThatWouldBreakTheOutput_data();
    void cellsThatWouldBreakTheOutput();
    void wrappedAtSpaces_data();
    void wrappedAtSpaces();
};

void TestTableText::tsvHasEveryRowAndCell() {
    // Three columns and one row, the header; setCell takes the column first and then the row, and
    // appendRow adds rows below the header.
    StringGrid grid(QStringLiteral("AlarmTable"), 3, 1);
    grid.setCell(0, 0, QStringLiteral("Номер"));
    grid.setCell(1, 0, QStringLiteral(" Тип"));
    grid.appendRow({QStringLiteral("1"), QString(), QStringLiteral("CO")});
    grid.appendRow({QStringLiteral("2"), QStringLiteral("x"), QString()});
    // Empty cells stay as empty fields, so the header's empty third cell leaves a trailing tab,
    // and the leading space of " Тип" is kept as it is.
    QCOMPARE(tableAsTsv(grid), QStringLiteral("[AlarmTable]\nНомер\t Тип\t\n1\t\tCO\n2\tx\t\n"));
}

void TestTableText::columnsAlignByCharacters() {
    // Two-byte Cyrillic letters, a no-break space and a character outside the 16-bit range
    // each take one place, as on a terminal.
    StringGrid grid(QStringLiteral("T"), 3, 1);
    grid.appendRow(
        {QStringLiteral("Канал\u00A01"), QStringLiteral("\U0001F600"), QStringLiteral("x")});
    grid.appendRow({QStringLiteral("CO"), QStringLiteral("ab"), QString()});
    // The all-empty header prints as an empty line. Column 0 is as wide as its 7-character cell,
    // so "CO" gets 5 spaces of padding plus the 2-space gap; column 1 is 2 wide from "ab", so the
    // one-place emoji is followed by 1 + 2 spaces. No spaces follow the last non-empty cell of a
    // row.
    QCOMPARE(tableAligned(grid), QStringLiteral("[T]\n"
                                                "\n"
                                                "Канал\u00A01  \U0001F600   x\n"
                                                "CO       ab\n"));
}

// A Bluetooth name is kept as the radio gave it; printed, it neither splits a row of the table
// for programs nor acts on the terminal, and the table for people shows what was there.
void TestTableText::cellsThatWouldBreakTheOutput_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("tsv");
    QTest::addColumn<QString>("shown");
    // In the tsv form a tab becomes a backslash and t and a backslash is doubled; in the shown
    // form controls become a backslash, x and two hex digits, while a lone backslash stays single.
    QTest::newRow("tab") << QStringLiteral("ZUV\t1") << QStringLiteral("ZUV\\t1")
                         << QStringLiteral("ZUV\\x091");
    QTest::newRow("line feed and carriage return")
        << QStringLiteral("ZUV\r\n1") << QStringLiteral("ZUV\\r\\n1")
        << QStringLiteral("ZUV\\x0D\\x0A1");
    QTest::newRow("escape sequence and bell")
        << QStringLiteral("\x1B[2JZUV\a") << QStringLiteral("\\x1B[2JZUV\\x07")
        << QStringLiteral("\\x1B[2JZUV\\x07");
    QTest::newRow("backslash") << QStringLiteral("ZUV\\t") << QStringLiteral("ZUV\\\\t")
                               << QStringLiteral("ZUV\\t");
    QTest::newRow("right-to-left override")
        << QStringLiteral("ZUV\u202E1") << QStringLiteral("ZUV\\u202E1")
        << QStringLiteral("ZUV\\u202E1");
    QTest::newRow("C1 control sequence introducer, line separator, delete")
        << QStringLiteral("ZUV\u009B2J\u2028\u007F") << QStringLiteral("ZUV\\x9B2J\\u2028\\x7F")
        << QStringLiteral("ZUV\\x9B2J\\u2028\\x7F");
    // Printable text outside ASCII passes through both forms unchanged.
    QTest::newRow("Cyrillic, no-break space, emoji")
        << QStringLiteral("Газ\u00A0\U0001F600") << QStringLiteral("Газ\u00A0\U0001F600")
        << QStringLiteral("Газ\u00A0\U0001F600");
}

void TestTableText::cellsThatWouldBreakTheOutput() {
    QFETCH(QString, cell);
    QFETCH(QString, tsv);
    QFETCH(QString, shown);
    StringGrid grid(QStringLiteral("T"), 3, 1);
    grid.setCell(0, 0, QStringLiteral("Имя"));
    grid.setCell(2, 0, QStringLiteral("№"));
    grid.appendRow({cell, QString(), QStringLiteral("1")});
    QCOMPARE(tableAsTsv(grid), QStringLiteral("[T]\nИмя\t\t№\n") + tsv + QStringLiteral("\t\t1\n"));
    // A row on its own gives the same line as it does inside the whole table.
    QCOMPARE(tsvRow(grid.row(1)), tsv + QStringLiteral("\t\t1\n"));
    // The columns are as wide as what is shown.
    const QString padding(shown.toUcs4().size() - 3, u' ');
    QCOMPARE(tableAligned(grid), QStringLiteral("[T]\nИмя") + padding + QStringLiteral("    №\n") +
                                     shown + QStringLiteral("    1\n"));
}

void TestTableText::wrappedAtSpaces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("wrapped");
    QTest::newRow("short") << "Как рассчитано." << 20 << "Как рассчитано.";
    // "Смена длится от" is 15 characters and adding " включения" would make 25, so the first break
    // falls after "от".
    QTest::newRow("at the last space that fits") << "Смена длится от включения до выключения" << 20
                                                 << "Смена длится от\nвключения до\nвыключения";
    // Nine characters in nine columns still fit on one line.
    QTest::newRow("a line exactly full") << "abcd efgh ijkl" << 9 << "abcd efgh\nijkl";
    QTest::newRow("a word longer than a line stands alone")
        << "a Превышенопревышено b" << 5 << "a\nПревышенопревышено\nb";
    QTest::newRow("paragraphs kept") << "один два\nтри" << 20 << "один два\nтри";
    QTest::newRow("spaces run together") << "один   два" << 20 << "один два";
}

// Lines of at most the columns given, in characters, broken at spaces.
void TestTableText::wrappedAtSpaces() {
    QFETCH(QString, text);
    QFETCH(int, columns);
    QFETCH(QString, wrapped);
    QCOMPARE(wrappedText(text, columns), wrapped);
}

QTEST_GUILESS_MAIN(TestTableText)
#include "test_table_text.moc"
