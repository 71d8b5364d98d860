/*
 * Lists the analysers in the history store and, for the chosen one, shows its downloads, main
 * data, events, measurements and two reports, each read by a HistoryReader worker. Requests are
 * posted to the worker with QMetaObject::invokeMethod, and the answers come back through the
 * signals connected in the constructor. Each answer is checked against m_device, so answers for a
 * device chosen earlier change nothing. m_pending counts open requests: requestSent adds one,
 * answered takes one off and redraws the status line. An export first asks the reader for a
 * snapshot and then hands it to m_export, with m_exportAsked holding the status line until
 * exportFinished.
 */
#include "app/history/history_window.h"

#include "app/history/device_list_model.h"
#include "app/history/download_list_model.h"
#include "app/history/download_timeline.h"
#include "app/history/history_events_panel.h"
#include "app/history/history_measurements_panel.h"
#include "app/history/history_report_panel.h"
#include "app/history/main_data_pane.h"
#include "app/widgets/style_manager.h"
#include "app/widgets/typed_date_edit.h"
#include "app/widgets/ui_font.h"
#include "app/widgets/user_prompts.h"
#include "commands/archive_file_names.h"
#include "commands/history_report_tables.h"
#include "commands/read_all_command.h"
#include "decode/date_texts.h"
#include "history/history_url.h"
#include "link/console_log.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

// Put first in the device status while m_pending is above zero, and shown as the devices text
// while refresh waits for the list.
const QString HistoryWindow::LoadingText = QStringLiteral("Загрузка…");
// %1 takes the number of analysers read.
const QString HistoryWindow::DevicesText = QStringLiteral("Газоанализаторов в истории: %1");
const QString HistoryWindow::NoDevicesText =
    QStringLiteral("В истории нет ни одного газоанализатора: загрузки ещё не сохранялись.");
// %1 names what could not be read and %2 is the reader's error; answered keeps each resulting line
// only once.
const QString HistoryWindow::ReadFailedText = QStringLiteral("%1 не прочитать: %2");
const QString HistoryWindow::ExportedText = QStringLiteral("Экспорт записан в файл %1");
const QString HistoryWindow::ExportingText = QStringLiteral("Экспорт в файл %1…");
const QString HistoryWindow::DatabaseText = QStringLiteral("База истории: %1");

namespace {

// Builds a read-only list with single row selection for the devices and downloads; sortByColumns
// later replaces the model set here with a sorting proxy.
QTableView *listView(QWidget *parent, const char *name, QAbstractItemModel *model) {
    auto *view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setTabKeyNavigation(false); // Tab leaves the list, the arrows move within it
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(24);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// Starts at today and disabled; rangeChanged enables it only while its check box is ticked.
QDateEdit *dateEdit(QWidget *parent, const char *name) {
    auto *edit = new TypedDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDate(QDate::currentDate());
    edit->setEnabled(false);
    return edit;
}

// The list shown through order, sorted by the column clicked; in the model's own order until
// then, and again after a third click.
void sortByColumns(QTableView *view, QSortFilterProxyModel *order) {
    // Clearable with no starting column, so a third click on a header returns to the model's
    // order.
    view->horizontalHeader()->setSortIndicatorClearable(true);
    view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Sorting is enabled with the indicator still at -1, so the proxy starts in source order
    // rather than sorting by the first column.
    view->setModel(order);
    view->setSortingEnabled(true);
}

} // namespace

// m_reader holds the HistoryReader reached through worker(); each request posted with invokeMethod
// runs in that object's thread, and its answer returns here through the signals below.
HistoryWindow::HistoryWindow(ConsoleLog &log, const QLocale &locale, StyleManager &styles,
                             UserPrompts &prompts, std::function<QString()> storeUrl,
                             QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_log(log)
    , m_locale(locale)
    , m_styles(styles)
    , m_prompts(prompts)
    , m_storeUrl(std::move(storeUrl))
    , m_reader(std::make_unique<HistoryReader>(), QStringLiteral("history reader")) {
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(QStringLiteral("История"));
    setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));
    setFont(uiFont(12));
    // The layout is built before resizing; fitting to the screen waits for showEvent, when the
    // frame size is known.
    buildWindow();
    resize(DefaultSize);

