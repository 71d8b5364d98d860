// Makes the operator guide: its Markdown text set in Liberation Sans on A4 pages with page
// numbers, written as a PDF. The build runs it on the offscreen platform:
//   make_guide resources/guide/guide.md <output.pdf>

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cstdio>

namespace {

constexpr double bodyPoints = 10.5;
// Fewer lines than this on the last page look like a remnant: more of the text goes with them.
constexpr int leastLinesOnLastPage = 5;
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

// A hyphen between two visible characters ("--xlsx", "zuvgaz-cli", "ЗУВ-ЖЛ") is no place for
// a line break: a word joiner after it keeps the word whole. It takes no room and no glyph, and
// the text copied out of the PDF stays as it was written.
void keepHyphenatedWordsWhole(QTextDocument &document) {
    constexpr QChar wordJoiner(0x2060);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (qsizetype i = text.size() - 2; i >= 0; --i) {
            if (text[i] != u'-' || text[i + 1].isSpace() || text[i + 1] == wordJoiner)
                continue;
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + int(i) + 1);
            QTextCharFormat format = cursor.charFormat();
            format.setFontStyleStrategy(QFont::NoFontMerging);
            cursor.insertText(QString(wordJoiner), format);
        }
    }
}

// The pages of the document as it is laid out now.
class Pages {
public:
    explicit Pages(QTextDocument &document)
        : m_document(document)
        , m_height(document.pageSize().height()) {}

    // The page of a block's line; a line that would cross the foot of a page is laid out at the
    // top of the next one.
    int pageOfLine(const QTextBlock &block, int line) const {
        const QRectF box = m_document.documentLayout()->blockBoundingRect(block);
        return int((box.top() + block.layout()->lineAt(line).y()) / m_height);
    }
    int lines(const QTextBlock &block) const { return block.layout()->lineCount(); }
    int count() const { return m_document.pageCount(); }

private:
    QTextDocument &m_document;
    qreal m_height;
};

bool inTable(const QTextBlock &block) {
    return QTextCursor(block).currentTable() != nullptr;
}

// A heading, or a paragraph that ends in a colon: it belongs on the page of what follows it.
bool introduces(const QTextBlock &block) {
    return block.blockFormat().headingLevel() > 0 || block.text().trimmed().endsWith(u':');
}

// The block that a page break before `block` should go before to keep it on its page: a heading
// goes with the text it introduces.
QTextBlock breakPoint(QTextBlock block, const Pages &pages) {
    const QTextBlock previous = block.previous();
    if (previous.isValid() && previous.blockFormat().headingLevel() > 0 && !inTable(previous) &&
        pages.lines(previous) > 0 && pages.pageOfLine(previous, 0) == pages.pageOfLine(block, 0))
        return previous;
    return block;
}

// The first block that should start a new page so that nothing that introduces the text after
// it ends a page (nor a table's header row), no paragraph
// leaves one line behind or carries one line over, and the last page is more than a remnant;
// an invalid block when the pages are right.
QTextBlock misplacedBlock(const QTextDocument &document, const Pages &pages) {
    QTextBlock lastPageStart;
    int lastPageLines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int lines = pages.lines(block);
        if (lines == 0)
            continue;
        if (const QTextTable *table = QTextCursor(block).currentTable()) {
            // The header row goes with the first row below it, and with what comes before it.
            if (table->rows() > 1 && table->cellAt(block.position()) == table->cellAt(0, 0) &&
                block == table->cellAt(0, 0).firstCursorPosition().block()) {
                const QTextBlock below = table->cellAt(1, 0).firstCursorPosition().block();
                const QTextBlock before = block.previous();
                if (pages.pageOfLine(below, 0) > pages.pageOfLine(block, 0) && before.isValid())
                    return breakPoint(before, pages);
            }
            continue;
        }
        const int first = pages.pageOfLine(block, 0);
        const int last = pages.pageOfLine(block, lines - 1);
        const QTextBlock next = block.next();
        if (introduces(block) && next.isValid() && pages.lines(next) > 0 &&
            pages.pageOfLine(next, 0) > last)
            return breakPoint(block, pages);
        if (last > first) {
            int onFirstPage = 0;
            while (pages.pageOfLine(block, onFirstPage) == first)
                ++onFirstPage;
            if (onFirstPage < 2 || lines - onFirstPage < 2)
                return breakPoint(block, pages);
        }
        if (last == pages.count() - 1) {
            if (!lastPageStart.isValid())
                lastPageStart = block;
            for (int line = 0; line < lines; ++line)
                lastPageLines += pages.pageOfLine(block, line) == last ? 1 : 0;
        }
    }
    // Too little on the last page: the block that began before it goes over too.
    if (lastPageStart.isValid() && lastPageLines < leastLinesOnLastPage && pages.count() > 1) {
        QTextBlock before = lastPageStart;
        if (pages.pageOfLine(lastPageStart, 0) == pages.count() - 1)
            before = lastPageStart.previous();
        while (before.isValid() && (pages.lines(before) == 0 || inTable(before)))
            before = before.previous();
        if (before.isValid())
            return breakPoint(before, pages);
    }
    return {};
}

