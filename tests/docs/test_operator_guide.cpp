/*
 * Checks the embedded operator guide PDF against the program itself. The guide must be found under
 * its name in any case, and must contain fixed phrases, every caption the main window shows and
 * every message constant quoted in «». It must be set on A4 pages with only embedded Liberation
 * faces, with no line ending in a cut hyphen and a last page of more than a few lines.
 * initTestCase writes the guide to a temporary file once and extracts its text with pdftotext.
 * m_lines keeps the page line breaks for the hyphen check, and m_text joins them for phrase
 * searches.
 */
#include "app/charts/measurement_charts_window.h"
#include "app/exchange_recordings.h"
#include "app/history/desktop_history.h"
#include "app/history/history_measurements_panel.h"
#include "app/history/history_reader.h"
#include "app/history/history_window.h"
#include "app/history/main_data_pane.h"
#include "app/widgets/mnemonics.h"
#include "app/windows/history_database_dialog.h"
#include "app/windows/tform1.h"
#include "app/windows/tpassword_form.h"
#include "app_fixture.h"
#include "commands/csv_file.h"
#include "commands/read_all_command.h"
#include "docs/embedded_documents.h"
#include "docs/open_pdf.h"
#include "link/ble/qt_le_device_layer.h"
#include "link/exchange_engine.h"
#include "program_output.h"
#include "reports/pdf_report.h"
#include "reports/xlsx_export.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The captions of the main window's buttons, pages and menu entries, and of the buttons of the
// windows it opens from its pages, as the program shows them before and after connecting.
QStringList mainWindowCaptions() {
    // The window runs on the fixture's session, link and clock, so time is advanced by hand below
    // instead of waited for.
    AppFixture app;
    TForm1 form(app.session, app.link, app.styles, app.prompts);
    QStringList captions;
    // Menu entries are walked breadth first: each submenu's actions join the end of the queue, so
    // entries at any depth are collected.
    const auto gather = [&] {
        for (const QPushButton *button : form.findChildren<QPushButton *>())
            captions << button->text();
        for (int page = 0; page < form.PageControl1->count(); ++page)
            captions << form.PageControl1->tabText(page);
        QList<QAction *> entries = form.menuBar()->actions();
        while (!entries.isEmpty()) {
            const QAction *entry = entries.takeFirst();
            captions << entry->text();
            if (entry->menu())
                entries << entry->menu()->actions();
        }
    };
    gather();
    // Searching, waiting 10 ms past the scan time, connecting and opening the charts brings up
    // captions that exist only after connecting. The second gather call collects those.
    form.Bluet1Click();
    app.clock.advance(Link::ScanTimeMs + 10);
    form.Button1Click();
    app.clock.advance(2000);
    form.ButtonCharts->click();
    gather();
    // Mnemonic markers and outer spaces are stripped to match the guide's wording. Empty texts,
    // such as separators', and repeats from the two passes are then dropped.
    for (QString &caption : captions)
        caption = withoutMnemonic(caption).trimmed();
    captions.removeAll(QString());
    captions.removeDuplicates();
    return captions;
}

// A message as the guide quotes it: in «», each argument (%1, %2) written as "…", as "<word>"
// or as an example without spaces.
QRegularExpression quotedMessage(const QString &message) {
    static const QRegularExpression argument(QStringLiteral("%\\d"));
    const QString placeholder = QStringLiteral("(?:…|<[^<>«»]+>|[^\\s«»]+)");
    QStringList parts;
    for (const QString &part : message.split(argument))
        parts << QRegularExpression::escape(part);
    return QRegularExpression(u'«' + parts.join(placeholder) + u'»');
}

} // namespace

// The guide that the build made from resources/guide/guide.md and embedded.
class TestOperatorGuide : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void isEmbeddedUnderItsName_data();
    void isEmbeddedUnderItsName();
    void saysWhatTheProgramShows_data();
    void saysWhatTheProgramShows();
    void namesEveryCaption_data();
    void namesEveryCaption();
    void quotesEveryMessage_data();
    void quotesEveryMessage();
    void isSetInLiberationOnA4Pages();
    void breaksNoLineAtAHyphen();
    void lastPageIsMoreThanATail();

