/*
 * Checks CsvFile, which writes an archive table to disk: create writes the given head line and a
 * fixed column header chosen by ArchiveKind, replacing any file already there, and appendRecord
 * adds one record line whose cells are each followed by a separator, ending in CRLF. The static
 * encode turns text into single-byte code-page bytes, with "?" for what the page lacks. The tests
 * compare whole files byte for byte, and check that failures carry the path and the system's
 * reason, create nothing, and leave only whole lines behind. All files share one temporary folder
 * owned by the test object.
 */
#include "commands/csv_file.h"

#include "file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// QTest runs these slots in declaration order on one object, so each test uses its own file name
// under m_dir and none depends on another's files.
class TestCsvFile : public QObject {
    Q_OBJECT
private slots:
    void eventFileBytes();
    void measurementFileBytes();
    void charactersOutsideTheCodePage_data();
    void charactersOutsideTheCodePage();
    void createReplacesAnExistingFile();
    void failuresAreReported_data();
    void failuresAreReported();
    void recordCutShortIsTakenAway();

private:
    // A file that cannot be opened reads as an empty array, so a comparison against non-empty
    // expected bytes still fails rather than passing silently.
    static QByteArray readAll(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Lives as long as the test object, so every test's files stay until the whole run ends.
    QTemporaryDir m_dir;
};

void TestCsvFile::eventFileBytes() {
    const QString path = m_dir.filePath(QStringLiteral("events.csv"));
    const CsvFile file(path, ArchiveKind::Events);
    QString error;
    // The head text is written exactly as given; the expected bytes show it as the first line,
    // followed by the events header.
    QVERIFY(file.create(QStringLiteral("09.12.2025 13:07:45"), &error));
    // An event record has five cells; each is written followed by " ; ", so the line ends in " ; "
    // before CRLF, as the expected bytes show.
    QVERIFY(file.appendRecord({QStringLiteral("12"), QStringLiteral("Сработал 1 Порог"),
                               QStringLiteral("CO"), QStringLiteral("15 . 03 . 24"),
                               QStringLiteral("09 : 05 : 00")},
                              &error));
    // Cells are passed through unchanged: the no-break space and the "1F" in the time are written
    // as they are, with no checking of the time.
    QVERIFY(file.appendRecord({QStringLiteral("7"), QStringLiteral("ТРЕВОГА КНОПКИ SOS\u00A0СНЯТА"),
                               QStringLiteral("-"), QStringLiteral("31 . 12 . 99"),
                               QStringLiteral("23 : 59 : 1F")},
                              &error));

    // Windows-1251: "Номер" is CD EE EC E5 F0, the no-break space A0; no byte-order mark.
    const QByteArray expected =
        "09.12.2025 13:07:45\r\n"
        " \xCD\xEE\xEC\xE5\xF0 \xF1\xEE\xE1\xFB\xF2\xE8\xFF  ;   \xD2\xE8\xEF \xF1\xEE\xE1\xFB"
        "\xF2\xE8\xFF  ;  \xCA\xE0\xED\xE0\xEB \xE8\xE7\xEC\xE5\xF0\xE5\xED\xE8\xFF   ;   "
        "\xC4\xE0\xF2\xE0    ;   \xC2\xF0\xE5\xEC\xFF\r\n"
        "12 ; \xD1\xF0\xE0\xE1\xEE\xF2\xE0\xEB 1 \xCF\xEE\xF0\xEE\xE3 ; CO ; 15 . 03 . 24 ; "
        "09 : 05 : 00 ; \r\n"
        "7 ; \xD2\xD0\xC5\xC2\xCE\xC3\xC0 \xCA\xCD\xCE\xCF\xCA\xC8 SOS\xA0\xD1\xCD\xDF\xD2\xC0 ; - "
        "; 31 . 12 . 99 ; 23 : 59 : 1F ; \r\n";
    // Comparing the exact bytes also pins the separators, the spacing and the CRLF line ends, not
    // only the text.
    QCOMPARE(readAll(path), expected);
}

void TestCsvFile::measurementFileBytes() {
    const QString path = m_dir.filePath(QStringLiteral("measurements.csv"));
    const CsvFile file(path, ArchiveKind::Measurements);
    QString error;
    // The head is free text here too; the measurements kind writes its own header, with ";"
    // spacing that differs from the events one.
    QVERIFY(file.create(QStringLiteral("9/12/25 1:07:45 PM"), &error));
    // A record with two channel groups still gives all 14 fields.
    QStringList cells = {
        QStringLiteral("1"),        QStringLiteral("15 . 03 . 24"), QStringLiteral("09 : 05 : 00"),
        QStringLiteral("2"),        QStringLiteral("CO, ppm"),      QStringLiteral("12,5"),
        QStringLiteral("H2S, ppm"), QStringLiteral("Отказ")};
    // Pads the eight given cells up to 14; each empty cell still gets its "; ", so the line ends
    // with six "; " in a row after the last filled cell.
    while (cells.size() < 14)
        cells.append(QString());
    QVERIFY(file.appendRecord(cells, &error));

    // Measurement records use "; " after every cell, including the last, while the header's final
    // field has no separator before CRLF.
    const QByteArray expected =
        "9/12/25 1:07:45 PM\r\n"
        "N  ;  \xC4\xE0\xF2\xE0 ; \xC2\xF0\xE5\xEC\xFF; \xD1\xE5\xED\xF1\xEE\xF0\xEE\xE2 ;  "
        "\xCA\xE0\xED\xE0\xEB"
        "1; \xC4\xE0\xED\xED\xFB\xE5 \xCA"
        "1; \xCA\xE0\xED\xE0\xEB"
        "2; "
        "\xC4\xE0\xED\xED\xFB\xE5 \xCA"
        "2; \xCA\xE0\xED\xE0\xEB 3; \xC4\xE0\xED\xED\xFB\xE5 \xCA"
        "3; \xCA\xE0\xED\xE0\xEB 4; \xC4\xE0\xED\xED\xFB\xE5 \xCA"
        "4; \xCA\xE0\xED\xE0\xEB 5; "
        "\xC4\xE0\xED\xED\xFB\xE5 \xCA"
        "5\r\n"
        "1; 15 . 03 . 24; 09 : 05 : 00; 2; CO, ppm; 12,5; H2S, ppm; \xCE\xF2\xEA\xE0\xE7; "
        "; ; ; ; ; ; \r\n";
    QCOMPARE(readAll(path), expected);
}

// Each row gives a QString and the exact bytes encode must return for it.
void TestCsvFile::charactersOutsideTheCodePage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // One "?" per missing character (also for one outside the 16-bit range); letters the code
    // page has, "€" and "ё" among them, are kept.
    QTest::newRow("missing characters")
        << QStringLiteral("a€ё中\U0001F600b") << QByteArray("a\x88\xB8??b");
    // Empty text encodes to an empty array, not to anything with a byte-order mark.
    QTest::newRow("empty") << QString() << QByteArray();
    // Half of a surrogate pair is no character either, also as the text's last.
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    // The unpaired high surrogate becomes "?" and the following "b" is kept, so the pair check
    // does not swallow the next character.
    QTest::newRow("unpaired high surrogate inside")
        << QStringLiteral("a") + high + u'b' << QByteArray("a?b");
    QTest::newRow("unpaired low surrogate") << QStringLiteral("a") + low << QByteArray("a?");
    QTest::newRow("unpaired high surrogate last") << QStringLiteral("a") + high << QByteArray("a?");
    // Text that is only one unpaired unit still gives exactly one "?".
    QTest::newRow("only an unpaired high surrogate") << QString(high) << QByteArray("?");
}