    HistoryReader &reader = m_reader.worker();
    connect(&reader, &HistoryReader::devicesRead, this, &HistoryWindow::showDevices);
    connect(&reader, &HistoryReader::calibrationMainDataRead, this,
            &HistoryWindow::showCalibrationDates);
    connect(&reader, &HistoryReader::downloadsRead, this, &HistoryWindow::showDownloads);
    connect(&reader, &HistoryReader::mainDataHistoryRead, this,
            &HistoryWindow::showMainDataHistory);
    connect(&reader, &HistoryReader::recordsRead, this, &HistoryWindow::showRecords);
    connect(&reader, &HistoryReader::exportRead, this, &HistoryWindow::writeExport);
    // Both reports share showReport, which gets its panel and its failure title from the lambda.
    connect(&reader, &HistoryReader::alarmPeaksRead, this,
            [this](const QString &device, const ReportTable &table, const QString &error) {
                showReport(AlarmPeaks, AlarmPeaksTitle, device, table, error);
            });
    connect(&reader, &HistoryReader::overdueUseRead, this,
            [this](const QString &device, const ReportTable &table, const QString &error) {
                showReport(OverdueUse, OverdueUseTitle, device, table, error);
            });
    connect(&m_export, &ExportJob::consoleLine, &m_log, &ConsoleLog::append);
    connect(&m_export, &ExportJob::finished, this, &HistoryWindow::exportFinished);
    // A style change only recolours the two list models and repaints the timeline; the pages
    // handle their own styles.
    connect(&styles, &StyleManager::styleChanged, this, [this] {
        m_deviceList->recolour();
        m_downloadList->recolour();
        Timeline->update();
    });
}

HistoryWindow::~HistoryWindow() = default;

