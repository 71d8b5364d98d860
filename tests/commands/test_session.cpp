#include "commands/session.h"
#include "decode/table_layouts.h"
#include "link/standins/analyser_answers.h"
#include "link/virtual_clock.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

namespace {

// Answers each request with the next scripted answer, in one notification 20 ms after the
// write; an empty answer, or none left, is no answer at all.
class ScriptedTransport : public Transport {
public:
    ScriptedTransport(Clock &clock, std::deque<QByteArray> answers)
        : m_answers(std::move(answers))
        , m_timer(clock.createTimer()) {
        m_timer->setSingleShot(true);
        connect(m_timer.get(), &Timer::timeout, this, [this] { emit chunkReceived(m_pending, 0); });
    }
    void write(const QByteArray &frame) override {
        frames.append(frame);
        if (m_answers.empty())
            return;
        m_pending = m_answers.front();
        m_answers.pop_front();
        if (!m_pending.isEmpty())
            m_timer->start(20);
    }
    QList<QByteArray> frames;

private:
    std::deque<QByteArray> m_answers;
    QByteArray m_pending;
    std::unique_ptr<Timer> m_timer;
};

std::vector<EventRecord> events(int count, int first = 1) {
    std::vector<EventRecord> records;
    for (int i = 0; i < count; ++i)
        records.push_back({std::uint16_t(first + i), std::uint8_t(2), std::uint8_t(19),
                           Bcd3{0x15, 0x03, 0x24}, Bcd3{0x09, 0x05, 0x00}});
    return records;
}

QByteArray eventBlock(int count, int first = 1) {
    return eventBlockAnswer(events(count, first), 0);
}

QStringList fileLines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last line end
    return lines;
}

} // namespace

class TestSession : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void mainDataCommand();
    void archiveCommandPreparesTheRead();
    void archiveFileThatCannotBeCreated();
    void eventsGoToTableAndFile();
    void appendFailureStopsAtTheRecord();
    void readAllWritesNoLines();
    void readWithoutFile();
    void incompleteArchiveToldInTheConsole_data();
    void incompleteArchiveToldInTheConsole();

private:
    void connectTransport(std::deque<QByteArray> answers);
    // Runs the clock until the engine has nothing more to do (or a minute has passed).
    void runUntilIdle();

    QTemporaryDir m_dir;
    std::unique_ptr<VirtualClock> m_clock;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<ScriptedTransport> m_transport;
};

void TestSession::init() {
    m_clock = std::make_unique<VirtualClock>(QDateTime(QDate(2025, 12, 9), QTime(13, 7, 45)));
    m_session = std::make_unique<Session>(*m_clock, QLocale(QLocale::Russian, QLocale::Russia));
}

void TestSession::cleanup() {
    m_session.reset();
    m_transport.reset();
    m_clock.reset();
}

void TestSession::connectTransport(std::deque<QByteArray> answers) {
    m_transport = std::make_unique<ScriptedTransport>(*m_clock, std::move(answers));
    m_session->attachTransport(*m_transport);
}

void TestSession::runUntilIdle() {
    const qint64 end = m_clock->elapsedMs() + 60000;
    do {
        m_clock->advance(10);
    } while ((!m_session->engine.isIdle() || m_session->engine.RequestSent) &&
             m_clock->elapsedMs() < end);
}

void TestSession::mainDataCommand() {
    MainDataRecord record;
    record.deviceId = {100, 5, 255, 0};
    record.channels.resize(2);
    connectTransport({mainDataAnswer(record)});
    Session &s = *m_session;

    s.Button3Click();
    QCOMPARE(s.engine.NextState, 30);
    QCOMPARE(s.log.lines(), QStringList{QStringLiteral("Отправлен запрос")});
    QCOMPARE(s.progress.position(), 0);
    QVERIFY(s.progress.isAnimating());
    QCOMPARE(s.progress.animationInterval(), 1600);

    runUntilIdle();
    QCOMPARE(s.tables.OsnPribor.cell(deviceCell(DeviceRow::Identifier)),
             QStringLiteral("1000525500"));
    QCOMPARE(s.tables.OsnPribor.cell(deviceCell(DeviceRow::SensorCount)), QStringLiteral("2"));
    QCOMPARE(s.lastAnswerSize(), 12 + 2 * 20);
    QCOMPARE(s.progress.position(), 100);
}

