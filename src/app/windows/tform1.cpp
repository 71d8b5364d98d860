/*
 * Main window that builds the menu and three tab pages of tables and buttons. It turns the
 * operator's clicks into calls on the Session, the Link, the archive and read-all commands and the
 * history. mirrorLink copies the link's state into the device box, the buttons and the search
 * entry, and runs on each Link::stateChanged. The status bar joins three notice slots (general,
 * history, brief) in showNotices, and is shown only while one of them or the history-off mark has
 * something to show. Settings are read in FormCreate and setHistory, written as choices change and
 * on close.
 */
#include "app/windows/tform1.h"

#include "app/charts/measurement_charts_window.h"
#include "app/history/desktop_history.h"
#include "app/history/history_window.h"
#include "app/settings_file.h"
#include "app/widgets/alarm_table_delegate.h"
#include "app/widgets/anchor_layout.h"
#include "app/widgets/grid_view.h"
#include "app/widgets/style_manager.h"
#include "app/widgets/ui_font.h"
#include "app/widgets/user_prompts.h"
#include "app/windows/tconsole.h"
#include "app/windows/tversion.h"
#include "commands/display_text.h"
#include "commands/history_texts.h"
#include "commands/session.h"
#include "docs/open_pdf.h"
#include "docs/xdg_document_viewer.h"
#include "history/history_url.h"
#include "link/ble/link.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>

#include <algorithm>

