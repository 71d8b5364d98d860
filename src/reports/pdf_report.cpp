#include "reports/pdf_report.h"

#include "decode/field_codecs.h"
#include "decode/string_grid.h"
#include "reports/cell_ink.h"
#include "reports/pdf_info.h"
#include "reports/replacing_file.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

const QString ReportFailedText = QStringLiteral("Произошла ошибка при экспорте в PDF: %1");

namespace {

// Positions are in points from the foot of the page (y grows upwards), the way the report's
// layout is drawn up; the writer runs at 72 dots per inch, so one device unit is one point, and
// a position y is drawn at the device's pageHeight - y.
constexpr qreal M = 30;        // margin: x of every line and of the first column
constexpr qreal P = 5;         // inset of a cell's text on each side
constexpr qreal bodySize = 10; // the font every page starts with
constexpr qreal rowSize = 8;   // header and data rows
// A cell's baseline lies this fraction of the font size below the cell's top edge.
constexpr qreal cellBaseline = 0.85;

// "Helvetica" is drawn in Liberation Sans: the same widths, and Cyrillic letters.
QFont reportFont(qreal size, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Helvetica")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

// The longest beginning of the text that is no wider than room, without half of a surrogate
// pair at its end. No ellipsis is added. The cut is searched by halving, so that a text of tens
// of thousands of characters is measured a few dozen times, not once per character dropped.
QString cutToWidth(QString text, qreal room, const QFontMetricsF &metrics) {
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    qsizetype fits = 0;
    qsizetype tooWide = text.size();
    while (tooWide - fits > 1) {
        const qsizetype middle = fits + (tooWide - fits) / 2;
        if (metrics.horizontalAdvance(text.first(middle)) <= room)
            fits = middle;
        else
            tooWide = middle;
    }
    if (fits > 0 && text[fits - 1].isHighSurrogate() && text[fits].isLowSurrogate())
        --fits;
    text.truncate(fits);
    return text;
}

// The text broken into lines no wider than room: at spaces, and inside a word too wide for a
// line of its own.
QStringList wrapToWidth(const QString &text, qreal room, const QFontMetricsF &metrics) {
    QStringList lines;
    QString line;
    for (const QString &word : text.split(u' ')) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (metrics.horizontalAdvance(longer) <= room) {
            line = longer;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line = word;
        while (metrics.horizontalAdvance(line) > room) {
            QString head = cutToWidth(line, room, metrics);
            if (head.isEmpty())
                head = line.first(line[0].isHighSurrogate() && line.size() > 1 ? 2 : 1);
            lines << head;
            line.remove(0, head.size());
        }
    }
    lines << line;
    return lines;
}

class ReportPages {
public:
    // Counting lays the pages out without drawing anything, to learn how many there are.
    enum class Pass { Draw, Count };
    // With pageCount, each page says "Стр. N из <pageCount>" at its foot.
    ReportPages(QPdfWriter &writer, Pass pass, std::optional<int> pageCount)
        : m_writer(writer)
        , m_pageWidth(writer.width())
        , m_pageHeight(writer.height())
        , m_drawing(pass == Pass::Draw)
        , m_pageCount(pageCount) {}

    bool begin() { return !m_drawing || m_painter.begin(&m_writer); }
    bool end() {
        if (!m_drawing)
            return true;
        pageFoot();
        return m_painter.end();
    }
    int pages() const { return m_page; }

    void heading(const ReportSnapshot &snapshot);
    // Between two tables: a new page unless three body lines still fit.
    bool roomForNextTable();
    // highlighted: the data rows drawn on a light red ground.
    bool WriteGridToPDF(const GridTexts &grid, const QString &title,
                        const std::vector<int> &highlighted = {});
    // Lines of text under a table, wrapped to the page's width.
    bool WriteNotesToPDF(const QStringList &notes);

private:
    struct Face {
        qreal size;
        bool bold;
    };
    // A font with its metrics on the writer, so widths are measured as the text is drawn.
    struct FontOnPage {
        Face face;
        QFont font;
        QFontMetricsF metrics;
    };

    const FontOnPage &fontFor(Face face);
    void select(Face face);
    void usePainterFont(Face face);
    void drawLine(const QString &text);
    void pageFoot();
    bool newPage();
    void columnWidths(const GridTexts &grid);
    void WriteRowToPDF(const GridTexts &grid, int row, bool header, bool highlighted = false);
    CellInk &inkOf(bool header);

    QPdfWriter &m_writer;
    QPainter m_painter;
    const qreal m_pageWidth;
    const qreal m_pageHeight;
    const bool m_drawing;
    const std::optional<int> m_pageCount;
    int m_page = 1;
    std::deque<FontOnPage> m_fonts; // references stay valid as fonts are added
    Face m_face{bodySize, false};
    const FontOnPage *m_painterFont = nullptr;
    qreal m_y = 0;
    qreal m_lineHeight = 0;
    // The current table's columns: width, and the widest text (when it fits, no text is cut).
    std::vector<qreal> m_widths;
    std::vector<qreal> m_widest;
    std::optional<CellInk> m_ink[2]; // data rows, header rows
};

const ReportPages::FontOnPage &ReportPages::fontFor(Face face) {
    const auto found = std::find_if(m_fonts.begin(), m_fonts.end(), [face](const FontOnPage &f) {
        return f.face.size == face.size && f.face.bold == face.bold;
    });
    if (found != m_fonts.end())
        return *found;
    const QFont font = reportFont(face.size, face.bold);
    return m_fonts.emplace_back(FontOnPage{face, font, QFontMetricsF(font, &m_writer)});
}

void ReportPages::select(Face face) {
    m_face = face;
    m_lineHeight = 1.5 * face.size;
}

void ReportPages::usePainterFont(Face face) {
    const FontOnPage &font = fontFor(face);
    if (m_painterFont == &font)
        return;
    m_painter.setFont(font.font);
    m_painterFont = &font;
}

void ReportPages::drawLine(const QString &text) {
    if (!m_drawing)
        return;
    usePainterFont(m_face);
    m_painter.drawText(QPointF(M, m_pageHeight - m_y), text);
}

// "Стр. 2 из 5" at the foot of the page, on the right, below the lowest row.
void ReportPages::pageFoot() {
    if (!m_pageCount)
        return;
    const Face face{rowSize, false};
    usePainterFont(face);
    const QString text = QStringLiteral("Стр. %1 из %2").arg(m_page).arg(*m_pageCount);
    const qreal width = fontFor(face).metrics.horizontalAdvance(text);
    m_painter.drawText(QPointF(m_pageWidth - M - width, m_pageHeight - M / 2), text);
}

bool ReportPages::newPage() {
    if (m_drawing) {
        pageFoot();
        if (!m_writer.newPage())
            return false;
    }
    ++m_page;
    select({bodySize, false});
    m_y = m_pageHeight - M;
    return true;
}

void ReportPages::heading(const ReportSnapshot &snapshot) {
    m_y = m_pageHeight - M;
    select({16, true});
    m_y -= 0.3 * m_lineHeight;
    drawLine(snapshot.heading.isEmpty() ? QStringLiteral("Отчет по прибору: ") + snapshot.device
                                        : snapshot.heading);
    m_y -= m_lineHeight;

    select({bodySize, false});
    drawLine(QStringLiteral("Дата формирования: ") +
             shortDateText(snapshot.madeAt.date(), snapshot.locale) + u' ' +
             longTimeText(snapshot.madeAt.time(), snapshot.locale));
    m_y -= 1.5 * m_lineHeight;
    for (const QString &line :
         {QStringLiteral("ФИО: ") + snapshot.user.UserInfoFIO,
          QStringLiteral("Должность: ") + snapshot.user.UserInfoDolzhnost,
          QStringLiteral("Подразделение: ") + snapshot.user.UserInfoPodrazdeleniye}) {
        drawLine(line);
        m_y -= 1.5 * m_lineHeight;
    }
    for (const QString &line : snapshot.headingNotes) {
        drawLine(line);
        m_y -= 1.5 * m_lineHeight;
    }
}

bool ReportPages::roomForNextTable() {
    return M + 3 * m_lineHeight > m_y ? newPage() : true;
}

// Each column is as wide as its widest text (the header measured bold, the data regular) plus
// the insets and two points; a table wider than the page between the margins is narrowed in
// proportion, but no column below 15 points.
void ReportPages::columnWidths(const GridTexts &grid) {
    const QFontMetricsF &bold = fontFor({rowSize, true}).metrics;
    const QFontMetricsF &regular = fontFor({rowSize, false}).metrics;
    m_widths.assign(std::size_t(grid.columns()), 0);
    m_widest.assign(std::size_t(grid.columns()), 0);
    qreal total = 0;
    for (int c = 0; c < grid.columns(); ++c) {
        qreal widest = bold.horizontalAdvance(grid.text(c, StringGrid::HeaderRow));
        for (int r = StringGrid::FirstDataRow; r < grid.rows(); ++r)
            widest = std::max(widest, regular.horizontalAdvance(grid.text(c, r)));
        m_widest[std::size_t(c)] = widest;
        m_widths[std::size_t(c)] = widest + 2 * P + 2;
        total += m_widths[std::size_t(c)];
    }
    const qreal available = m_pageWidth - 2 * M;
    if (total <= available)
        return;
    for (qreal &width : m_widths)
        width = std::max(width * available / total, 2 * P + 5);
}

CellInk &ReportPages::inkOf(bool header) {
    std::optional<CellInk> &ink = m_ink[header];
    if (!ink) {
        const qreal above = cellBaseline * rowSize;
        ink.emplace(fontFor({rowSize, header}).font, above, 1.5 * rowSize - above);
    }
    return *ink;
}

// Each cell's text is drawn left-aligned inside the cell's rectangle (the insets P off both
// sides, P below the row's y and L - P above it), with its baseline 0.85 of the font size under
// the rectangle's top, and clipped to the rectangle.
void ReportPages::WriteRowToPDF(const GridTexts &grid, int row, bool header, bool highlighted) {
    if (!m_drawing)
        return;
    const FontOnPage &font = fontFor({rowSize, header});
    CellInk &ink = inkOf(header);
    usePainterFont(font.face);
    const qreal lineHeight = 1.5 * rowSize;
    const qreal top = m_pageHeight - (m_y + lineHeight - P);
    if (highlighted) {
        qreal width = 0;
        for (const qreal column : m_widths)
            width += column;
        m_painter.fillRect(QRectF(M, top, width, lineHeight), QColor(255, 205, 205));
    }
    qreal x = M;
    for (int c = 0; c < grid.columns(); ++c) {
        const qreal width = m_widths[std::size_t(c)];
        const qreal room = std::max(width - 2 * P, qreal(1));
        const qreal spare = room - m_widest[std::size_t(c)];
        QString text = grid.text(c, row);
        if (spare < 0)
            text = cutToWidth(std::move(text), room, font.metrics);
        if (!text.isEmpty()) {
            if (!ink.inside(text, spare))
                m_painter.setClipRect(QRectF(x + P, top, width - 2 * P, lineHeight));
            m_painter.drawText(QPointF(x + P, top + cellBaseline * rowSize), text);
            if (m_painter.hasClipping())
                m_painter.setClipping(false);
        }
        x += width;
    }
}

bool ReportPages::WriteGridToPDF(const GridTexts &grid, const QString &title,
                                 const std::vector<int> &highlighted) {
    const Face remembered = m_face;
    select({12, true});
    drawLine(title);
    m_y -= 1.5 * m_lineHeight;

    if (grid.columns() == 0 || grid.rows() == 0) {
        select({rowSize, false});
        drawLine(QStringLiteral("(Нет данных для отображения)"));
        m_y -= 2 * m_lineHeight;
    } else {
        if (m_drawing)
            columnWidths(grid);
        select({rowSize, false});
        m_y -= m_lineHeight;
        WriteRowToPDF(grid, StringGrid::HeaderRow, true);
        for (int r = StringGrid::FirstDataRow; r < grid.rows(); ++r) {
            m_y -= m_lineHeight;
            if (m_y < M) {
                // The table goes on at the top of a new page under its header row again.
                if (!newPage())
                    return false;
                select({rowSize, true});
                m_y -= m_lineHeight;
                WriteRowToPDF(grid, StringGrid::HeaderRow, true);
                select({rowSize, false});
                m_y -= m_lineHeight;
            }
            WriteRowToPDF(grid, r, false, std::ranges::find(highlighted, r) != highlighted.end());
        }
        m_y -= 2 * m_lineHeight;
    }
    select(remembered);
    return true;
}

bool ReportPages::WriteNotesToPDF(const QStringList &notes) {
    if (notes.isEmpty())
        return true;
    const Face remembered = m_face;
    select({rowSize, false});
    const QFontMetricsF &metrics = fontFor(m_face).metrics;
    for (const QString &note : notes) {
        for (const QString &line : wrapToWidth(note, m_pageWidth - 2 * M, metrics)) {
            if (m_y < M) {
                if (!newPage())
                    return false;
                select({rowSize, false});
                m_y -= m_lineHeight;
            }
            drawLine(line);
            m_y -= m_lineHeight;
        }
    }
    m_y -= m_lineHeight;
    select(remembered);
    return true;
}

QPageLayout reportPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(),
                       QPageLayout::Point);
}