void TestCsvFile::charactersOutsideTheCodePage() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // encode is called without a CsvFile object.
    QCOMPARE(CsvFile::encode(text), bytes);
}

void TestCsvFile::createReplacesAnExistingFile() {
    const QString path = m_dir.filePath(QStringLiteral("again.csv"));
    const CsvFile file(path, ArchiveKind::Events);
    QVERIFY(file.create(QStringLiteral("first"), nullptr));
    // A record with four empty cells still makes a line, so the first file has three CRLFs before
    // create is called again.
    QVERIFY(file.appendRecord({QStringLiteral("1"), {}, {}, {}, {}}, nullptr));
    QVERIFY(file.create(QStringLiteral("second"), nullptr));
    QVERIFY(readAll(path).startsWith("second\r\n "));
    // Two CRLFs after the second create are the new head and the header only: the earlier record
    // was dropped, not kept below the new head.
    QCOMPARE(readAll(path).count("\r\n"), 2);
}

void TestCsvFile::failuresAreReported_data() {
    // creating picks create over appendRecord, and reason is text the error message must contain.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("creating");
    QTest::addColumn<QString>("reason");
    // A path below a regular file cannot be written by anyone, root included.
    const QString plain = m_dir.filePath(QStringLiteral("plain"));
    // An empty regular file, so any path below it fails with "Not a directory".
    QFile(plain).open(QIODevice::WriteOnly);
    const QString belowAFile = plain + QStringLiteral("/x.csv");
    // Writing to /dev/full fails with ENOSPC although opening succeeds, so both create and append
    // reach the write step and report the write's reason.
    QTest::newRow("disk full on create") << "/dev/full" << true << "No space left on device";
    QTest::newRow("disk full on append") << "/dev/full" << false << "No space left on device";
    QTest::newRow("folder cannot hold files") << belowAFile << true << "Not a directory";
    // appendRecord does not create a missing folder; it reports the system's reason instead.
    QTest::newRow("missing folder")
        << m_dir.filePath(QStringLiteral("none/x.csv")) << false << "No such file or directory";
    // Deleted after its head was written: a record does not start a new file.
    QTest::newRow("file gone before an append")
        << m_dir.filePath(QStringLiteral("gone.csv")) << false << "No such file or directory";
    // Folder permissions do not stop root, as whom the tests may run.
    if (geteuid() != 0) {
        const QString readOnly = m_dir.filePath(QStringLiteral("read-only"));
        QDir().mkdir(readOnly);
        // Owner may list and enter the folder but not add entries, so creating x.csv there fails
        // with EACCES.
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
        QTest::newRow("read-only folder")
            << readOnly + QStringLiteral("/x.csv") << true << "Permission denied";
    }
    // The temporary folder itself is used as the file path, so the append fails on a directory.
    QTest::newRow("a folder, not a file") << m_dir.path() << false << "Is a directory";
}