private:
    // Owns guide.pdf for the whole run; the file goes with the folder when the test object is
    // destroyed.
    QTemporaryDir m_folder;
    QString m_pdf;
    QString m_lines; // as the pages break them
    QString m_text;
};

void TestOperatorGuide::initTestCase() {
    const std::optional<QByteArray> guide = findEmbeddedDocument(QStringLiteral("GUIDE"));
    QVERIFY(guide && guide->startsWith("%PDF-"));
    m_pdf = m_folder.filePath(QStringLiteral("guide.pdf"));
    QFile file(m_pdf);
    // A short write would leave a cut PDF for the tools, so the written count must equal the size.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(*guide) == guide->size());
    file.close();
    // The "-" argument makes pdftotext write the text to its output, which programOutput returns.
    m_lines = programOutput(QStringLiteral("pdftotext"), {m_pdf, QStringLiteral("-")});
    // Lines broken where the page broke them are joined again.
    m_text = m_lines.simplified();
    QVERIFY(!m_text.isEmpty());
}

void TestOperatorGuide::isEmbeddedUnderItsName_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("as the menu asks") << "GUIDE";
    QTest::newRow("lower case") << "guide";
    QTest::newRow("mixed case") << "Guide";
}

void TestOperatorGuide::isEmbeddedUnderItsName() {
    QFETCH(QString, name);
    const std::optional<QByteArray> guide = findEmbeddedDocument(name);
    QVERIFY(guide);
    // Every spelling must give exactly the bytes found under the upper-case name.
    QCOMPARE(*guide, *findEmbeddedDocument(QStringLiteral("GUIDE")));
}

void TestOperatorGuide::saysWhatTheProgramShows_data() {
    QTest::addColumn<QString>("phrase");
    QTest::newRow("title") << "Руководство пользователя программы";
    QTest::newRow("version") << "версия ПО 3.0";
    QTest::newRow("search") << "«Поиск газоанализатора»";
    QTest::newRow("connect") << "«Установить связь»";
    QTest::newRow("main data") << "«Считать основные данные»";
    QTest::newRow("events") << "«Считать архивные события»";
    QTest::newRow("measurements") << "«Считать данные измерений»";
    QTest::newRow("read all") << "«Считать все данные»";
    QTest::newRow("workbook filter") << "«Excel Files (*.xlsx)»";
    QTest::newRow("report filter") << "«PDF Files (*.pdf)»";
    QTest::newRow("event file name") << "AlarmArсhive_<прибор>_<дата>_<время>.csv";
    QTest::newRow("theme") << "«Сменить тему»";
    QTest::newRow("simulated analyser") << "«ZUV-SIM-01»";
    QTest::newRow("command line") << "zuvgaz-cli --help";
    QTest::newRow("password") << "«Неверный пароль!»";
    QTest::newRow("missing document")
        << "«Ресурс \"PDF1\" не найден. Убедитесь, что он правильно встроен.»";
    QTest::newRow("no PDF viewer") << "«Ошибка при открытии PDF файла. Код ошибки: 3»";
    QTest::newRow("no temporary folder") << "«Не удалось получить путь к временной папке.»";
    QTest::newRow("file not created") << "«Не удалось создать файл «…»: …»";
}

void TestOperatorGuide::saysWhatTheProgramShows() {
    QFETCH(QString, phrase);
    // m_text has all whitespace collapsed, so a phrase broken across lines or pages still matches.
    QVERIFY2(m_text.contains(phrase), qPrintable(phrase));
}

void TestOperatorGuide::namesEveryCaption_data() {
    QTest::addColumn<QString>("caption");
    const QStringList captions = mainWindowCaptions();
    // More than fifteen captions guards against a gathering that finds almost nothing, which would
    // leave this data-driven test with few rows to fail.
    QVERIFY(captions.size() > 15);
    for (const QString &caption : captions)
        QTest::newRow(qPrintable(caption)) << caption;
}