// Page breaks before the blocks that should begin a page, one at a time, each with the layout
// that the ones before it made.
void keepLinesTogether(QTextDocument &document) {
    const Pages pages(document);
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTextBlock block = misplacedBlock(document, pages);
        if (!block.isValid() ||
            block.blockFormat().pageBreakPolicy() != QTextFormat::PageBreak_Auto)
            return;
        QTextBlockFormat format;
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).mergeBlockFormat(format);
    }
}

} // namespace

int main(int argc, char **argv) {
    // The document's own lengths are in pixels of a screen of this resolution, whatever screen
    // there is.
    constexpr qreal screenDpi = 96;
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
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

    const QString output = QString::fromLocal8Bit(argv[2]);
    {
        QPdfWriter writer(output);
        writer.setTitle(QStringLiteral("Руководство пользователя программы"));
        writer.setCreator(QStringLiteral("zuvgaz"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(), QPageLayout::Millimeter));

        QTextDocument document;
        QFont body(QStringLiteral("Liberation Sans"));
        body.setPointSizeF(bodyPoints);
        document.setDefaultFont(body);
        document.setMarkdown(QString::fromUtf8(source.readAll()));
        setTypefaces(document);
        setTableLook(document);
        keepHyphenatedWordsWhole(document);

        // Laid out on the writer's pages, which the layout scales the document's lengths to, with
        // 2 cm all round and the page number in the bottom margin.
        document.documentLayout()->setPaintDevice(&writer);
        const qreal margin = 2 / 2.54 * screenDpi;
        QTextFrameFormat frame = document.rootFrame()->frameFormat();
        frame.setMargin(margin);
        document.rootFrame()->setFrameFormat(frame);
        const QSizeF page(writer.width(), writer.height());
        document.setPageSize(page);
        keepLinesTogether(document);

        QPainter painter(&writer);
        const qreal marginOnPage = margin * writer.logicalDpiY() / screenDpi;
        const QFont numberFont(body, &writer);
        const QFontMetricsF numberMetrics(numberFont, &writer);
        for (int index = 0; index < document.pageCount(); ++index) {
            if (index > 0)
                writer.newPage();
            const QRectF view(0, index * page.height(), page.width(), page.height());
            painter.save();
            painter.translate(0, -view.top());
            painter.setClipRect(view);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = view;
            context.palette.setColor(QPalette::Text, Qt::black);
            document.documentLayout()->draw(&painter, context);
            painter.restore();

            const QString number = QString::number(index + 1);
            painter.setFont(numberFont);
            painter.setPen(Qt::black);
            painter.drawText(
                QPointF(page.width() - marginOnPage - numberMetrics.horizontalAdvance(number),
                        page.height() - marginOnPage + numberMetrics.ascent() +
                            5 * writer.logicalDpiY() / 72.0),
                number);
        }
    }
    if (QFileInfo(output).size() == 0) {
        std::fprintf(stderr, "%s: nothing written\n", argv[2]);
        return 1;
    }
    return 0;
}