void TestSession::archiveCommandPreparesTheRead() {
    Session &s = *m_session;
    s.tables.ArhivData.appendRow({QStringLiteral("old")});
    s.archive.RecordsRead = 5;
    s.archive.StopRequested = true;
    const QString path = m_dir.filePath(QStringLiteral("m.csv"));

    QString error;
    QVERIFY(s.startArchiveRead(ArchiveKind::Measurements, path, &error));
    QCOMPARE(s.log.lines(), QStringList{QStringLiteral("Создан файл - ") + path});
    QCOMPARE(s.archive.ArhivFile, path);
    const QStringList lines = fileLines(path);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("09.12.2025 13:07:45"));
    QVERIFY(lines[1].startsWith(QStringLiteral("N  ;  ")));
    QCOMPARE(s.tables.ArhivData.rows(), 1);
    QCOMPARE(s.tables.ArhivData.cell(MeasurementColumn::Number, StringGrid::HeaderRow),
             QStringLiteral("N"));
    QCOMPARE(s.engine.NextState, 32);
    QCOMPARE(s.progress.position(), 0);
    QCOMPARE(s.progress.animationInterval(), 1600);
    QVERIFY(s.progress.isAnimating());
    QCOMPARE(s.archive.RecordsRead, 0);
    QCOMPARE(s.wait.label1(), QStringLiteral("Идет считывание измерений.."));
    QCOMPARE(s.wait.label2(), QStringLiteral("Считано измерений - "));
    QCOMPARE(s.wait.edit1(), QStringLiteral("0"));
    QCOMPARE(s.wait.button1(), QStringLiteral("Прервать чтение..."));
    QVERIFY(s.archive.WaitModal);
    QVERIFY(!s.archive.StopRequested);
}

void TestSession::archiveFileThatCannotBeCreated() {
    Session &s = *m_session;
    s.tables.AlarmTable.appendRow({QStringLiteral("old")});
    s.archive.RecordsRead = 5;
    const QString path = m_dir.filePath(QStringLiteral("missing/e.csv"));

    QString error;
    QVERIFY(!s.startArchiveRead(ArchiveKind::Events, path, &error));
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("No such file")),
             qPrintable(error));
    // The log line comes before the file; nothing after the file step happens.
    QCOMPARE(s.log.lines(), QStringList{QStringLiteral("Создан файл - ") + path});
    QCOMPARE(s.tables.AlarmTable.rows(), 2);
    QCOMPARE(s.engine.NextState, 0);
    QCOMPARE(s.archive.RecordsRead, 5);
    QVERIFY(!s.archive.WaitModal);
}

void TestSession::eventsGoToTableAndFile() {
    connectTransport({eventBlock(20, 1), eventBlock(20, 21), eventBlock(7, 41)});
    Session &s = *m_session;
    QStringList counts;
    connect(&s.wait, &WaitModel::changed, this, [&] {
        if (counts.isEmpty() || counts.last() != s.wait.edit1())
            counts.append(s.wait.edit1());
    });
    const QString path = m_dir.filePath(QStringLiteral("e.csv"));
    QVERIFY(s.startArchiveRead(ArchiveKind::Events, path, nullptr));
    runUntilIdle();

    QCOMPARE(m_transport->frames.size(), 3);
    QVERIFY(s.archive.ArchiveDone);
    QCOMPARE(counts, (QStringList{"0", "20", "40", "47"}));
    QCOMPARE(s.archive.RecordsRead, 47);
    QCOMPARE(s.tables.AlarmTable.rows(), 48);
    const QStringList lines = fileLines(path);
    QCOMPARE(lines.size(), 2 + 47);
    QCOMPARE(lines[2], QStringLiteral("1 ; \xD1\xF0\xE0\xE1\xEE\xF2\xE0\xEB 1 \xCF\xEE\xF0\xEE\xE3"
                                      " ; CO ; 15 . 03 . 24 ; 09 : 05 : 00 ; "));
    QVERIFY(lines[48].startsWith(QStringLiteral("47 ; ")));
}