// Builds a vertical splitter: the device list on top and the chosen device's pages below.
void HistoryWindow::buildWindow() {
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("HistorySplitter"));
    Splitter = splitter;
    layout->addWidget(splitter);

    auto *top = new QWidget(splitter);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Газоанализаторы"), top);
    title->setFont(uiFont(14));
    heading->addWidget(title);
    heading->addSpacing(16);
    DatabaseLabel = new QLabel(top);
    DatabaseLabel->setObjectName(QStringLiteral("HistoryDatabase"));
    DatabaseLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    heading->addWidget(DatabaseLabel, 1);
    Refresh = new QPushButton(QStringLiteral("&Обновить"), top);
    Refresh->setObjectName(QStringLiteral("HistoryRefresh"));
    Refresh->setAutoDefault(false);
    heading->addWidget(Refresh);
    topLayout->addLayout(heading);
    m_deviceList = new DeviceListModel(m_styles, this);
    Devices = listView(top, "HistoryDevices", m_deviceList);
    // The proxy sorts by DeviceListModel::SortRole, so a column sorts by the key the model gives
    // rather than by the shown text.
    m_deviceOrder = new QSortFilterProxyModel(Devices);
    m_deviceOrder->setSourceModel(m_deviceList);
    m_deviceOrder->setSortRole(DeviceListModel::SortRole);
    m_deviceOrder->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_deviceOrder->setSortLocaleAware(true);
    sortByColumns(Devices, m_deviceOrder);
    Devices->setColumnWidth(DeviceListModel::Identifier, 105);
    Devices->setColumnWidth(DeviceListModel::Type, 215);
    Devices->setColumnWidth(DeviceListModel::BluetoothName, 130);
    Devices->setColumnWidth(DeviceListModel::LastDownload, 145);
    for (int column :
         {DeviceListModel::Downloads, DeviceListModel::Events, DeviceListModel::Measurements})
        Devices->setColumnWidth(column, 78);
    // The header and five analysers at least.
    Devices->setMinimumHeight(Devices->horizontalHeader()->sizeHint().height() + 5 * 24 + 4);
    topLayout->addWidget(Devices);
    DevicesStatus = new QLabel(top);
    DevicesStatus->setObjectName(QStringLiteral("HistoryDevicesStatus"));
    DevicesStatus->setWordWrap(true);
    topLayout->addWidget(DevicesStatus);

    auto *bottom = new QWidget(splitter);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    DeviceTitle = new QLabel(bottom);
    DeviceTitle->setObjectName(QStringLiteral("HistoryDeviceTitle"));
    DeviceTitle->setFont(uiFont(14));
    bar->addWidget(DeviceTitle);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("Записи за даты:"), bottom));
    FromOn = new QCheckBox(QStringLiteral("&с"), bottom);
    FromOn->setObjectName(QStringLiteral("HistoryFromOn"));
    FromDate = dateEdit(bottom, "HistoryFrom");
    ToOn = new QCheckBox(QStringLiteral("&по"), bottom);
    ToOn->setObjectName(QStringLiteral("HistoryToOn"));
    ToDate = dateEdit(bottom, "HistoryTo");
    for (QWidget *w : {static_cast<QWidget *>(FromOn), static_cast<QWidget *>(FromDate),
                       static_cast<QWidget *>(ToOn), static_cast<QWidget *>(ToDate)})
        bar->addWidget(w);
    bar->addSpacing(16);
    Export = new QPushButton(QStringLiteral("&Экспорт…"), bottom);
    Export->setObjectName(QStringLiteral("HistoryExport"));
    Export->setAutoDefault(false);
    Export->setEnabled(false);
    bar->addWidget(Export);
    bottomLayout->addLayout(bar);
    DeviceStatus = new QLabel(bottom);
    DeviceStatus->setObjectName(QStringLiteral("HistoryDeviceStatus"));
    DeviceStatus->setWordWrap(true);
    bottomLayout->addWidget(DeviceStatus);

    Pages = new QTabWidget(bottom);
    Pages->setObjectName(QStringLiteral("HistoryPages"));
    // The pages are made without a parent; addTab reparents them to Pages.
    auto *downloadsPage = new QWidget;
    auto *downloadsLayout = new QVBoxLayout(downloadsPage);
    Timeline = new DownloadTimeline(m_styles, downloadsPage);
    Timeline->setObjectName(QStringLiteral("HistoryTimeline"));
    downloadsLayout->addWidget(Timeline);
    m_downloadList = new DownloadListModel(m_styles, this);
    DownloadsView = listView(downloadsPage, "HistoryDownloads", m_downloadList);
    m_downloadOrder = new DownloadListOrder(m_downloadList, DownloadsView);
    sortByColumns(DownloadsView, m_downloadOrder);
    // Spans belong to view rows, so every sort, reset, insert or removal in the proxy moves gap
    // rows and the spans must be set again.
    connect(m_downloadOrder, &QAbstractItemModel::layoutChanged, this, &HistoryWindow::spanGapRows);
    connect(m_downloadOrder, &QAbstractItemModel::modelReset, this, &HistoryWindow::spanGapRows);
    connect(m_downloadOrder, &QAbstractItemModel::rowsInserted, this, &HistoryWindow::spanGapRows);
    connect(m_downloadOrder, &QAbstractItemModel::rowsRemoved, this, &HistoryWindow::spanGapRows);
    DownloadsView->setColumnWidth(DownloadListModel::Time, 150);
    DownloadsView->setColumnWidth(DownloadListModel::Command, 140);
    DownloadsView->setColumnWidth(DownloadListModel::Outcome, 170);
    DownloadsView->setColumnWidth(DownloadListModel::BluetoothName, 120);
    // Every column from Events up to the last one gets the same width.
    for (int column = DownloadListModel::Events; column < DownloadListModel::ColumnCount; ++column)
        DownloadsView->setColumnWidth(column, 95);
    downloadsLayout->addWidget(DownloadsView, 1);
    Pages->addTab(downloadsPage, QStringLiteral("&Загрузки"));
    MainData = new MainDataPane(m_styles, m_locale);
    Pages->addTab(MainData, QStringLiteral("Основные &данные"));
    Events = new HistoryEventsPanel(m_styles);
    Pages->addTab(Events, QStringLiteral("Со&бытия"));
    Measurements = new HistoryMeasurementsPanel(m_styles, m_locale);
    Pages->addTab(Measurements, QStringLiteral("&Измерения"));
    // Made with their parent, so that their rows take its font's height.
    AlarmPeaks = new HistoryReportPanel(Pages);
    AlarmPeaks->setObjectName(QStringLiteral("HistoryAlarmPeaks"));
    Pages->addTab(AlarmPeaks, QStringLiteral("Пи&ки и длительность тревог"));
    OverdueUse = new HistoryReportPanel(Pages);
    OverdueUse->setObjectName(QStringLiteral("HistoryOverdueUse"));
    Pages->addTab(OverdueUse, QStringLiteral("&Работа после срока калибровки"));
    bottomLayout->addWidget(Pages, 1);
    // The lower part takes three times the extra height the list gets, and neither part can
    // collapse.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setChildrenCollapsible(false);

    connect(Refresh, &QPushButton::clicked, this, &HistoryWindow::refresh);
    // The selection model is fetched only after sortByColumns set the proxy, because setModel
    // replaces it; a connection made earlier would watch a discarded one.
    connect(Devices->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &HistoryWindow::deviceChosen);
    connect(Timeline, &DownloadTimeline::downloadClicked, this, &HistoryWindow::downloadChosen);
    // Maps the proxy row to a source row and then to the download's index, the same index the
    // timeline emits.
    connect(DownloadsView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                downloadChosen(
                    m_downloadList->downloadAt(m_downloadOrder->mapToSource(current).row()));
            });
    connect(Export, &QPushButton::clicked, this, &HistoryWindow::exportClick);
    // Ticking a check box or changing a date both go through rangeChanged.
    for (QCheckBox *on : {FromOn, ToOn})
        connect(on, &QCheckBox::toggled, this, &HistoryWindow::rangeChanged);
    for (QDateEdit *edit : {FromDate, ToDate})
        connect(edit, &QDateEdit::dateChanged, this, &HistoryWindow::rangeChanged);
}