// The heading, the four tables and the history's own; false when a page could not be added.
bool writePages(ReportPages &pages, const ReportSnapshot &snapshot) {
    pages.heading(snapshot);
    struct Section {
        const GridTexts &grid;
        QString title;
        QStringList notes;
        std::vector<int> highlighted;
    };
    std::vector<Section> sections = {
        {snapshot.OsnPribor, QStringLiteral("Основные параметры прибора"), {}, {}},
        {snapshot.OsnData, QStringLiteral("Данные по измерительным каналам"), {}, {}},
        {snapshot.AlarmTable, QStringLiteral("Архив событий"), {}, {}},
        {snapshot.ArhivData, QStringLiteral("Архив измерений"), {}, {}}};
    for (const ReportTable &table : snapshot.extraTables)
        sections.push_back({table.grid, table.title, table.notes, table.highlightedRows});
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if ((i > 0 && !pages.roomForNextTable()) ||
            !pages.WriteGridToPDF(sections[i].grid, sections[i].title, sections[i].highlighted) ||
            !pages.WriteNotesToPDF(sections[i].notes))
            return false;
    }
    return true;
}

// The pages of a history export, laid out without drawing.
int pageCountOf(const ReportSnapshot &snapshot) {
    QBuffer scratch;
    scratch.open(QIODevice::WriteOnly);
    QPdfWriter writer(&scratch);
    writer.setResolution(72);
    writer.setPageLayout(reportPageLayout());
    ReportPages pages(writer, ReportPages::Pass::Count, std::nullopt);
    writePages(pages, snapshot);
    return pages.pages();
}

