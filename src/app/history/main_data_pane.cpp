/*
 * Shows one analyser's main data as of each download. setHistory fills the download chooser, and
 * every change of its index goes through show. show decodes that download's answer into the device
 * and channel tables, compares its analyser facts with the previous download's, lists the changes
 * in words and marks their channel-table cells. The delegate's marked set is the state show
 * empties and refills on every call, and the delegate paints from it.
 */
#include "app/history/main_data_pane.h"

#include "app/history/history_colours.h"
#include "app/history/history_formats.h"
#include "app/widgets/grid_view.h"
#include "app/widgets/style_manager.h"
#include "app/widgets/ui_font.h"
#include "decode/osn_decoder.h"
#include "decode/table_layouts.h"
#include "history/main_data_facts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

// Draws the channel table's changed cells on the changed colour; the others as any grid cell.
class ChangedCellDelegate : public GridCellDelegate {
public:
    explicit ChangedCellDelegate(const StyleManager &styles, QObject *parent = nullptr)
        : GridCellDelegate(1, 1, parent)
        , m_styles(styles) {}

    // Cells to paint as changed, keyed by (column, row); filled by MainDataPane::show and read at
    // every paint.
    QSet<std::pair<int, int>> marked; // (column, row)

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        GridCellDelegate::initStyleOption(option, index);
        if (!marked.contains({index.column(), index.row()}))
            return;
        // The colours are taken from the style at each paint, so the viewport update on
        // styleChanged repaints in the new style.
        const HistoryColours colours = HistoryColours::of(m_styles);
        option->backgroundBrush = colours.changedBackground;
        option->palette.setColor(QPalette::Text, colours.changedText);
        option->font.setBold(true);
    }

private:
    const StyleManager &m_styles;
};

const QString MainDataPane::FirstDownloadText =
    QStringLiteral("Первая загрузка основных данных в истории: сравнивать не с чем.");
const QString MainDataPane::NoChangesText =
    QStringLiteral("С предыдущей загрузки основные данные не изменились.");
const QString MainDataPane::ChangesSinceText =
    QStringLiteral("Изменения с предыдущей загрузки (%1), выделены в таблице:");

MainDataPane::MainDataPane(const StyleManager &styles, const QLocale &locale, QWidget *parent)
    : QWidget(parent)
    , m_styles(styles)
    , m_locale(locale) {
    auto *layout = new QVBoxLayout(this);
    auto *chooser = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Основные данные на за&грузку:"), this);
    Downloads = new QComboBox(this);
    Downloads->setObjectName(QStringLiteral("MainDataDownloads"));
    Downloads->setMinimumContentsLength(22);
    label->setBuddy(Downloads);
    chooser->addWidget(label);
    chooser->addWidget(Downloads);
    chooser->addStretch();
    layout->addLayout(chooser);

    auto *tables = new QHBoxLayout;
    // Both tables side by side in the window's default width, five channels without scrolling.
    OsnPribor = tableGridView(this, "HistoryOsnPribor", m_tables.OsnPribor, 1, 1, 13, {150, 236});
    // The fixed width 390 is the two columns, 150 + 236, plus 4. The height holds DeviceTableRows
    // rows of 24 pixels plus 4.
    OsnPribor->setFixedSize(390, 24 * DeviceTableRows + 4);
    OsnData = tableGridView(this, "HistoryOsnData", m_tables.OsnData, 1, 1, 12,
                            {170, 95, 95, 95, 95, 95});
    // Only a minimum height here, so the channel table takes the layout's stretch (factor 1) while
    // the device table keeps its size.
    OsnData->setMinimumHeight(24 * ChannelTableRows + 4);
    m_delegate = new ChangedCellDelegate(styles, OsnData);
    OsnData->setCellDelegate(m_delegate);
    tables->addWidget(OsnPribor, 0, Qt::AlignTop);
    tables->addWidget(OsnData, 1);
    layout->addLayout(tables, 1);

    ChangesTitle = new QLabel(this);
    ChangesTitle->setObjectName(QStringLiteral("MainDataChangesTitle"));
    ChangesTitle->setWordWrap(true);
    layout->addWidget(ChangesTitle);
    Changes = new QListWidget(this);
    Changes->setObjectName(QStringLiteral("MainDataChanges"));
    Changes->setMaximumHeight(90);
    layout->addWidget(Changes);

    connect(Downloads, &QComboBox::currentIndexChanged, this, &MainDataPane::show);
    connect(&styles, &StyleManager::styleChanged, OsnData->viewport(),
            qOverload<>(&QWidget::update));
}

MainDataPane::~MainDataPane() = default;

void MainDataPane::setHistory(const QList<MainDataRecord> &history) {
    m_history = history;
    {
        // Signals are blocked while the list is refilled, so clearing and adding items does not
        // run show for every passing index.
        const QSignalBlocker blocker(Downloads);
        Downloads->clear();
        for (const MainDataRecord &record : history)
            Downloads->addItem(dateTimeText(record.hostClock()));
    }
    // The newest download is chosen; with an empty history this is -1. The explicit show below
    // covers the case where the index does not change and no signal comes, such as an empty
    // history staying at -1.
    Downloads->setCurrentIndex(int(history.size()) - 1);
    show(Downloads->currentIndex());
}

// This is a linear search by downloadId. The tables are redrawn through the currentIndexChanged
// connection, so choosing the download already shown redraws nothing.
bool MainDataPane::showDownload(qint64 downloadId) {
    for (int i = 0; i < m_history.size(); ++i) {
        if (m_history[i].downloadId == downloadId) {
            Downloads->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

int MainDataPane::current() const {
    return Downloads->currentIndex();
}

bool MainDataPane::isMarked(int column, int row) const {
    return m_delegate->marked.contains({column, row});
}

void MainDataPane::show(int index) {
    // Everything from the previous index is cleared first, so an out-of-range index leaves empty
    // tables, no title and no marks.
    m_tables.emptyMainData();
    m_changes.clear();
    m_delegate->marked.clear();
    Changes->clear();
    if (index < 0 || index >= m_history.size()) {
        ChangesTitle->clear();
        OsnData->viewport()->update();
        return;
    }
    const MainDataRecord &record = m_history[index];
    RazborOsnData(record.answer, m_tables.OsnPribor, m_tables.OsnData, m_locale);
    const std::optional<AnalyserFacts> after = analyserFacts(record.answer);
    const std::optional<AnalyserFacts> before =
        index > 0 ? analyserFacts(m_history[index - 1].answer) : std::nullopt;
    // Changes are computed only when both answers give analyser facts; otherwise the list of
    // changes stays empty.
    if (index == 0) {
        ChangesTitle->setText(FirstDownloadText);
    } else if (before && after) {
        // Each side is compared together with the host-clock date of its own download.
        m_changes = mainDataChanges(*before, m_history[index - 1].hostClock().date(), *after,
                                    record.hostClock().date());
        ChangesTitle->setText(m_changes.isEmpty() ? NoChangesText
                                                  : ChangesSinceText.arg(dateTimeText(
                                                        m_history[index - 1].hostClock())));
    }
    for (const MainDataChange &change : std::as_const(m_changes)) {
        Changes->addItem(change.text);
        for (int row : change.tableRows)
            m_delegate->marked.insert({channelColumn(change.channel - 1), row});
    }
    Changes->setVisible(!m_changes.isEmpty());
    // The viewport is repainted by hand because the marks live in the delegate, not in the model,
    // so no model signal announces them.
    OsnData->viewport()->update();
}