// Only the first show fits the window to its screen and loads the list. Because refresh also sets
// m_shownOnce, a window refreshed before it is first shown skips both.
void HistoryWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    fitIntoScreen();
    refresh();
}

// Shrinks DefaultSize to the screen's free area minus the frame, never below minimumSizeHint, then
// slides the framed rectangle inside that area. Example: with a free height of 720 and a frame 40
// high, the height is at most 680.
void HistoryWindow::fitIntoScreen() {
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // The window manager's frame, known once the window is shown; none before.
    const QSize frame = frameGeometry().size() - size();
    resize(DefaultSize.boundedTo(room.size() - frame).expandedTo(minimumSizeHint()));
    QRect placed(frameGeometry().topLeft(), size() + frame);
    if (!room.contains(placed)) {
        // Right and bottom are moved first and left and top last, so a window larger than the free
        // area keeps its top-left corner on screen.
        placed.moveRight(std::min(placed.right(), room.right()));
        placed.moveBottom(std::min(placed.bottom(), room.bottom()));
        placed.moveLeft(std::max(placed.left(), room.left()));
        placed.moveTop(std::max(placed.top(), room.top()));
        move(placed.topLeft());
    }
}

// Reloads the device list and the calibration dates. The list's scroll position is kept so that
// showDevices can restore it after the model is rebuilt.
void HistoryWindow::refresh() {
    m_shownOnce = true;
    m_devicesText = LoadingText;
    m_calibrationFailure.clear();
    showDevicesStatus();
    m_devicesScroll = Devices->verticalScrollBar()->value();
    const QString url = m_storeUrl();
    QString error;
    const std::optional<HistoryUrl> database = HistoryUrl::parse(url, &error);
    // The URL is parsed only for the label; the reader gets the raw text, and a parse error is
    // shown in place of the name.
    DatabaseLabel->setText(DatabaseText.arg(database ? database->displayText : error));
    HistoryReader *reader = &m_reader.worker();
    requestSent();
    // The URL is captured by value because the lambda runs later in the reader's context.
    QMetaObject::invokeMethod(reader, [reader, url] { reader->readDevices(url); });
    requestSent();
    QMetaObject::invokeMethod(reader, [reader, url] { reader->readCalibrationMainData(url); });
}