namespace {

using A = AnchorLayout;
constexpr A::Anchors allSides = A::Left | A::Top | A::Right | A::Bottom;
// A page of the tab control at the tab control's design size.
constexpr QSize pageSize(1031, 566);

QPushButton *button(QWidget *parent, const char *name, const QString &text) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QAction *menuAction(QObject *parent, const char *name, const QString &text) {
    auto *action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

const QString TForm1::CloseRefusedText =
    QStringLiteral("Программу нельзя закрыть, пока идет чтение данных.");
const QString TForm1::HistoryOffText = QStringLiteral("Сохранение в историю выключено");
const QString TForm1::FastReadFallbackNotice =
    QStringLiteral("Быстрое чтение прекращено: чтение идёт обычным способом");
const QString TForm1::FastReadTip = QStringLiteral(
    "Ответ газоанализатора принимается, как только пришли все объявленные в нём байты, а не "
    "после 300 мс тишины: архивы читаются быстрее. Включается только здесь; если ответ "
    "окажется не таким, как объявлено, чтение само продолжится обычным способом.");

TForm1::TForm1(Session &session, Link &link, StyleManager &styles, UserPrompts &prompts,
               QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_link(link)
    , m_styles(styles)
    , m_prompts(prompts)
    , m_archiveCommands(
          session, prompts, [this] { return CbDevices->currentText(); }, this)
    , m_readAll(
          session, prompts, [this] { return CbDevices->currentText(); }, this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Газоанализатор ЗУВ-ЖЛ"));
    setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));
    setFont(uiFont(12));
    buildMenu();
    // buildWindow creates CbDevices, which the lambdas given to m_archiveCommands and m_readAll
    // read whenever they are called; they must not be called before this line.
    buildWindow();
    // The client area is what lies below the menu bar.
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    // Comes after buildWindow and buildMenu because it uses PbFindDevices, CbDevices, the buttons
    // and NFastRead.
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::setVersionWindow(Tversion *window) {
    m_version = window;
}

void TForm1::setConsoleWindow(TConsole *window) {
    m_console = window;
}

void TForm1::buildMenu() {
    QMenuBar *MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    Bluet1 = menuAction(this, "Bluet1", QStringLiteral("&Поиск газоанализатора"));
    N3 = menuAction(this, "N3", QStringLiteral("Сменить &тему"));
    N5 = new QMenu(QStringLiteral("&Документы"), this);
    N5->setObjectName(QStringLiteral("N5"));
    // Both the menu and its menu-bar action carry the name, so either can be found by it.
    N5->menuAction()->setObjectName(QStringLiteral("N5"));
    N6 = menuAction(this, "N6", QStringLiteral("&Каталог компании"));
    N7 = menuAction(this, "N7", QStringLiteral("Руководство ЖЛ&1"));
    N41 = menuAction(this, "N41", QStringLiteral("Руководство ЖЛ&4"));
    N42 = menuAction(this, "N42", QStringLiteral("Руководство ЖЛ&5"));
    N43 = menuAction(this, "N43", QStringLiteral("Руководство &пользователя программы"));
    N5->addActions({N6, N7, N41, N42});
    N5->addSeparator();
    N5->addAction(N43);
    // The viewer is a child of the window; setDocumentViewer connects its failure signal.
    setDocumentViewer(new XdgDocumentViewer(this));
    N2 = menuAction(this, "N2", QStringLiteral("&Консоль"));
    // Hidden from the menu bar; N2Click also does nothing until setConsoleWindow has been called.
    N2->setVisible(false);
    N1 = menuAction(this, "N1", QStringLiteral("&О программе"));
    NSettings = new QMenu(QStringLiteral("&Настройки"), this);
    NSettings->setObjectName(QStringLiteral("NSettings"));
    NSettings->menuAction()->setObjectName(QStringLiteral("NSettings"));
    NFastRead = menuAction(this, "NFastRead", QStringLiteral("&Быстрое чтение архивов"));
    NFastRead->setCheckable(true);
    NFastRead->setToolTip(FastReadTip);
    NFastRead->setStatusTip(FastReadTip);
    // Qt menus show no tooltips unless asked, so without this FastReadTip would appear only as a
    // status tip.
    NSettings->setToolTipsVisible(true);
    NSettings->addAction(NFastRead);

    NHistory = new QMenu(QStringLiteral("&История"), this);
    NHistory->setObjectName(QStringLiteral("NHistory"));
    NHistory->menuAction()->setObjectName(QStringLiteral("NHistory"));
    NHistoryWindow = menuAction(this, "NHistoryWindow", QStringLiteral("&Открыть историю…"));
    NHistoryWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    NHistoryOn = menuAction(this, "NHistoryOn", QStringLiteral("&Сохранять загрузки в историю"));
    NHistoryOn->setCheckable(true);
    NHistoryDatabase =
        menuAction(this, "NHistoryDatabase", QStringLiteral("&База данных истории…"));
    NHistory->addAction(NHistoryWindow);
    NHistory->addSeparator();
    NHistory->addActions({NHistoryOn, NHistoryDatabase});
    // The history entries stay disabled until setHistory receives a DesktopHistory.
    for (QAction *entry : NHistory->actions())
        entry->setEnabled(false);

    MainMenu1->addAction(Bluet1);
    MainMenu1->addAction(N3);
    MainMenu1->addMenu(NSettings);
    MainMenu1->addMenu(NHistory);
    MainMenu1->addMenu(N5);
    MainMenu1->addAction(N2);
    MainMenu1->addAction(N1);

    connect(Bluet1, &QAction::triggered, this, &TForm1::Bluet1Click);
    connect(N3, &QAction::triggered, this, &TForm1::N3Click);
    connect(N6, &QAction::triggered, this, &TForm1::N6Click);
    connect(N7, &QAction::triggered, this, &TForm1::N7Click);
    connect(N41, &QAction::triggered, this, &TForm1::N41Click);
    connect(N42, &QAction::triggered, this, &TForm1::N42Click);
    connect(N43, &QAction::triggered, this, &TForm1::N43Click);
    connect(N2, &QAction::triggered, this, &TForm1::N2Click);
    connect(N1, &QAction::triggered, this, &TForm1::N1Click);
    connect(NFastRead, &QAction::triggered, this, &TForm1::NFastReadClick);
    connect(NHistoryWindow, &QAction::triggered, this, &TForm1::NHistoryWindowClick);
    connect(NHistoryOn, &QAction::triggered, this, &TForm1::NHistoryOnClick);
    connect(NHistoryDatabase, &QAction::triggered, this, &TForm1::NHistoryDatabaseClick);

    // Alt alone reaches the menu bar through the style; F10 does the same, as on other desktops.
    auto *menuKey = new QAction(this);
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    addAction(menuKey);
    connect(menuKey, &QAction::triggered, this, &TForm1::focusMenuBar);
    // The filter on the menu bar lets eventFilter catch Esc after F10.
    MainMenu1->installEventFilter(this);
}

void TForm1::focusMenuBar() {
    QMenuBar *bar = menuBar();
    const QList<QAction *> entries = bar->actions();
    // Hidden or disabled entries, such as N2, are skipped. With no usable entry, F10 does nothing.
    const auto first = std::find_if(entries.begin(), entries.end(), [](const QAction *entry) {
        return entry->isVisible() && entry->isEnabled();
    });
    if (first == entries.end())
        return;
    // May be null when nothing has focus; eventFilter then leaves Esc to the menu bar.
    m_focusBeforeMenu = QApplication::focusWidget();
    bar->setFocus(Qt::MenuBarFocusReason);
    bar->setActiveAction(*first);
}

// Esc in the menu bar reached with F10 gives the keyboard back where it was.
bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    // Only an Esc after F10 is taken, while the bar still has focus. Any other Esc goes to the
    // bar's own handling.
    if (watched == menuBar() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && m_focusBeforeMenu &&
        menuBar()->hasFocus()) {
        menuBar()->setActiveAction(nullptr);
        m_focusBeforeMenu->setFocus(Qt::MenuBarFocusReason);
        // Cleared, so a later Esc after reaching the bar with Alt is left to the bar.
        m_focusBeforeMenu = nullptr;
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::buildWindow() {
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setBackgroundRole(QPalette::Base);
    client->setAutoFillBackground(true);
    setCentralWidget(client);
    // Every rectangle given to place below is in this ClientWidth × ClientHeight design space.
    auto *layout = new AnchorLayout(client, {ClientWidth, ClientHeight});

    PbFindDevices = new QProgressBar(client);
    PbFindDevices->setObjectName(QStringLiteral("PbFindDevices"));
    PbFindDevices->setRange(0, 100);
    PbFindDevices->setValue(0);
    PbFindDevices->setTextVisible(false);
    layout->place(PbFindDevices, {0, 0, 1038, 17}, A::Left | A::Top | A::Right);

    CbDevices = new QComboBox(client);
    CbDevices->setObjectName(QStringLiteral("CbDevices"));
    CbDevices->setEditable(true);
    // Typed names are never added to the list; the list comes only from the link through
    // mirrorLink.
    CbDevices->setInsertPolicy(QComboBox::NoInsert);
    // Placeholder until mirrorLink in FormCreate puts in the link's device text.
    CbDevices->setEditText(QStringLiteral("-"));
    layout->place(CbDevices, {32, 24, 145, 23});

    Button1 = button(client, "Button1", QStringLiteral("&Установить связь"));
    layout->place(Button1, {200, 23, 145, 25});

    PageControl1 = new QTabWidget(client);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->place(PageControl1, {0, 54, 1039, 596}, allSides);

    DataTables &tables = m_session.tables();

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *page1 = new AnchorLayout(TabSheet1, pageSize);
    OsnPribor = tableGridView(TabSheet1, "OsnPribor", tables.OsnPribor, 1, 1, 13, {300, 300});
    page1->place(OsnPribor, {3, 3, 606, 137});
    OsnData = tableGridView(TabSheet1, "OsnData", tables.OsnData, 1, 1, 12,
                            {180, 130, 130, 130, 130, 130});
    page1->place(OsnData, {3, 146, 839, 304});
    Button3 = button(TabSheet1, "Button3", QStringLiteral("Считать основные д&анные"));
    page1->place(Button3, {663, 3, 179, 25});
    Button5 = button(TabSheet1, "Button5", QStringLiteral("Считать &все данные"));
    page1->place(Button5, {663, 43, 179, 25});
    PageControl1->addTab(TabSheet1, QStringLiteral("Основные данные о газоанализаторе"));

    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto *page2 = new AnchorLayout(TabSheet2, pageSize);
    AlarmTable = tableGridView(TabSheet2, "AlarmTable", tables.AlarmTable, 1, 0, 13,
                               {110, 400, 120, 100, 100});
    AlarmTable->setCellDelegate(new AlarmTableDelegate(m_styles));
    page2->place(AlarmTable, {3, 40, 1018, 508}, allSides);
    Button2 = button(TabSheet2, "Button2", QStringLiteral("Считать архивные &события"));
    page2->place(Button2, {304, 9, 305, 25});
    PageControl1->addTab(TabSheet2, QStringLiteral("Архив событий"));

    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    auto *page3 = new AnchorLayout(TabSheet3, pageSize);
    ArhivData = tableGridView(TabSheet3, "ArhivData", tables.ArhivData, 1, 0, 12,
                              {40, 80, 80, 80, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100});
    page3->place(ArhivData, {3, 40, 1018, 508}, allSides);
    Button4 = button(TabSheet3, "Button4", QStringLiteral("Считать данные из&мерений"));
    page3->place(Button4, {320, 9, 265, 25});
    ButtonCharts = button(TabSheet3, "ButtonCharts", QStringLiteral("&Графики измерений"));
    page3->place(ButtonCharts, {600, 9, 180, 25});
    PageControl1->addTab(TabSheet3, QStringLiteral("Архив измерений "));

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    HistoryOffMark = new QLabel(HistoryOffText, statusBar());
    HistoryOffMark->setObjectName(QStringLiteral("HistoryOffMark"));
    statusBar()->addPermanentWidget(HistoryOffMark);
    HistoryOffMark->hide();
    // The status bar stays hidden until showNotices has a notice or the history mark to show.
    statusBar()->hide();
    m_briefNoticeEnd.setSingleShot(true);
    // A brief notice clears itself after BriefNoticeMs by emptying its slot.
    connect(&m_briefNoticeEnd, &QTimer::timeout, this, [this] { showBriefNotice({}); });
    connect(&m_session.engine(), &ExchangeEngine::fastReadFellBack, this,
            [this](const QString &reason) {
                // The bar shows the short notice, and the reason goes into its tooltip.
                showBriefNotice(FastReadFallbackNotice,
                                ExchangeEngine::FastReadFallbackText.arg(reason));
            });

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(ButtonCharts, &QPushButton::clicked, this, &TForm1::ButtonChartsClick);
    // Every change of the box's text, typed or chosen from the list.
    connect(CbDevices, &QComboBox::editTextChanged, this, &TForm1::CbDevicesChange);
    connect(CbDevices, &QComboBox::currentIndexChanged, this, &TForm1::CbDevicesChange);

    connect(&m_link, &Link::stateChanged, this, &TForm1::mirrorLink);
    connect(&m_link, &Link::showMainData, this, [this] { PageControl1->setCurrentIndex(0); });
    connect(&m_link, &Link::operatorMessage, this,
            [this](const QString &text) { m_prompts.warning(this, text); });
    connect(&m_session.progress(), &ProgressBar::positionChanged, PbFindDevices,
            &QProgressBar::setValue);
    // qOverload selects update's no-argument form, so the alarm table repaints in the new colours.
    connect(&m_styles, &StyleManager::styleChanged, AlarmTable->viewport(),
            qOverload<>(&QWidget::update));
}

void TForm1::FormCreate() {
    SettingsFile::createFolder();
    // The buttons follow the link, which starts with all five disabled.
    PbFindDevices->setValue(m_session.progress().position());
    // The buttons, box and search entry start from the link's current state rather than the
    // designer defaults.
    mirrorLink();
    PageControl1->setCurrentIndex(0);

    Theme = SettingsFile::readTheme();
    // Any stored name other than the dark style gives the light one, so an empty or unknown
    // setting falls back to light.
    m_styles.setStyle(Theme == StyleManager::darkName() ? StyleManager::darkName()
                                                        : StyleManager::lightName());

    const bool fastRead = SettingsFile::readFastRead();
    NFastRead->setChecked(fastRead);
    // The engine is set from the stored choice at start; the settle time is read from the settings
    // file each time.
    m_session.engine().setFastRead(fastRead, SettingsFile::readFastReadSettleMs());
}

void TForm1::NFastReadClick(bool checked) {
    m_session.engine().setFastRead(checked, SettingsFile::readFastReadSettleMs());
    SettingsFile::writeFastRead(checked);
}

void TForm1::mirrorLink() {
    {
        // The link's own changes of the box are not the operator's.
        const QSignalBlocker blocker(CbDevices);
        // The list is rebuilt only when the link's names, in the form displaySafe gives them,
        // differ from those shown.
        QStringList shown;
        for (int i = 0; i < CbDevices->count(); ++i)
            shown << CbDevices->itemText(i);
        QStringList names;
        for (const QString &name : m_link.deviceNames())
            names << displaySafe(name);
        if (shown != names) {
            CbDevices->clear();
            CbDevices->addItems(names);
        }
        const QString deviceText = displaySafe(m_link.deviceText());
        if (CbDevices->currentText() != deviceText) {
            const int index =
                CbDevices->findText(deviceText, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (index >= 0)
                CbDevices->setCurrentIndex(index);
            CbDevices->setEditText(deviceText);
        }
    }
    // Connect until the link is ready, then disconnect.
    Button1->setText(m_link.LinkReady ? QStringLiteral("&Разорвать связь")
                                      : QStringLiteral("&Установить связь"));
    // Enabling follows the link's own rules for each state.
    Button1->setEnabled(m_link.connectEnabled());
    for (QPushButton *command : {Button2, Button3, Button4, Button5})
        command->setEnabled(m_link.commandsEnabled());
    // Refitted on every call, because Button1's caption changes with LinkReady.
    fitUiFont({Button1, Button2, Button3, Button4, Button5, ButtonCharts}, 12);
    Bluet1->setEnabled(m_link.searchEnabled());
}

void TForm1::Bluet1Click() {
    m_link.search();
}

QString TForm1::chosenDeviceName() const {
    // Maps the shown text back to the link's raw name: the first name whose displaySafe form
    // equals it. A typed text that matches none is passed on as typed.
    const QString shown = CbDevices->currentText();
    for (const QString &name : m_link.deviceNames()) {
        if (displaySafe(name) == shown)
            return name;
    }
    return shown;
}

void TForm1::CbDevicesChange() {
    m_link.chooseDevice(chosenDeviceName());
}

void TForm1::Button1Click() {
    if (m_link.Connected)
        m_link.disconnectFromDevice();
    else
        m_link.connectTo(chosenDeviceName());
}

void TForm1::Button2Click() {
    m_archiveCommands.readArchive(ArchiveKind::Events);
}

void TForm1::Button3Click() {
    m_session.readMainData();
}

void TForm1::Button4Click() {
    m_archiveCommands.readArchive(ArchiveKind::Measurements);
}

void TForm1::Button5Click() {
    m_readAll.readAll();
}

void TForm1::ButtonChartsClick() {
    // Made once as a child of this window; later clicks show and raise the same window.
    if (!m_charts)
        m_charts = new MeasurementChartsWindow(
            m_session.tables(), m_session.clock(), m_session.locale(), m_styles, m_prompts,
            [this] { return CbDevices->currentText(); }, this);
    m_charts->show();
    m_charts->raise();
    m_charts->activateWindow();
}

void TForm1::N3Click() {
    // Light switches to dark, and any other active style to light.
    m_styles.setStyle(m_styles.activeStyleName() == StyleManager::lightName()
                          ? StyleManager::darkName()
                          : StyleManager::lightName());
}

void TForm1::setDocumentViewer(DocumentViewer *viewer) {
    // The old viewer's signals to this window are disconnected, so its failures no longer reach
    // the prompts; it is not deleted here.
    if (m_documentViewer)
        disconnect(m_documentViewer, nullptr, this, nullptr);
    m_documentViewer = viewer;
    // Queued: the viewer reports from inside its process's signal, and the message box would
    // run its own message loop there.
    connect(
        viewer, &DocumentViewer::failed, this,
        [this](const QString &text) { m_prompts.information(this, text); }, Qt::QueuedConnection);
}

void TForm1::N6Click() {
    OpenPDF(QStringLiteral("Katalog"));
}

void TForm1::N7Click() {
    OpenPDF(QStringLiteral("RE1"));
}

void TForm1::N41Click() {
    OpenPDF(QStringLiteral("RE4"));
}

void TForm1::N42Click() {
    OpenPDF(QStringLiteral("RE5"));
}

void TForm1::N43Click() {
    OpenPDF(QStringLiteral("GUIDE"));
}

void TForm1::OpenPDF(const QString &pdfName) {
    // openPdf returns an empty text on success; any other text is shown to the operator.
    const QString message = openPdf(pdfName, *m_documentViewer);
    if (!message.isEmpty())
        m_prompts.information(this, message);
}

void TForm1::showNotice(const QString &text, const QString &details) {
    // Slots: 0 general, 1 history, 2 brief. Their order is the order of the texts in the bar.
    m_notices[0] = {text, details};
    showNotices();
}

void TForm1::showHistoryNotice(const QString &text, const QString &details) {
    m_notices[1] = {text, details};
    showNotices();
}

void TForm1::showBriefNotice(const QString &text, const QString &details) {
    m_notices[2] = {text, details};
    // An empty text clears the slot and stops the timer. A new brief notice replaces the last one
    // and restarts its time.
    if (text.isEmpty())
        m_briefNoticeEnd.stop();
    else
        m_briefNoticeEnd.start(BriefNoticeMs);
    showNotices();
}

void TForm1::showHistoryOffMark() {
    // Shown only when a history exists and is switched off; with no history, the mark is hidden.
    HistoryOffMark->setVisible(m_history && !m_history->isEnabled());
    showNotices();
}

// The status bar is there while it has something to say: a notice or the history's mark.
void TForm1::showNotices() {
    QStringList texts;
    QStringList details;
    for (const Notice &notice : m_notices) {
        if (notice.text.isEmpty())
            continue;
        texts << notice.text;
        details << notice.details;
    }
    QStatusBar *bar = statusBar();
    bar->setToolTip(details.join(u'\n'));
    if (texts.isEmpty())
        bar->clearMessage();
    else
        bar->showMessage(texts.join(QStringLiteral(" · ")));
    // The mark alone keeps the bar visible with no message.
    bar->setVisible(!texts.isEmpty() || !HistoryOffMark->isHidden());
}

// A menu entry's status tip shows in the status bar while it is there, and the notices come back
// after it: the main window's own handling would put an empty message in their place.
bool TForm1::event(QEvent *event) {
    if (event->type() != QEvent::StatusTip)
        return QMainWindow::event(event);
    const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
    // An empty tip, sent when the pointer leaves an entry, brings the notices back. A hidden bar
    // is not opened just for a tip. Returning true keeps QMainWindow from also handling it.
    if (tip.isEmpty() || !statusBar()->isVisible())
        showNotices();
    else
        statusBar()->showMessage(tip);
    return true;
}

void TForm1::setHistory(DesktopHistory *history) {
    // Signals of the previous history no longer reach this window.
    if (m_history)
        disconnect(m_history, nullptr, this, nullptr);
    m_history = history;
    for (QAction *entry : NHistory->actions())
        entry->setEnabled(history != nullptr);
    if (!history) {
        showHistoryOffMark();
        return;
    }
    const bool enabled = SettingsFile::readHistoryEnabled();
    NHistoryOn->setChecked(enabled);
    // The stored database and on/off setting are applied on each call with a history.
    history->setDatabase(SettingsFile::readHistoryDatabase());
    history->setEnabled(enabled);
    connect(history, &DesktopHistory::noticeChanged, this, &TForm1::showHistoryNotice);
    // The console keeps the whole line; the status bar says it in a few words, and the history
    // window, when open, shows what was just stored.
    connect(history, &DesktopHistory::storeCommitted, this,
            [this](const HistoryStore::StoreReport &report) {
                showBriefNotice(storedNoticeText(report), storedDownloadText(report));
                if (m_historyWindow && m_historyWindow->isVisible())
                    m_historyWindow->refresh();
            });
    showHistoryOffMark();
}

void TForm1::NHistoryOnClick(bool checked) {
    if (!m_history)
        return;
    m_history->setEnabled(checked);
    showHistoryOffMark();
    SettingsFile::createFolder();
    SettingsFile::writeHistoryEnabled(checked);
}

void TForm1::NHistoryWindowClick() {
    if (!m_history)
        return;
    if (!m_historyWindow) {
        // The QPointer makes the lambda return an empty URL once the history is destroyed, even
        // though the window stays.
        QPointer<DesktopHistory> history = m_history;
        m_historyWindow = new HistoryWindow(
            m_session.log(), m_session.locale(), m_styles, m_prompts,
            [history] { return history ? history->storeUrl() : QString(); }, this);
    } else {
        // A window that already exists is refreshed before it is shown again.
        m_historyWindow->refresh();
    }
    m_historyWindow->show();
    m_historyWindow->raise();
    m_historyWindow->activateWindow();
}

void TForm1::NHistoryDatabaseClick() {
    if (!m_history)
        return;
    const std::optional<QString> chosen =
        m_prompts.historyDatabase(this, m_history->database(), m_history->defaultDatabase());
    if (!chosen)
        return;
    QString error;
    const std::optional<HistoryUrl> url =
        chosen->isEmpty() ? std::nullopt : HistoryUrl::parse(*chosen, &error);
    if (!chosen->isEmpty() && !url)
        return; // the window accepts only a choice that is a URL
    m_history->setDatabase(*chosen);
    if (m_historyWindow && m_historyWindow->isVisible())
        m_historyWindow->refresh();
    SettingsFile::createFolder();
    // The stored setting never has the password, so a typed password lasts only while the program
    // runs. The default file is stored as an empty text.
    SettingsFile::writeHistoryDatabase(url ? url->withoutPassword : QString());
}

void TForm1::N2Click() {
    if (!m_console)
        return;
    // The console window is only shown and raised; its log lines were kept while it was hidden.
    m_console->show();
    m_console->raise();
}

void TForm1::N1Click() {
    if (!m_version)
        return;
    // Centred on the main window's frame, then run modally.
    m_version->move(frameGeometry().center() - m_version->rect().center());
    m_version->exec();
}

// Ending the program in the middle of a read would lose what was read and the file it is read
// for. The window system's close request is refused until the command is over: the read-all
// command has written its file, an archive command's progress window is closed.
void TForm1::closeEvent(QCloseEvent *event) {
    // The wait window is visible while an archive command runs, and the read-all command reports
    // its own run.
    if (m_session.wait().isVisible() || m_readAll.command().isRunning()) {
        event->ignore();
        // The refusal is written to the log and shown briefly in the status bar.
        m_session.log().append(CloseRefusedText);
        showBriefNotice(CloseRefusedText);
        return;
    }
    FormClose();
    event->accept();
    // Emitted only after the close is accepted.
    emit closed();
}

void TForm1::FormClose() {
    SettingsFile::createFolder();
    // The theme is saved only on close, while fast read and the history settings are written as
    // they change.
    SettingsFile::writeTheme(m_styles.activeStyleName());
}