// The whole report in memory, document information included; false with the reason. A history
// export (one with a heading) numbers its pages.
bool buildReport(const ReportSnapshot &snapshot, QBuffer &out, QString *reason) {
    const QString title = !snapshot.heading.isEmpty()
                              ? snapshot.heading
                              : QStringLiteral("Экспорт данных: ") + snapshot.device +
                                    QStringLiteral(" от ") +
                                    shortDateText(snapshot.madeAt.date(), snapshot.locale);
    const std::optional<int> pageCount =
        snapshot.heading.isEmpty() ? std::nullopt : std::optional(pageCountOf(snapshot));
    {
        QPdfWriter writer(&out);
        writer.setResolution(72);
        writer.setPageLayout(reportPageLayout());
        ReportPages pages(writer, ReportPages::Pass::Draw, pageCount);
        if (!pages.begin()) {
            *reason = QStringLiteral("не удалось начать документ PDF");
            return false;
        }
        if (!writePages(pages, snapshot)) {
            *reason = QStringLiteral("не удалось добавить страницу в документ PDF");
            return false;
        }
        if (!pages.end()) {
            *reason = QStringLiteral("не удалось завершить документ PDF");
            return false;
        }
    }
    QByteArray &pdf = out.buffer();
    return appendInfoUpdate(pdf,
                            {title, QStringLiteral("ZUV Gaz 4.5"),
                             QStringLiteral("Qt ") + QLatin1String(qVersion()), snapshot.madeAt},
                            reason);
}

} // namespace

ExportOutcome exportReport(const ReportSnapshot &snapshot, const QString &fileName,
                           ExportProgress &progress) {
    QBuffer report;
    report.open(QIODevice::ReadWrite);
    QString reason;
    bool written = buildReport(snapshot, report, &reason);
    if (written) {
        report.seek(0);
        written = replaceFileWith(fileName, report, &reason);
    }
    if (!written) {
        progress.appendConsoleLine(QStringLiteral("Ошибка при экспорте в PDF: ") + reason);
        return {false, ReportFailedText.arg(reason)};
    }
    progress.appendConsoleLine(QStringLiteral("Данные успешно экспортированы в PDF файл: ") +
                               fileName);
    progress.setTitle(QStringLiteral("Экспорт в PDF завершен!"));
    progress.setButtonText(QStringLiteral("Закрытие..."));
    return {true, {}};
}