void TestSession::appendFailureStopsAtTheRecord() {
    connectTransport({eventBlock(20, 1), eventBlock(20, 21), eventBlock(7, 41)});
    Session &s = *m_session;
    QSignalSpy errors(&s, &Session::fileError);
    const QString path = m_dir.filePath(QStringLiteral("e.csv"));
    QVERIFY(s.startArchiveRead(ArchiveKind::Events, path, nullptr));
    // The disk fills up once the first block is stored and the second request is out.
    while (m_transport->frames.size() < 2)
        m_clock->advance(10);
    s.archive.AlarmFile = QStringLiteral("/dev/full");
    runUntilIdle();
    m_clock->advance(10000);

    QCOMPARE(errors.size(), 1);
    const QString message = errors[0][0].toString();
    QVERIFY2(message.contains(QStringLiteral("/dev/full")) &&
                 message.contains(QStringLiteral("No space left")),
             qPrintable(message));
    // The failing record's row stays; the counter keeps the last whole block; nothing more is
    // asked for and the read is neither done nor aborted.
    QCOMPARE(s.tables.AlarmTable.rows(), 1 + 21);
    QCOMPARE(s.tables.AlarmTable.cell(EventColumn::Number, 21), QStringLiteral("21"));
    QCOMPARE(s.archive.RecordsRead, 20);
    QCOMPARE(s.wait.edit1(), QStringLiteral("20"));
    QCOMPARE(m_transport->frames.size(), 2);
    QVERIFY(!s.archive.ArchiveDone && !s.archive.ArchiveAborted);
    QVERIFY(s.engine.isIdle());
    QCOMPARE(fileLines(path).size(), 2 + 20);
}

void TestSession::readAllWritesNoLines() {
    connectTransport({eventBlock(20, 1), eventBlock(3, 21)});
    Session &s = *m_session;
    const QString path = m_dir.filePath(QStringLiteral("e.csv"));
    QVERIFY(s.startArchiveRead(ArchiveKind::Events, path, nullptr));
    s.archive.ReadAllActive = true;
    runUntilIdle();

    QCOMPARE(s.tables.AlarmTable.rows(), 1 + 23);
    QCOMPARE(s.archive.RecordsRead, 23);
    QCOMPARE(s.wait.edit1(), QStringLiteral("23"));
    QCOMPARE(fileLines(path).size(), 2);
}

void TestSession::readWithoutFile() {
    MeasurementRecord record;
    record.channels = {{19, 1, 1, 125}};
    connectTransport({measurementBlockAnswer(std::vector<MeasurementRecord>(3, record), 0)});
    Session &s = *m_session;
    s.archive.ArhivFile = m_dir.filePath(QStringLiteral("earlier.csv"));
    QVERIFY(s.startArchiveRead(ArchiveKind::Measurements, QString(), nullptr));
    runUntilIdle();

    QVERIFY(s.log.lines().filter(QStringLiteral("Создан файл")).isEmpty());
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("earlier.csv"))));
    QCOMPARE(s.tables.ArhivData.rows(), 4);
    QCOMPARE(s.tables.ArhivData.cell(MeasurementColumn::value(0), 1), QStringLiteral("12,5"));
    QCOMPARE(s.archive.RecordsRead, 3);
}

void TestSession::incompleteArchiveToldInTheConsole_data() {
    QTest::addColumn<QByteArray>("secondAnswer");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("recordsRead");
    QTest::newRow("block with records missing")
        << eventBlock(5, 21).chopped(15) << QStringLiteral("Блок архива пришёл не полностью") << 23;
    QTest::newRow("no answer after a full block")
        << QByteArray() << QStringLiteral("Прибор перестал отвечать после 20 записей") << 20;
}

// The operator learns from the console what the CLI warns of: an archive that may be incomplete.
void TestSession::incompleteArchiveToldInTheConsole() {
    QFETCH(QByteArray, secondAnswer);
    QFETCH(QString, line);
    QFETCH(int, recordsRead);
    connectTransport({eventBlock(20, 1), secondAnswer});
    Session &s = *m_session;
    QSignalSpy truncated(&s, &Session::archiveBlockTruncated);
    QSignalSpy stopped(&s, &Session::analyserStoppedAnswering);
    QVERIFY(s.startArchiveRead(ArchiveKind::Events, QString(), nullptr));
    runUntilIdle();

    QVERIFY(s.archive.ArchiveDone);
    QCOMPARE(s.archive.RecordsRead, recordsRead);
    const QStringList told = s.log.lines().filter(line);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].contains(QString::number(recordsRead)), qPrintable(told[0]));
    QCOMPARE(truncated.size() + stopped.size(), 1);
    // The progress window's texts stay as for any complete read.
    QCOMPARE(s.wait.label1(), QStringLiteral("Считывание завершено..."));
}

QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