void HistoryWindow::requestSent() {
    ++m_pending;
}

// Called once for each answer. An empty what marks an answer whose failure is shown elsewhere or
// belongs to another device, so only a non-empty what together with an error adds a line.
void HistoryWindow::answered(const QString &what, const QString &error) {
    --m_pending;
    // A report read again for another range may fail again: said once.
    if (const QString failure = ReadFailedText.arg(what, error);
        !error.isEmpty() && !what.isEmpty() && !m_failures.contains(failure))
        m_failures << failure;
    showDeviceStatus();
}

// On failure, the list and the chosen device are emptied. On success, the chosen analyser is kept
// if it is still listed; otherwise the first row in the shown order is chosen. Choosing the row
// reaches deviceChosen through currentRowChanged.
void HistoryWindow::showDevices(const QList<HistoryStore::DeviceSummary> &devices,
                                const QString &error) {
    if (!error.isEmpty()) {
        m_devicesText = ReadFailedText.arg(QStringLiteral("Список газоанализаторов"), error);
        // What was read before (another database, perhaps) must not pass for this one's.
        m_deviceList->setDevices({});
        clearDevice();
    } else {
        const QString chosen = m_device;
        m_deviceList->setDevices(devices);
        m_devicesText = devices.isEmpty() ? NoDevicesText : DevicesText.arg(devices.size());
        // -1 when no analyser was chosen or the chosen one is gone.
        const int row = m_deviceList->rowOf(chosen);
        if (devices.isEmpty()) {
            // A file not there yet is no empty history: it says which file it would be.
            const std::optional<HistoryUrl> database = HistoryUrl::parse(m_storeUrl(), nullptr);
            if (database && database->backend == HistoryUrl::Backend::Sqlite &&
                !QFileInfo::exists(database->sqlitePath))
                m_devicesText = HistoryReader::MissingFileText.arg(database->sqlitePath);
            clearDevice();
        } else {
            Devices->setCurrentIndex(row >= 0
                                         ? m_deviceOrder->mapFromSource(m_deviceList->index(row, 0))
                                         : m_deviceOrder->index(0, 0));
            // Restores the scroll position saved by refresh, after the current row is set, because
            // setting the current row may scroll the list.
            Devices->verticalScrollBar()->setValue(m_devicesScroll);
        }
    }
    showDevicesStatus();
    // Counts the answer only; any failure is already in m_devicesText.
    answered({}, {});
}

// Today's date goes with the main data to the list model, which uses it for the calibration dates.
// A failure line is shown under the devices text until the next refresh.
void HistoryWindow::showCalibrationDates(const QList<MainDataRecord> &mainData,
                                         const QString &error) {
    // A failure leaves no calibration dates: those read before need not be this database's.
    m_deviceList->setCalibrationMainData(mainData, QDate::currentDate());
    if (!error.isEmpty())
        m_calibrationFailure = ReadFailedText.arg(QStringLiteral("Даты калибровки"), error);
    showDevicesStatus();
    answered({}, {});
}

void HistoryWindow::showDevicesStatus() {
    DevicesStatus->setText(m_calibrationFailure.isEmpty()
                               ? m_devicesText
                               : m_devicesText + u'\n' + m_calibrationFailure);
}

// Returns false and leaves the selection alone when the analyser is not listed. Otherwise the
// selection leads to deviceChosen as a click would.
bool HistoryWindow::chooseDevice(const QString &device) {
    const int row = m_deviceList->rowOf(device);
    if (row < 0)
        return false;
    Devices->setCurrentIndex(m_deviceOrder->mapFromSource(m_deviceList->index(row, 0)));
    return true;
}

