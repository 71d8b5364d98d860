/*
 * Tests the replay script format and the transport that plays it back. ReplayScript::parse turns
 * text into a queue of answers for each command, where each answer is a list of notifications with
 * bytes and a status, and it reports the first bad line in an error string. lineFor and headerLine
 * write lines that parse reads back, and load wraps parse with the file's path. The last test
 * drives ReplayTransport on a VirtualClock: a written request frame takes the next queued answer
 * for its command, and its notifications arrive on chunkReceived at fixed steps of simulated time.
 */
#include "link/standins/replay_transport.h"
#include "link/virtual_clock.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Notification = ReplayScript::Notification;
using Answer = ReplayScript::Answer;

class TestReplay : public QObject {
    Q_OBJECT
private slots:
    void parsesAnswersPerCommand();
    void refusesMalformedLines_data();
    void refusesMalformedLines();
    void lineForRoundTrip();
    void headerValuesComeBackWhole_data();
    void headerValuesComeBackWhole();
    void headerKeysArePlainWords();
    void loadNamesFileAndLine();
    void deliveryTiming();
};

void TestReplay::parsesAnswersPerCommand() {
    // Saved by an editor as UTF-8 with a byte-order mark.
    const QByteArray text = "\xEF\xBB\xBF# a recorded session\r\n"
                            "\r\n"
                            "JregisterCMD 03 00 6D 1F 4A 00 14 18 01 05 | 02 05 13 03 e8\r\n"
                            "KrecordCMD none\n"
                            "   # indented comment\n"
                            "MdataCMD\t03 00 09 1F 4D 00 00 00 | ! |0a 0B\n"
                            "KrecordCMD 03\n";
    QString error;
    const std::optional<ReplayScript> script = ReplayScript::parse(text, &error);
    QVERIFY2(script, qPrintable(error));

    // JregisterCMD fills MainData, KrecordCMD fills EventArchive and MdataCMD fills
    // MeasurementArchive. "|" splits an answer into notifications whose hex bytes may be in either
    // case. A bare "!" becomes a notification with no bytes and status 1, and "none" becomes an
    // empty answer.
    QCOMPARE(script->answers(AnalyserCommand::MainData),
             QList<Answer>{(Answer{{QByteArray::fromHex("03006D1F4A0014180105"), 0},
                                   {QByteArray::fromHex("02051303E8"), 0}})});
    // Two KrecordCMD lines queue two answers in file order: the empty "none" answer first, then
    // the one holding 03.
    QCOMPARE(script->answers(AnalyserCommand::EventArchive),
             (QList<Answer>{Answer{}, Answer{{QByteArray::fromHex("03"), 0}}}));
    const Answer measurement{
        {QByteArray::fromHex("0300091F4D000000"), 0}, {{}, 1}, {QByteArray::fromHex("0A0B"), 0}};
    QCOMPARE(script->answers(AnalyserCommand::MeasurementArchive), QList<Answer>{measurement});
}

void TestReplay::refusesMalformedLines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    const QByteArray good = "# ok\nMdataCMD 03 00\n";
    QTest::newRow("unknown command") << good + "KrecordCmd 03"
                                     << "Строка 3: «KrecordCmd»";
    QTest::newRow("no answer") << good + "JregisterCMD"
                               << "Строка 3: после команды нет ответа";
    QTest::newRow("odd digit count") << good + "\nKrecordCMD 03 0"
                                     << "Строка 4: уведомление 1: «0»";
    QTest::newRow("not hex") << good + "KrecordCMD 03 | 0G"
                             << "Строка 3: уведомление 2: «0G»";
    // Each byte must be its own two-digit token, so "0300" is refused rather than read as two
    // bytes.
    QTest::newRow("run together") << good + "KrecordCMD 0300"
                                  << "Строка 3: уведомление 1: «0300»";
    QTest::newRow("empty notification") << good + "KrecordCMD 03 || 04"
                                        << "Строка 3: уведомление 2: пустое";
    // A trailing bar opens a second notification that has nothing in it, which is refused like
    // "||".
    QTest::newRow("trailing bar") << good + "KrecordCMD 03 |"
                                  << "Строка 3: уведомление 2: пустое";
    // "none" and "!" are accepted only when they stand alone.
    QTest::newRow("none with bytes") << good + "KrecordCMD none 03"
                                     << "Строка 3: уведомление 1: «none»";
    QTest::newRow("error mark with bytes") << good + "KrecordCMD 03 ! 04"
                                           << "Строка 3: уведомление 1: «!»";
    // The bytes are valid UTF-8, so the quoted token in the message appears decoded.
    QTest::newRow("not text") << good + "MdataCMD 03 \xD0\x96\xD0\x96"
                              << "Строка 3: уведомление 1: «ЖЖ»";
}