void TestOperatorGuide::namesEveryCaption() {
    QFETCH(QString, caption);
    // The caption must appear whole between «», not just as part of longer text.
    QVERIFY2(m_text.contains(u'«' + caption + u'»'), qPrintable(caption));
}

// Every text that a message box, the status bar or a window's own line can show. A new message
// is a constant where it is defined, and a row here.
void TestOperatorGuide::quotesEveryMessage_data() {
    QTest::addColumn<QString>("message");
// #constant makes the constant's own name the row tag, so a failing row names the message's
// definition.
#define MESSAGE(constant) QTest::newRow(#constant) << (constant)
    MESSAGE(TPasswordForm::WrongPasswordText);
    MESSAGE(QtLeDeviceLayer::AdapterOffText);
    MESSAGE(QtLeDeviceLayer::NoAdapterText);
    MESSAGE(QtLeDeviceLayer::ScanFailedText);
    MESSAGE(Link::ConnectFailedText);
    MESSAGE(Link::LinkLostText);
    MESSAGE(Link::NoAnswerText);
    MESSAGE(CsvFile::CreateFailedText);
    MESSAGE(CsvFile::AppendFailedText);
    MESSAGE(ReadAllCommand::NotConnectedText);
    MESSAGE(ReadAllCommand::LinkLostText);
    MESSAGE(ReadAllCommand::MainDataMissingText);
    MESSAGE(ReadAllCommand::ArchiveCutShortText);
    MESSAGE(ReadAllCommand::ArchiveRecordsLostText);
    MESSAGE(ReadAllCommand::PartialFileText);
    MESSAGE(WorkbookFailedText);
    MESSAGE(ReportFailedText);
    MESSAGE(MissingDocumentText);
    MESSAGE(NoTemporaryFolderText);
    MESSAGE(NoTemporaryNameText);
    MESSAGE(TemporaryFileErrorText);
    MESSAGE(ViewerErrorText);
    MESSAGE(MeasurementChartsWindow::EmptyArchiveText);
    MESSAGE(MeasurementChartsWindow::NoDatedRecordsText);
    MESSAGE(MeasurementChartsWindow::UndatedRecordsText);
    MESSAGE(MeasurementChartsWindow::SaveFailedText);
    MESSAGE(MeasurementChartsWindow::ReplaceQuestionText);
    MESSAGE(ExchangeRecordings::NotRecordedNotice);
    MESSAGE(ExchangeEngine::FastReadText);
    MESSAGE(ExchangeEngine::FastReadFallbackText);
    MESSAGE(ExchangeEngine::MoreBytesThanAnnouncedText);
    MESSAGE(ExchangeEngine::CountTooLargeText);
    MESSAGE(ExchangeEngine::RecordPastBlockText);
    MESSAGE(ExchangeEngine::ErrorStatusText);
    MESSAGE(ExchangeEngine::EmptyNotificationText);
    MESSAGE(ExchangeEngine::StrayNotificationText);
    MESSAGE(ExchangeEngine::AnswerNotWholeText);
    MESSAGE(DesktopHistory::NotStoredNotice);
    MESSAGE(DesktopHistory::LostNotice);
    MESSAGE(HistoryDatabaseDialog::InvalidChoiceText);
    MESSAGE(HistoryDatabaseDialog::NoFileText);
    MESSAGE(HistoryWindow::LoadingText);
    MESSAGE(HistoryWindow::NoDevicesText);
    MESSAGE(HistoryWindow::ReadFailedText);
    MESSAGE(HistoryWindow::ExportingText);
    MESSAGE(HistoryWindow::ExportedText);
    MESSAGE(HistoryWindow::DatabaseText);
    MESSAGE(HistoryReader::MissingFileText);
    MESSAGE(TForm1::CloseRefusedText);
    MESSAGE(TForm1::HistoryOffText);
    MESSAGE(TForm1::FastReadFallbackNotice);
    MESSAGE(MainDataPane::FirstDownloadText);
    MESSAGE(MainDataPane::NoChangesText);
    MESSAGE(MainDataPane::ChangesSinceText);
    MESSAGE(HistoryMeasurementsPanel::EmptyRangeText);
#undef MESSAGE
}