// Empties every page and all per-device state, including the failure lines and the proposed date
// range, so that nothing of the previous analyser stays. m_pending is kept, because answers still
// on their way will count themselves off.
void HistoryWindow::clearDevice() {
    m_device.clear();
    m_deviceLabel.clear();
    DeviceTitle->clear();
    Export->setEnabled(false);
    m_failures.clear();
    m_downloadList->setDownloads({});
    Timeline->setDownloads({});
    MainData->setHistory({});
    m_measurements.reset();
    m_mainDataHistory.clear();
    Events->setRecords(nullptr);
    Measurements->setRecords(nullptr, {});
    AlarmPeaks->clear();
    OverdueUse->clear();
    m_firstRecordDate.reset();
    m_lastRecordDate.reset();
    showDeviceStatus();
}

// Ignores a current index the proxy cannot map, such as the -1 row of an empty list. It then sends
// six requests: downloads, main data, both record kinds, and the two reports through
// requestReports.
void HistoryWindow::deviceChosen() {
    const int row = m_deviceOrder->mapToSource(Devices->currentIndex()).row();
    if (row < 0 || row >= m_deviceList->rowCount())
        return;
    clearDevice();
    m_device = m_deviceList->device(row).reference();
    m_deviceLabel = m_deviceList->device(row).label;
    DeviceTitle->setText(QStringLiteral("Газоанализатор %1").arg(m_deviceLabel));
    // Export stays disabled while an earlier export is still being prepared; exportFinished
    // enables it again.
    Export->setEnabled(!m_exportAsked);
    const QString url = m_storeUrl();
    // Copied so that every lambda holds this analyser even if another is chosen before the reader
    // runs.
    const QString device = m_device;
    HistoryReader *reader = &m_reader.worker();
    requestSent();
    QMetaObject::invokeMethod(reader,
                              [reader, url, device] { reader->readDownloads(url, device); });
    requestSent();
    QMetaObject::invokeMethod(reader,
                              [reader, url, device] { reader->readMainDataHistory(url, device); });
    for (ArchiveKind kind : {ArchiveKind::Events, ArchiveKind::Measurements}) {
        requestSent();
        QMetaObject::invokeMethod(
            reader, [reader, url, kind, device] { reader->readRecords(url, kind, device); });
    }
    requestReports();
}

// Skipped when no analyser is chosen. It runs again on every range change, with the range and
// locale captured by value as they were when asked.
void HistoryWindow::requestReports() {
    if (m_device.isEmpty())
        return;
    const QString url = m_storeUrl();
    const QString device = m_device;
    const std::optional<QDate> first = from();
    const std::optional<QDate> last = to();
    const QLocale locale = m_locale;
    HistoryReader *reader = &m_reader.worker();
    requestSent();
    QMetaObject::invokeMethod(reader,
                              [=] { reader->readAlarmPeaks(url, device, first, last, locale); });
    requestSent();
    QMetaObject::invokeMethod(reader, [=] { reader->readOverdueUse(url, device, first, last); });
    // Shows the loading line for the two requests just counted.
    showDeviceStatus();
}

// An answer for another analyser changes no panel and adds no failure line. For the chosen one, an
// error empties the panel so that an older report is not shown for the new range.
void HistoryWindow::showReport(HistoryReportPanel *panel, const QString &what,
                               const QString &device, const ReportTable &table,
                               const QString &error) {
    const bool chosen = device == m_device;
    if (chosen && error.isEmpty())
        panel->setReport(table);
    else if (chosen)
        panel->clear();
    answered(chosen ? what : QString(), error);
}

// Shows the loading line first, then one line per failure, and hides the label when there is
// nothing to show.
void HistoryWindow::showDeviceStatus() {
    if (m_exportAsked)
        return; // the export's state stays until it is over
    QStringList lines = m_failures;
    if (m_pending > 0)
        lines.prepend(LoadingText);
    DeviceStatus->setText(lines.join(u'\n'));
    DeviceStatus->setVisible(!lines.isEmpty());
}

// When there are downloads, the last one in the list's index order is chosen; downloadChosen then
// marks it on both the timeline and the table.
void HistoryWindow::showDownloads(const QString &device,
                                  const QList<HistoryStore::DownloadSummary> &downloads,
                                  const QString &error) {
    if (device == m_device) {
        m_downloadList->setDownloads(downloads);
        Timeline->setDownloads(downloads);
        if (!downloads.isEmpty())
            downloadChosen(int(downloads.size()) - 1);
    }
    answered(device == m_device ? QStringLiteral("Загрузки") : QString(), error);
}

