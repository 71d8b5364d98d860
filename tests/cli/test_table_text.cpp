#include "cli/table_text.h"

#include <QTest>

class TestTableText : public QObject {
    Q_OBJECT
private slots:
    void tsvHasEveryRowAndCell();
    void columnsAlignByCharacters();
};

void TestTableText::tsvHasEveryRowAndCell() {
    StringGrid grid(QStringLiteral("AlarmTable"), 3, 1);
    grid.setCell(0, 0, QStringLiteral("Номер"));
    grid.setCell(1, 0, QStringLiteral(" Тип"));
    grid.appendRow({QStringLiteral("1"), QString(), QStringLiteral("CO")});
    grid.appendRow({QStringLiteral("2"), QStringLiteral("x"), QString()});
    QCOMPARE(tableAsTsv(grid), QStringLiteral("[AlarmTable]\nНомер\t Тип\t\n1\t\tCO\n2\tx\t\n"));
}

void TestTableText::columnsAlignByCharacters() {
    // Two-byte Cyrillic letters, a no-break space and a character outside the 16-bit range
    // each take one place, as on a terminal.
    StringGrid grid(QStringLiteral("T"), 3, 1);
    grid.appendRow(
        {QStringLiteral("Канал\u00A01"), QStringLiteral("\U0001F600"), QStringLiteral("x")});
    grid.appendRow({QStringLiteral("CO"), QStringLiteral("ab"), QString()});
    QCOMPARE(tableAligned(grid), QStringLiteral("[T]\n"
                                                "\n"
                                                "Канал\u00A01  \U0001F600   x\n"
                                                "CO       ab\n"));
}

QTEST_GUILESS_MAIN(TestTableText)
#include "test_table_text.moc"