void TestReplay::refusesMalformedLines() {
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    QString error;
    QVERIFY(!ReplayScript::parse(text, &error));
    // Only the prefix is fixed, so the text after it may be extended without breaking these rows.
    QVERIFY2(error.startsWith(expected), qPrintable(error));
}

void TestReplay::lineForRoundTrip() {
    // The 45 bytes i*37 wrap in char: 00, 25 and 4A start the line. lineFor splits them into
    // notifications of at most 20 bytes, 20+20+5, which gives the two bars and a last part of 5
    // bytes.
    QByteArray answer;
    for (int i = 0; i < 45; ++i)
        answer.append(char(i * 37));
    const QString line = ReplayScript::lineFor(AnalyserCommand::EventArchive, answer);
    QVERIFY(line.startsWith(QStringLiteral("KrecordCMD 00 25 4A")));
    QCOMPARE(line.count(QLatin1Char('|')), 2);

    const QString extra = ReplayScript::lineFor(AnalyserCommand::MainData,
                                                Answer{{QByteArray::fromHex("0102"), 0}, {{}, 2}});
    QCOMPARE(extra, QStringLiteral("JregisterCMD 01 02 | !"));
    QCOMPARE(ReplayScript::lineFor(AnalyserCommand::MeasurementArchive, QByteArray()),
             QStringLiteral("MdataCMD none"));

    const std::optional<ReplayScript> script =
        ReplayScript::parse((line + "\n" + extra).toLatin1(), nullptr);
    QVERIFY(script);
    const Answer parsed = script->answers(AnalyserCommand::EventArchive).value(0);
    QCOMPARE(parsed.size(), 3);
    QCOMPARE(parsed[0].bytes + parsed[1].bytes + parsed[2].bytes, answer);
    QCOMPARE(parsed[2].bytes.size(), 5);
    QCOMPARE(script->answers(AnalyserCommand::MainData).value(0).value(1).status, 1);
}

void TestReplay::headerValuesComeBackWhole_data() {
    // The rows cover the format's own marks (#, #=, |, none, !), escape-like text, control
    // characters and an empty value.
    QTest::addColumn<QString>("value");
    QTest::newRow("time") << "2026-12-12T14:03:22.117+03:00";
    QTest::newRow("Cyrillic, spaces, quotes") << "ЗУВ 08 «цех №2»";
    QTest::newRow("escapes and marks of the format") << "%41 %% #= # | none ! \\";
    QTest::newRow("line breaks and tabs") << "a\nb\r\tc\x01d";
    QTest::newRow("empty") << "";
}

// A header value, whatever its characters, stays on its line and comes back whole; the line is
// a comment to the replay.
void TestReplay::headerValuesComeBackWhole() {
    QFETCH(QString, value);
    // headerLine must escape the value so that it stays on one line. header() keeps the encoded
    // value, and headerValue decodes it back.
    const QString line = ReplayScript::headerLine("name", value);
    QVERIFY(!line.contains(u'\n') && !line.contains(u'\r'));
    QString error;
    const std::optional<ReplayScript> script =
        ReplayScript::parse((line + QStringLiteral("\nKrecordCMD 03\n")).toUtf8(), &error);
    QVERIFY2(script, qPrintable(error));
    QCOMPARE(script->answers(AnalyserCommand::EventArchive).size(), 1);
    QCOMPARE(script->header().size(), 1);
    QCOMPARE(script->header().first().line, 1);
    QCOMPARE(script->header().first().key, QByteArray("name"));
    QCOMPARE(ReplayScript::headerValue(script->header().first().value), value);
}

