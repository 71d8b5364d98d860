/*
 * Drives ArchiveReadCommand through a SessionRig with a scripted transport and a clock the test
 * steps, checking what readArchive sets up before any answer arrives and what the answers then
 * leave in the table, the CSV file, the record counter and the wait window. Each test builds its
 * own rig, while the temporary directory is shared by all of them. An events read fills AlarmTable
 * and writes through the archive's AlarmFile; a measurements read fills ArhivData and records its
 * path in ArhivFile.
 */
#include "commands/archive_read_command.h"
#include "decode/table_layouts.h"
#include "session_rig.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The archive command: its CSV file, its table, its progress window's texts.
class TestArchiveReadCommand : public QObject {
    Q_OBJECT
private slots:
    void defaultFileName();
    void archiveCommandPreparesTheRead();
    void archiveFileThatCannotBeCreated();
    void eventsGoToTableAndFile();
    void appendFailureStopsAtTheRecord();
    void readAllWritesNoLines();
    void readWithoutFile();

private:
    // Holds the CSV files; two tests use the name e.csv and each expects only its own lines there,
    // so creating the file must start it empty.
    QTemporaryDir m_dir;
};

// The names as built from the clock and the locale; the rules themselves are the file names'.
void TestArchiveReadCommand::defaultFileName() {
    SessionRig rig;
    const ArchiveReadCommand command(rig.session);
    // Both names carry the same timestamp, so the command takes its time from the rig's clock and
    // its separators from the command's locale.
    QCOMPARE(command.defaultFileName(ArchiveKind::Events, QStringLiteral("X1")),
             QStringLiteral("AlarmArсhive_X1_09_12_2025_13_07_45"));
    QCOMPARE(command.defaultFileName(ArchiveKind::Measurements, QStringLiteral("-")),
             QStringLiteral("DataArсhive_-_09_12_2025_13_07_45"));
}

void TestArchiveReadCommand::archiveCommandPreparesTheRead() {
    SessionRig rig;
    Session &s = rig.session;
    ArchiveReadCommand command(s);
    // Leftovers from an earlier read: an old row, a count and a stop request, each of which
    // readArchive must clear.
    s.tables().ArhivData.appendRow({QStringLiteral("old")});
    s.archive().RecordsRead = 5;
    s.archive().StopRequested = true;
    const QString path = m_dir.filePath(QStringLiteral("m.csv"));

    QString error;
    QVERIFY(command.readArchive(ArchiveKind::Measurements, path, &error));
    // The log names the file just created.
    QCOMPARE(s.log().lines(), QStringList{QStringLiteral("Создан файл - ") + path});
    QCOMPARE(s.archive().ArhivFile, path);
    // The new file holds a timestamp line and a column header line, and no records yet.
    const QStringList lines = fileLines(path);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("09.12.2025 13:07:45"));
    QVERIFY(lines[1].startsWith(QStringLiteral("N  ;  ")));
    // The table is cut back to its header row.
    QCOMPARE(s.tables().ArhivData.rows(), 1);
    QCOMPARE(s.tables().ArhivData.cell(MeasurementColumn::Number, StringGrid::HeaderRow),
             QStringLiteral("N"));
    QCOMPARE(s.engine().NextState, 32);
    QCOMPARE(s.progress().position(), 0);
    QCOMPARE(s.progress().animationInterval(), 1600);
    QVERIFY(s.progress().isAnimating());
    QCOMPARE(s.archive().RecordsRead, 0);
    QCOMPARE(s.wait().title(), QStringLiteral("Идет считывание измерений.."));
    QCOMPARE(s.wait().caption(), QStringLiteral("Считано измерений - "));
    QCOMPARE(s.wait().count(), QStringLiteral("0"));
    QCOMPARE(s.wait().buttonText(), QStringLiteral("Прервать чтение..."));
    // The wait window becomes modal and the stale stop request is cleared.
    QVERIFY(s.archive().WaitModal);
    QVERIFY(!s.archive().StopRequested);
}

void TestArchiveReadCommand::archiveFileThatCannotBeCreated() {
    SessionRig rig;
    Session &s = rig.session;
    ArchiveReadCommand command(s);
    s.tables().AlarmTable.appendRow({QStringLiteral("old")});
    s.archive().RecordsRead = 5;
    // The folder does not exist, so the file cannot be created.
    const QString path = m_dir.filePath(QStringLiteral("missing/e.csv"));

    QString error;
    QVERIFY(!command.readArchive(ArchiveKind::Events, path, &error));
    // The error names the path and carries the system's reason.
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("No such file")),
             qPrintable(error));
    // The log line comes before the file; nothing after the file step happens.
    QCOMPARE(s.log().lines(), QStringList{QStringLiteral("Создан файл - ") + path});
    // Header plus the old row: the table is left untouched, as are the engine state, the counter
    // and the wait window.
    QCOMPARE(s.tables().AlarmTable.rows(), 2);
    QCOMPARE(s.engine().NextState, 0);
    QCOMPARE(s.archive().RecordsRead, 5);
    QVERIFY(!s.archive().WaitModal);
}

