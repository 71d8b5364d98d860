// Makes the operator guide: its Markdown text set in Liberation Sans on A4 pages with page
// numbers, written as a PDF. The build runs it on the offscreen platform:
//   make_guide resources/guide/guide.md <output.pdf>

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cstdio>

namespace {

constexpr double bodyPoints = 10.5;
// The dark blue of the logo's lettering.
const QColor headingColour(13, 44, 84);

// The importer sets code in the platform's monospace face and the headings in the body colour:
// code goes to Liberation Mono, the headings get the logo's colour and room above them.
void setTypefaces(QTextDocument &document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        const int level = block.blockFormat().headingLevel();
        if (level > 0) {
            QTextBlockFormat spacing;
            spacing.setTopMargin(level == 1 ? 0 : 14);
            spacing.setBottomMargin(6);
            cursor.mergeBlockFormat(spacing);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format;
            // Code, in a line or a block, is the only text with a face of its own.
            const QTextCharFormat current = fragment.charFormat();
            if (current.fontFixedPitch() || current.hasProperty(QTextFormat::FontFamilies))
                format.setFontFamilies(QStringList{QStringLiteral("Liberation Mono")});
            if (level > 0)
                format.setForeground(headingColour);
            if (!format.properties().isEmpty()) {
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(),
                                   QTextCursor::KeepAnchor);
                cursor.mergeCharFormat(format);
            }
        }
    }
}

// Thin grey rules between the cells of a table, some room inside them, and a shaded header row
// in bold.
void setTableLook(QTextDocument &document) {
    const QList<QTextFrame *> frames = document.rootFrame()->childFrames();
    for (QTextFrame *frame : frames) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        format.setBorder(0.5);
        format.setBorderBrush(QColor(150, 150, 150));
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setCellSpacing(0);
        format.setCellPadding(3);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        table->setFormat(format);
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(0, column);
            QTextCharFormat header = cell.format();
            header.setBackground(QColor(230, 234, 240));
            header.setFontWeight(QFont::Bold);
            cell.setFormat(header);
            QTextCursor text = cell.firstCursorPosition();
            text.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            text.mergeCharFormat(bold);
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <guide.md> <output.pdf>\n", argv[0]);
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(source.errorString()));
        return 1;
    }

    QTextDocument document;
    QFont body(QStringLiteral("Liberation Sans"));
    body.setPointSizeF(bodyPoints);
    document.setDefaultFont(body);
    document.setMarkdown(QString::fromUtf8(source.readAll()));
    setTypefaces(document);
    setTableLook(document);

    const QString output = QString::fromLocal8Bit(argv[2]);
    {
        QPdfWriter writer(output);
        writer.setTitle(QStringLiteral("Руководство пользователя программы"));
        writer.setCreator(QStringLiteral("zuvgaz"));
        // No margins of the page's own: the document keeps 2 cm all round and puts the page
        // number into the bottom one.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(), QPageLayout::Millimeter));
        document.print(&writer);
    }
    if (QFileInfo(output).size() == 0) {
        std::fprintf(stderr, "%s: nothing written\n", argv[2]);
        return 1;
    }
    return 0;
}