// A "#=" line whose key is not a word of printable ASCII (or has none) is a comment, so that
// every header field the parse gives can be written back as it was read.
void TestReplay::headerKeysArePlainWords() {
    QString error;
    const std::optional<ReplayScript> script =
        ReplayScript::parse("#= \xFF\xFE 1\n#=\n#= name a\nKrecordCMD 03\n", &error);
    QVERIFY2(script, qPrintable(error));
    QCOMPARE(script->header().size(), 1);
    QCOMPARE(script->header().first().key, QByteArray("name"));
    // The two lines rejected as keys still count, so the field keeps its real line number, 3.
    QCOMPARE(script->header().first().line, 3);
}

void TestReplay::loadNamesFileAndLine() {
    QString error;
    // When the file cannot be opened, the error must name the path.
    QVERIFY(!ReplayScript::load(QStringLiteral("/nonexistent/replay.txt"), &error));
    QVERIFY2(error.contains(QStringLiteral("/nonexistent/replay.txt")), qPrintable(error));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.replay"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("JregisterCMD 03 00\nJregisterCMD 03 XY\n");
    file.close();
    QVERIFY(!ReplayScript::load(path, &error));
    QVERIFY2(error.startsWith(path + QStringLiteral(": Строка 2: ")), qPrintable(error));
}

void TestReplay::deliveryTiming() {
    const QByteArray text = "JregisterCMD 01 02 | ! | 03\n"
                            "JregisterCMD none\n"
                            "KrecordCMD 0A\n";
    const std::optional<ReplayScript> script = ReplayScript::parse(text, nullptr);
    QVERIFY(script);
    VirtualClock clock;
    ReplayTransport transport(*script, clock);
    QList<std::tuple<qint64, QByteArray, int>> received;
    connect(&transport, &Transport::chunkReceived, this, [&](const QByteArray &bytes, int status) {
        received.append({clock.elapsedMs(), bytes, status});
    });

    // The request is written at 100 ms, and each notification then comes 20 ms after the previous
    // one, 120, 140 and 160. The error notification takes its own slot with empty bytes and status
    // 1.
    clock.advance(100);
    transport.write(requestFrame(AnalyserCommand::MainData));
    clock.advance(1000);
    const QList<std::tuple<qint64, QByteArray, int>> expected{{120, QByteArray::fromHex("0102"), 0},
                                                              {140, QByteArray(), 1},
                                                              {160, QByteArray::fromHex("03"), 0}};
    QCOMPARE(received, expected);

    received.clear();
    // The queued "none" answer is used up but sends nothing.
    transport.write(requestFrame(AnalyserCommand::MainData)); // "none"
    // Bytes that are not a request frame are ignored and take no answer from any queue.
    transport.write(QByteArray("KrecordCMD"));                // not a request frame
    clock.advance(1000);
    // The MainData queue is now empty, so this request gets no reply at all.
    transport.write(requestFrame(AnalyserCommand::MainData)); // nothing left
    clock.advance(1000);
    QVERIFY(received.isEmpty());
    QCOMPARE(transport.remaining(AnalyserCommand::MainData), 0);

    // The EventArchive queue is separate from MainData, so its single answer is still there and
    // arrives 20 ms after the write.
    transport.write(requestFrame(AnalyserCommand::EventArchive));
    clock.advance(20);
    QCOMPARE(received.size(), 1);
    QCOMPARE(std::get<1>(received[0]), QByteArray::fromHex("0A"));
    QCOMPARE(transport.remaining(AnalyserCommand::EventArchive), 0);
}

QTEST_GUILESS_MAIN(TestReplay)
#include "test_replay.moc"