void TestArchiveReadCommand::eventsGoToTableAndFile() {
    SessionRig rig;
    // Three scripted answers of 20, 20 and 7 events, numbered from 1, 21 and 41.
    rig.connectTransport({eventBlock(20, 1), eventBlock(20, 21), eventBlock(7, 41)});
    Session &s = rig.session;
    ArchiveReadCommand command(s);
    QStringList counts;
    // Records each new count text once, skipping signals that leave it unchanged.
    connect(&s.wait(), &WaitModel::changed, this, [&] {
        if (counts.isEmpty() || counts.last() != s.wait().count())
            counts.append(s.wait().count());
    });
    const QString path = m_dir.filePath(QStringLiteral("e.csv"));
    QVERIFY(command.readArchive(ArchiveKind::Events, path, nullptr));
    rig.runUntilIdle();

    // One request was sent per block.
    QCOMPARE(rig.transport->frames.size(), 3);
    QVERIFY(s.archive().ArchiveDone);
    // The count starts at 0 and steps once per block, ending at the total of 47.
    QCOMPARE(counts, (QStringList{"0", "20", "40", "47"}));
    QCOMPARE(s.archive().RecordsRead, 47);
    QCOMPARE(s.tables().AlarmTable.rows(), 48);
    const QStringList lines = fileLines(path);
    QCOMPARE(lines.size(), 2 + 47);
    QCOMPARE(lines[2], QStringLiteral("1 ; \xD1\xF0\xE0\xE1\xEE\xF2\xE0\xEB 1 \xCF\xEE\xF0\xEE\xE3"
                                      " ; CO ; 15 . 03 . 24 ; 09 : 05 : 00 ; "));
    QVERIFY(lines[48].startsWith(QStringLiteral("47 ; ")));
}

void TestArchiveReadCommand::appendFailureStopsAtTheRecord() {
    SessionRig rig;
    rig.connectTransport({eventBlock(20, 1), eventBlock(20, 21), eventBlock(7, 41)});
    Session &s = rig.session;
    ArchiveReadCommand command(s);
    QSignalSpy errors(&command, &ArchiveReadCommand::fileError);
    const QString path = m_dir.filePath(QStringLiteral("e.csv"));
    QVERIFY(command.readArchive(ArchiveKind::Events, path, nullptr));
    // The disk fills up once the first block is stored and the second request is out.
    while (rig.transport->frames.size() < 2)
        rig.clock.advance(10);
    // Writes to /dev/full fail with no space left, so the next record's line cannot be stored.
    s.archive().AlarmFile = QStringLiteral("/dev/full");
    rig.runUntilIdle();
    // Running the clock far on shows that no retry or further request follows the failure.
    rig.clock.advance(10000);

    QCOMPARE(errors.size(), 1);
    const QString message = errors[0][0].toString();
    QVERIFY2(message.contains(QStringLiteral("/dev/full")) &&
                 message.contains(QStringLiteral("No space left")),
             qPrintable(message));
    // The failing record's row stays; the counter keeps the last whole block; nothing more is
    // asked for and the read is neither done nor aborted.
    QCOMPARE(s.tables().AlarmTable.rows(), 1 + 21);
    // Row 21 holds the first record of the second block, whose line failed to be written.
    QCOMPARE(s.tables().AlarmTable.cell(EventColumn::Number, 21), QStringLiteral("21"));
    QCOMPARE(s.archive().RecordsRead, 20);
    QCOMPARE(s.wait().count(), QStringLiteral("20"));
    QCOMPARE(rig.transport->frames.size(), 2);
    QVERIFY(!s.archive().ArchiveDone && !s.archive().ArchiveAborted);
    QVERIFY(s.engine().isIdle());
    // The file holds the two header lines and the 20 events of the first block.
    QCOMPARE(fileLines(path).size(), 2 + 20);
}

void TestArchiveReadCommand::readAllWritesNoLines() {
    SessionRig rig;
    rig.connectTransport({eventBlock(20, 1), eventBlock(3, 21)});
    Session &s = rig.session;
    ArchiveReadCommand command(s);
    const QString path = m_dir.filePath(QStringLiteral("e.csv"));
    QVERIFY(command.readArchive(ArchiveKind::Events, path, nullptr));
    // Set after the call but before any answer is handled, so it applies to every block stored.
    s.archive().ReadAllActive = true;
    rig.runUntilIdle();

    QCOMPARE(s.tables().AlarmTable.rows(), 1 + 23);
    QCOMPARE(s.archive().RecordsRead, 23);
    QCOMPARE(s.wait().count(), QStringLiteral("23"));
    // All 23 records reach the table and the counter, but the file keeps only its two header
    // lines.
    QCOMPARE(fileLines(path).size(), 2);
}

void TestArchiveReadCommand::readWithoutFile() {
    MeasurementRecord record;
    record.channels = {{19, 1, 1, 125}};
    SessionRig rig;
    // One answer carrying three copies of the same record.
    rig.connectTransport({measurementBlockAnswer(std::vector<MeasurementRecord>(3, record), 0)});
    Session &s = rig.session;
    ArchiveReadCommand command(s);
    s.archive().ArhivFile = m_dir.filePath(QStringLiteral("earlier.csv"));
    // An empty path means no file: no creation is logged and the path left in ArhivFile by an
    // earlier read is not created.
    QVERIFY(command.readArchive(ArchiveKind::Measurements, QString(), nullptr));
    rig.runUntilIdle();

    QVERIFY(s.log().lines().filter(QStringLiteral("Создан файл")).isEmpty());
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("earlier.csv"))));
    // Header plus the three records.
    QCOMPARE(s.tables().ArhivData.rows(), 4);
    // The raw 125 of the record's channel is shown as 12,5, with a decimal comma.
    QCOMPARE(s.tables().ArhivData.cell(MeasurementColumn::value(0), 1), QStringLiteral("12,5"));
    QCOMPARE(s.archive().RecordsRead, 3);
}

QTEST_GUILESS_MAIN(TestArchiveReadCommand)
#include "test_archive_read_command.moc"
