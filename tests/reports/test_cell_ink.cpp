#include "reports/cell_ink.h"

#include <QTest>

// A report cell of 8-point text: 6.8 points above the baseline, 5.2 below.
class TestCellInk : public QObject {
    Q_OBJECT
private slots:
    void inside_data();
    void inside();
};

void TestCellInk::inside_data() {
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("spare");
    QTest::addColumn<bool>("inside");
    for (const bool bold : {false, true}) {
        const QByteArray face = bold ? "bold: " : "regular: ";
        QTest::newRow(face + "capitals, digits, descenders")
            << bold << QStringLiteral("Канал 1 ЩЖ ж руб, (CO) 15 . 03 . 24") << 2.0 << true;
        QTest::newRow(face + "Й rises above the cell")
            << bold << QStringLiteral("ЙОДИСТЫЙ ВОДОРОД") << 2.0 << false;
        QTest::newRow(face + "Й alone") << bold << QStringLiteral("Й") << 2.0 << false;
        QTest::newRow(face + "a combining accent")
            << bold << QStringLiteral("е\u0301") << 2.0 << false;
        QTest::newRow(face + "outside the basic plane")
            << bold << QStringLiteral("\U0001F600") << 2.0 << false;
        QTest::newRow(face + "a narrowed column") << bold << QStringLiteral("1") << -0.5 << false;
    }
    // "а" reaches a thousandth of a point past its advance.
    QTest::newRow("nothing beside the widest text")
        << false << QStringLiteral("Канал") << 0.0 << false;
    QTest::newRow("a little beside it") << false << QStringLiteral("Канал") << 0.01 << true;
    // Glyphs that start left of their origin leave the cell only at its start.
    QTest::newRow("j first") << false << QStringLiteral("jam") << 2.0 << false;
    QTest::newRow("j inside") << false << QStringLiteral("Maj") << 2.0 << true;
    QTest::newRow("bold Ж first") << true << QStringLiteral("Жидкость") << 2.0 << false;
    // Ё rises to 6.7 points in the regular face and to 6.83 in the bold one.
    QTest::newRow("regular Ё") << false << QStringLiteral("ЁЛКА") << 2.0 << true;
    QTest::newRow("bold Ё") << true << QStringLiteral("ЁЛКА") << 2.0 << false;
}

void TestCellInk::inside() {
    QFETCH(bool, bold);
    QFETCH(QString, text);
    QFETCH(double, spare);
    QFETCH(bool, inside);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8);
    font.setBold(bold);
    CellInk ink(font, 6.8, 5.2);
    QCOMPARE(ink.inside(text, spare), inside);
    QCOMPARE(ink.inside(text, spare), inside); // and again from what it has learnt
}

QTEST_MAIN(TestCellInk)
#include "test_cell_ink.moc"
