#include "docs/embedded_documents.h"
#include "program_output.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {} // namespace

// The guide that the build made from resources/guide/guide.md and embedded.
class TestOperatorGuide : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void isEmbeddedUnderItsName_data();
    void isEmbeddedUnderItsName();
    void saysWhatTheProgramShows_data();
    void saysWhatTheProgramShows();
    void isSetInLiberationOnA4Pages();

private:
    QTemporaryDir m_folder;
    QString m_pdf;
    QString m_text;
};

void TestOperatorGuide::initTestCase() {
    const std::optional<QByteArray> guide = findEmbeddedDocument(QStringLiteral("GUIDE"));
    QVERIFY(guide && guide->startsWith("%PDF-"));
    m_pdf = m_folder.filePath(QStringLiteral("guide.pdf"));
    QFile file(m_pdf);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(*guide) == guide->size());
    file.close();
    // Lines broken where the page broke them are joined again.
    m_text = programOutput(QStringLiteral("pdftotext"), {m_pdf, QStringLiteral("-")}).simplified();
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
    QVERIFY2(m_text.contains(phrase), qPrintable(phrase));
}

void TestOperatorGuide::isSetInLiberationOnA4Pages() {
    const QString info = programOutput(QStringLiteral("pdfinfo"), {m_pdf});
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Title: +Руководство пользователя"))));
    const int pages =
        QRegularExpression(QStringLiteral("Pages: +(\\d+)")).match(info).captured(1).toInt();
    QVERIFY(pages >= 3);
    const QString sizes = programOutput(QStringLiteral("pdfinfo"),
                                        {QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QString::number(pages), m_pdf});
    QCOMPARE(sizes.count(QRegularExpression(QStringLiteral("Page +\\d+ size: +595 x 842 pts"))),
             pages);

    // Every face embedded, and no other face standing in for a missing one.
    const QStringList fonts =
        programOutput(QStringLiteral("pdffonts"), {m_pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fonts.isEmpty());
    const QRegularExpression liberation(
        QStringLiteral("^Liberation(Sans|Sans-Bold|Mono) +CID TrueType +Identity-H +yes "));
    for (const QString &font : fonts)
        QVERIFY2(liberation.match(font).hasMatch(), qPrintable(font));
}

QTEST_GUILESS_MAIN(TestOperatorGuide)
#include "test_operator_guide.moc"