void TestCsvFile::failuresAreReported() {
    QFETCH(QString, path);
    QFETCH(bool, creating);
    QFETCH(QString, reason);
    const CsvFile file(path, ArchiveKind::Measurements);
    // Read before the call, so the last check can tell whether the failed call created or removed
    // anything.
    const bool existed = QFileInfo::exists(path);
    QString error;
    const bool ok = creating ? file.create(QStringLiteral("head"), &error)
                             : file.appendRecord(QStringList(14, QStringLiteral("1")), &error);
    QVERIFY(!ok);
    QVERIFY2(error.contains(path), qPrintable(error));
    // Compared without regard to case, since the system's message may start with a capital.
    QVERIFY2(error.contains(reason, Qt::CaseInsensitive), qPrintable(error));
    // A failed attempt leaves nothing behind where there was nothing.
    QCOMPARE(QFileInfo::exists(path), existed);
}

// A record that only partly fits (a full disk, a file size limit) is told with the system's
// reason, and the file keeps its whole lines only.
void TestCsvFile::recordCutShortIsTakenAway() {
    const QString path = m_dir.filePath(QStringLiteral("cut.csv"));
    const CsvFile file(path, ArchiveKind::Events);
    QString error;
    QVERIFY(file.create(QStringLiteral("head"), &error));
    const QByteArray head = readAll(path);
    bool appended = true;
    {
        // The limit allows the head plus only ten more bytes, fewer than the record line needs, so
        // the write stops partway; the braces keep the limit object alive only around the append.
        const FileSizeLimit limit(rlim_t(head.size() + 10));
        appended = file.appendRecord({QStringLiteral("1"), QStringLiteral("Сработал 1 Порог"),
                                      QStringLiteral("CO"), QStringLiteral("15 . 03 . 24"),
                                      QStringLiteral("09 : 05 : 00")},
                                     &error);
    }
    QVERIFY(!appended);
    // EFBIG's text "File too large" must appear together with the path.
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("File too large")),
             qPrintable(error));
    // Equal to the head alone: the partly written line was taken away again, not left as a broken
    // last line.
    QCOMPARE(readAll(path), head);
}

QTEST_GUILESS_MAIN(TestCsvFile)
#include "test_csv_file.moc"