void TestOperatorGuide::quotesEveryMessage() {
    QFETCH(QString, message);
    // The pattern is searched in the joined text, so a quoted message may run across a line break.
    QVERIFY2(quotedMessage(message).match(m_text).hasMatch(), qPrintable(message));
}

void TestOperatorGuide::isSetInLiberationOnA4Pages() {
    const QString info = programOutput(QStringLiteral("pdfinfo"), {m_pdf});
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Title: +Руководство пользователя"))));
    // The page count is read from pdfinfo's "Pages:" line; a missing line gives 0 and fails the
    // check below.
    const int pages =
        QRegularExpression(QStringLiteral("Pages: +(\\d+)")).match(info).captured(1).toInt();
    QVERIFY(pages >= 3);
    // With -f and -l over all pages, pdfinfo prints one size line per page, and each must be 595 ×
    // 842 points, the A4 size.
    const QString sizes = programOutput(QStringLiteral("pdfinfo"),
                                        {QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QString::number(pages), m_pdf});
    QCOMPARE(sizes.count(QRegularExpression(QStringLiteral("Page +\\d+ size: +595 x 842 pts"))),
             pages);

    // Every face embedded, and no other face standing in for a missing one.
    const QStringList fonts =
        programOutput(QStringLiteral("pdffonts"), {m_pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    // mid(2) skips the two heading lines of the pdffonts table, so an empty list means no fonts at
    // all.
    QVERIFY(!fonts.isEmpty());
    // Each font line must name a Liberation face of type CID TrueType with Identity-H encoding and
    // "yes" in the embedded column.
    const QRegularExpression liberation(
        QStringLiteral("^Liberation(Sans|Sans-Bold|Mono) +CID TrueType +Identity-H +yes "));
    for (const QString &font : fonts)
        QVERIFY2(liberation.match(font).hasMatch(), qPrintable(font));
}

// "--xlsx", "zuvgaz-cli" or "ЗУВ-ЖЛ" cut in two at the end of a line would no longer read as
// what is typed or shown.
void TestOperatorGuide::breaksNoLineAtAHyphen() {
    // A line fails if it ends in a hyphen right after a letter or digit, as a cut "zuvgaz-" would.
    // It also fails if it ends in one or two hyphens that begin a word after a space, bracket or
    // «, as a cut "--" would. MultilineOption makes $ match each line end.
    const QRegularExpression cut(QStringLiteral("(?:\\w-|(?:^|[\\s(«])--?)$"),
                                 QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = cut.match(m_lines);
    // On failure, shows the 60 characters before the cut and 20 from it onward.
    QVERIFY2(!match.hasMatch(),
             qPrintable(m_lines.mid(std::max<qsizetype>(0, match.capturedStart() - 60), 80)));
}

void TestOperatorGuide::lastPageIsMoreThanATail() {
    const QString info = programOutput(QStringLiteral("pdfinfo"), {m_pdf});
    // The page number stays text because it goes straight to pdftotext's -f and -l to extract only
    // the last page.
    const QString pages =
        QRegularExpression(QStringLiteral("Pages: +(\\d+)")).match(info).captured(1);
    // SkipEmptyParts drops blank lines, so only lines with text are counted.
    const QStringList lines = programOutput(QStringLiteral("pdftotext"),
                                            {QStringLiteral("-f"), pages, QStringLiteral("-l"),
                                             pages, m_pdf, QStringLiteral("-")})
                                  .split(u'\n', Qt::SkipEmptyParts);
    // Five lines at least; the page number is a line of its own.
    QVERIFY2(lines.size() - 1 >= 5, qPrintable(lines.join(u'\n')));
}

QTEST_MAIN(TestOperatorGuide)
#include "test_operator_guide.moc"
