#pragma once

#include "app/archive_commands.h"
#include "app/read_all_launcher.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <array>

class DesktopHistory;
class DocumentViewer;
class GridView;
class HistoryWindow;
class Link;
class MeasurementChartsWindow;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class Session;
class StyleManager;
class TConsole;
class Tversion;
class UserPrompts;

// The main window: the device box and the connect button, the progress bar, the three pages
// with the four tables, the reading buttons and the main menu. The tables are the session's;
// the buttons, the device box and the progress bar mirror the link and the session. Its handlers
// hand each command to the link, the session or the desktop halves of the archive commands and
// the read-all command, which the window makes with itself.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 1039;
    static constexpr int ClientHeight = 657;
    // The console's note when a close request is refused while a reading command runs; the
    // status bar says it too.
    static const QString CloseRefusedText;
    // The status bar's mark while downloads are not saved to the history.
    static const QString HistoryOffText;
    // The status bar's note when a fast read fell back to the normal one (the console line
    // gives the reason).
    static const QString FastReadFallbackNotice;
    // What the fast read entry says of itself, as its tooltip and status tip.
    static const QString FastReadTip;
    // How long a brief notice (a store, a refused close, a fast read's fallback) stays.
    static constexpr int BriefNoticeMs = 6000;

    TForm1(Session &session, Link &link, StyleManager &styles, UserPrompts &prompts,
           QWidget *parent = nullptr);
    ~TForm1() override;

    Session &session() const { return m_session; }
    UserPrompts &prompts() const { return m_prompts; }

    // The windows the start-up creates after this one, for the menu entries that show them.
    void setVersionWindow(Tversion *window);
    void setConsoleWindow(TConsole *window);
    // The read-all command behind Button5.
    const ReadAllLauncher &readAll() const { return m_readAll; }
    // The program the documents are handed to; xdg-open unless another is set.
    void setDocumentViewer(DocumentViewer *viewer);
    // The history the commands' downloads go to, switched on or off and pointed at its
    // database as the settings file keeps them; the menu "История" sets it. Without one the
    // menu's entries are disabled.
    void setHistory(DesktopHistory *history);

    // The search command: the link searches.
    void Bluet1Click();
    // The device box's text changed: the link chooses that device.
    void CbDevicesChange();
    // The connect button: the link connects, or disconnects while connected.
    void Button1Click();
    // The event archive, the main data, the measurement archive and the read-all command.
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    // Opens the window of the measurement charts (made on first use) or brings it to the front.
    void ButtonChartsClick();
    void N3Click();
    void N6Click();
    void N7Click();
    void N41Click();
    void N42Click();
    void N43Click();
    void N2Click();
    void N1Click();
    // The fast read entry was checked or unchecked: stored, and used from the next read on.
    void NFastReadClick(bool checked);
    // The history on or off, kept in the settings file.
    void NHistoryOnClick(bool checked);
    // Opens the history window (made on first use) or brings it to the front.
    void NHistoryWindowClick();
    // The history's database window; the choice is kept in the settings file without its
    // password.
    void NHistoryDatabaseClick();
    // Opens the embedded document pdfName in the desktop's PDF viewer, or says why it cannot.
    void OpenPDF(const QString &pdfName);
    // A notice the operator should see without being stopped, in the status bar, which is
    // shown only while it holds one, with details as its tooltip; an empty text takes it away.
    void showNotice(const QString &text, const QString &details = {});
    // The history's notice, in the status bar after the other one, in the same way.
    void showHistoryNotice(const QString &text, const QString &details = {});
    // A notice that goes by itself after BriefNoticeMs, or when the next one comes.
    void showBriefNotice(const QString &text, const QString &details = {});

    // The theme name read from the settings file at creation.
    QString Theme;

    QProgressBar *PbFindDevices = nullptr;
    QComboBox *CbDevices = nullptr;
    QPushButton *Button1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *TabSheet3 = nullptr;
    GridView *OsnPribor = nullptr;
    GridView *OsnData = nullptr;
    GridView *AlarmTable = nullptr;
    GridView *ArhivData = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *ButtonCharts = nullptr;
    QAction *Bluet1 = nullptr;
    QAction *N3 = nullptr;
    QMenu *N5 = nullptr;
    QAction *N6 = nullptr;
    QAction *N7 = nullptr;
    QAction *N41 = nullptr;
    QAction *N42 = nullptr;
    QAction *N43 = nullptr; // the program's own operator guide, below a separator
    QAction *N2 = nullptr;
    QAction *N1 = nullptr;
    // "Настройки": the fast archive read, checkable, kept in the settings file.
    QMenu *NSettings = nullptr;
    QAction *NFastRead = nullptr;
    QMenu *NHistory = nullptr;
    QAction *NHistoryWindow = nullptr;   // opens the history window
    QAction *NHistoryOn = nullptr;       // checkable
    QAction *NHistoryDatabase = nullptr; // opens the database window
    // In the status bar while the history is there and saving to it is off.
    QLabel *HistoryOffMark = nullptr;

signals:
    // The window was closed and the theme saved: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void buildMenu();
    void FormCreate();
    void FormClose();
    void mirrorLink();
    // The device box shows each name found as displaySafe makes it; the link wants the name as
    // the radio gave it: that of the device found whose shown name the box holds, otherwise the
    // box's text as typed.
    QString chosenDeviceName() const;
    void showNotices();
    void showHistoryOffMark();
    // F10: the menu bar takes the keyboard, as Alt alone does.
    void focusMenuBar();

    Session &m_session;
    Link &m_link;
    StyleManager &m_styles;
    UserPrompts &m_prompts;
    QPointer<Tversion> m_version;
    QPointer<TConsole> m_console;
    ArchiveCommands m_archiveCommands;
    ReadAllLauncher m_readAll;
    QPointer<DocumentViewer> m_documentViewer;
    QPointer<MeasurementChartsWindow> m_charts;
    QPointer<DesktopHistory> m_history;
    QPointer<HistoryWindow> m_historyWindow;
    QPointer<QWidget> m_focusBeforeMenu; // where F10 took the keyboard from
    // The status bar's notices: the recording's, the history's, then the brief one.
    struct Notice {
        QString text;
        QString details;
    };
    std::array<Notice, 3> m_notices;
    QTimer m_briefNoticeEnd;
};