// The main data is also kept for the measurements page. Whichever of the two answers arrives
// second gives that page both: measurements read first are shown again here with the main data.
void HistoryWindow::showMainDataHistory(const QString &device,
                                        const QList<MainDataRecord> &mainData,
                                        const QString &error) {
    if (device == m_device) {
        m_mainDataHistory = mainData;
        MainData->setHistory(mainData);
        if (m_measurements)
            Measurements->setRecords(m_measurements, m_mainDataHistory);
    }
    answered(device == m_device ? QStringLiteral("Основные данные") : QString(), error);
}

// Both record kinds widen the proposed date range. A null record set changes no panel but is still
// counted as answered.
void HistoryWindow::showRecords(ArchiveKind kind, const QString &device,
                                const SharedHistoryRecords &records, const QString &error) {
    const bool chosen = device == m_device;
    if (chosen && records)
        proposeRange(records);
    if (chosen && records && kind == ArchiveKind::Events) {
        Events->setRecords(records);
    } else if (chosen && records) {
        m_measurements = records;
        Measurements->setRecords(m_measurements, m_mainDataHistory);
    }
    answered(chosen ? (kind == ArchiveKind::Events ? QStringLiteral("События")
                                                   : QStringLiteral("Измерения"))
                    : QString(),
             error);
}

// download is an index into the downloads list, not a view row; it is mapped through rowOfDownload
// and then through the proxy.
void HistoryWindow::downloadChosen(int download) {
    if (download < 0 || download >= m_downloadList->downloads().size())
        return;
    Timeline->setCurrent(download);
    const QModelIndex shown = m_downloadOrder->mapFromSource(
        m_downloadList->index(m_downloadList->rowOfDownload(download), 0));
    // Setting the same current row again is skipped, since its currentRowChanged handler leads
    // back here.
    if (DownloadsView->currentIndex().row() != shown.row())
        DownloadsView->setCurrentIndex(shown);
    MainData->showDownload(m_downloadList->downloads()[download].id);
}

// Widens the earliest and latest record dates over every record set answered for this analyser;
// clearDevice resets them. Example: events on 01.03–10.03 and measurements on 05.03–20.03 propose
// 01.03 to 20.03.
void HistoryWindow::proposeRange(const SharedHistoryRecords &records) {
    for (int i = 0; i < records->size(); ++i) {
        const std::optional<QDate> date = records->date(i);
        if (!date)
            continue;
        if (!m_firstRecordDate || *date < *m_firstRecordDate)
            m_firstRecordDate = date;
        if (!m_lastRecordDate || *date > *m_lastRecordDate)
            m_lastRecordDate = date;
    }
    // What the operator ticked stays as it is; the range applies only to ticked ends.
    for (auto [on, edit, proposed] : {std::tuple(FromOn, FromDate, m_firstRecordDate),
                                      std::tuple(ToOn, ToDate, m_lastRecordDate)}) {
        if (!on->isChecked() && proposed) {
            // Without the blocker, dateChanged would call rangeChanged and request the reports
            // again for a mere proposal.
            const QSignalBlocker blocker(edit);
            edit->setDate(*proposed);
        }
    }
}

// A gap row's text runs across the row, wherever the order puts it.
void HistoryWindow::spanGapRows() {
    // Old spans are cleared first, because a sort may have moved other rows into their places.
    DownloadsView->clearSpans();
    for (int row = 0; row < m_downloadOrder->rowCount(); ++row)
        if (m_downloadList->isGapRow(
                m_downloadOrder->mapToSource(m_downloadOrder->index(row, 0)).row()))
            DownloadsView->setSpan(row, 0, 1, DownloadListModel::ColumnCount);
}

// An unticked end is nullopt, meaning no limit on that side; to() works the same way.
std::optional<QDate> HistoryWindow::from() const {
    return FromOn->isChecked() ? std::optional(FromDate->date()) : std::nullopt;
}

std::optional<QDate> HistoryWindow::to() const {
    return ToOn->isChecked() ? std::optional(ToDate->date()) : std::nullopt;
}

// Enables each date edit by its check box, filters both record pages, and asks for both reports
// again.
void HistoryWindow::rangeChanged() {
    FromDate->setEnabled(FromOn->isChecked());
    ToDate->setEnabled(ToOn->isChecked());
    Events->setRange(from(), to());
    Measurements->setRange(from(), to());
    requestReports();
}

// Asks for a file name and kind, and for operator details when it is a report, then asks the
// reader for the snapshot; writeExport gets the answer.
void HistoryWindow::exportClick() {
    // The reader answers in turn: an export asked while the panels or reports are being read
    // is read after them.
    if (m_device.isEmpty() || m_export.isRunning() || m_exportAsked)
        return;
    using Kind = ReadAllCommand::Export;
    const QDateTime now = QDateTime::currentDateTime();
    const std::optional<SaveChoice> choice = m_prompts.saveFileChoice(
        this, historyExportFileName(m_deviceLabel, from(), to()),
        {ReadAllCommand::WorkbookFilter, ReadAllCommand::ReportFilter},
        {ReadAllCommand::extension(Kind::Workbook), ReadAllCommand::extension(Kind::Report)});
    if (!choice)
        return;
    HistoryExportRequest request;
    request.device = m_device;
    request.from = from();
    request.to = to();
    request.madeAt = now;
    request.locale = m_locale;
    // Filter index 1 is the report filter, the second in the list; any other index means the
    // workbook.
    m_exportReport = choice->filterIndex == 1;
    // The workbook's file name goes through targetName, while a report is written under the chosen
    // name as is.
    m_exportFile = m_exportReport ? choice->fileName
                                  : ReadAllCommand::targetName(Kind::Workbook, choice->fileName);
    // Each export starts with empty details; a cancelled details window leaves them empty.
    if (m_exportReport)
        request.user =
            m_prompts.operatorDetails(this, DetailsOrder::FromName).value_or(OperatorDetails{});
    // Set before the request, so that showDeviceStatus keeps the export line and further clicks
    // return early until exportFinished.
    m_exportAsked = true;
    Export->setEnabled(false);
    DeviceStatus->setText(ExportingText.arg(m_exportFile));
    DeviceStatus->show();
    const QString url = m_storeUrl();
    HistoryReader *reader = &m_reader.worker();
    // Not counted in m_pending; the answer comes through exportRead to writeExport.
    QMetaObject::invokeMethod(reader, [reader, url, request] { reader->readExport(url, request); });
}

// A read error ends the export at once through exportFinished. started is false when the job
// refuses to start because another export is running.
void HistoryWindow::writeExport(const HistoryExport &snapshot, const QString &error) {
    if (!error.isEmpty()) {
        exportFinished(false, ReadFailedText.arg(QStringLiteral("Историю для экспорта"), error));
        return;
    }
    // Kept for exportFinished, which adds a note when records were left out.
    m_unreadableRecords = snapshot.unreadableRecords;
    const bool started = m_exportReport ? m_export.ExportToPDF(snapshot.snapshot, m_exportFile)
                                        : m_export.ExportToXLSX(snapshot.snapshot, m_exportFile);
    if (!started)
        exportFinished(false, QStringLiteral("Предыдущий экспорт ещё не закончен."));
}

void HistoryWindow::exportFinished(bool succeeded, const QString &message) {
    // Cleared first, so that showDeviceStatus in the failure branch is no longer held back.
    m_exportAsked = false;
    // Export becomes available again only if an analyser is still chosen.
    Export->setEnabled(!m_device.isEmpty());
    if (succeeded) {
        QString text = ExportedText.arg(m_exportFile);
        if (m_unreadableRecords > 0)
            text += u'\n' + unreadableRecordsLeftOutText(m_unreadableRecords);
        DeviceStatus->setText(text);
        DeviceStatus->show();
    } else {
        // On failure the status goes back to loading and failure lines, and the message is shown
        // in a warning.
        showDeviceStatus();
        m_prompts.warning(this, message);
    }
}
