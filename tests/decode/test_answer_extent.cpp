/*
 * Checks answerExtent, which looks at the bytes received so far for a command and judges whether
 * an analyser answer is incomplete, complete, overrun or malformed, and how long the whole answer
 * will be. Helpers build archive block heads, measurement records and main-data answers of chosen
 * counts from the size constants. The data rows trace each status through event, measurement and
 * main-data answers. A second test feeds every prefix of three whole answers to show that an
 * answer counts as complete only once its last byte is in.
 */
#include "decode/answer_extent.h"

#include <QTest>

namespace {

using Status = AnswerExtent::Status;

// An archive block head announcing `count` records; the first five bytes are left as junk,
// since nothing judges them.
QByteArray blockHead(int count) {
    // Eight bytes with the count at offset 5, so left(5) lacks the count and left(6) just holds
    // it.
    return QByteArray::fromHex("a5a5a5a5a5") + char(count) + QByteArray::fromHex("0001");
}

// A measurement record of `groups` channel groups (its bytes other than the count are filler).
QByteArray measurementRecord(int groups) {
    // Only the count byte varies the record's length; every other byte is filler.
    QByteArray record(measurementRecordSize(groups), '\x11');
    record[MeasurementSensorCountAt] = char(groups);
    return record;
}

// The rows give the head 12 bytes and each channel block 20: five channels make 12 + 5 × 20 = 112,
// and two sensors make 52, so a third block overruns.
QByteArray mainData(int sensors, int channelBlocks) {
    QByteArray answer(MainDataHeadSize + MainDataChannelSize * channelBlocks, '\x22');
    answer[MainDataSensorCountAt] = char(sensors);
    return answer;
}

} // namespace

class TestAnswerExtent : public QObject {
    Q_OBJECT
private slots:
    void judgesWhatArrived_data();
    void judgesWhatArrived();
    void everyPrefixOfAWholeAnswerIsIncomplete_data();
    void everyPrefixOfAWholeAnswerIsIncomplete();
};

void TestAnswerExtent::judgesWhatArrived_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("expectedSize");

    const int main = int(AnalyserCommand::MainData);
    const int events = int(AnalyserCommand::EventArchive);
    const int measurements = int(AnalyserCommand::MeasurementArchive);
    // Twenty event records of ten bytes each after the eight-byte head: 8 + 20 × 10 = 208.
    const QByteArray fullEvents = blockHead(20) + QByteArray(200, '\x33');
    QByteArray mixed = blockHead(4);
    // Records of differing sensor counts, one of them with none, so the next record can only be
    // found by reading each record's own count.
    for (int groups : {5, 0, 3, 1})
        mixed += measurementRecord(groups);
    QByteArray fullMeasurements = blockHead(10);
    for (int k = 0; k < 10; ++k)
        fullMeasurements += measurementRecord(5);

    QTest::newRow("nothing yet") << events << QByteArray() << int(Status::Incomplete) << 0;
    QTest::newRow("events: count not yet in")
        << events << blockHead(20).left(5) << int(Status::Incomplete) << 0;
    // Once the count byte is in, the full size is known even though no record has arrived.
    QTest::newRow("events: count in")
        << events << blockHead(20).left(6) << int(Status::Incomplete) << 208;
    QTest::newRow("events: full block") << events << fullEvents << int(Status::Complete) << 208;
    QTest::newRow("events: trailing byte")
        << events << fullEvents + '\0' << int(Status::Overrun) << 208;
    // A head announcing no records is a whole answer of eight bytes.
    QTest::newRow("events: empty last block")
        << events << blockHead(0) << int(Status::Complete) << 8;
    // Twenty is the most an event block may announce; every malformed answer here reports an
    // expected size of 0.
    QTest::newRow("events: 21 announced")
        << events << blockHead(21) + QByteArray(210, '\x33') << int(Status::CountTooLarge) << 0;
    QTest::newRow("measurements: mixed sizes")
        << measurements << mixed << int(Status::Complete) << mixed.size();
    QTest::newRow("measurements: last record short")
        << measurements << mixed.chopped(1) << int(Status::Incomplete) << mixed.size();
    // The cut leaves only the first two bytes of the last record, short of its count byte, so its
    // end cannot yet be known.
    QTest::newRow("measurements: sensor count of the last record not in")
        << measurements << mixed.left(mixed.size() - measurementRecordSize(1) + 2)
        << int(Status::Incomplete) << 0;
    QTest::newRow("measurements: full block of five channels")
        << measurements << fullMeasurements << int(Status::Complete)
        << int(LongestMeasurementBlock);
    QTest::newRow("measurements: trailing bytes")
        << measurements << mixed + "ZZ" << int(Status::Overrun) << mixed.size();
    QTest::newRow("measurements: 11 announced")
        << measurements << blockHead(11) << int(Status::CountTooLarge) << 0;
    // One seven-group record is longer than a five-group one, yet it fits within
    // LongestMeasurementBlock, the length of ten five-group records.
    QTest::newRow("measurements: seven groups, within a block")
        << measurements << blockHead(1) + measurementRecord(7) << int(Status::Complete)
        << int(ArchiveFirstRecordAt + measurementRecordSize(7));
    // Three bytes of a 70-group record already carry its count, which is enough to see that the
    // record would end past the longest block.
    QTest::newRow("measurements: a record past the longest block")
        << measurements << blockHead(2) + measurementRecord(5) + measurementRecord(70).left(3)
        << int(Status::RecordPastBlock) << 0;
    QTest::newRow("main data: head only, no sensors")
        << main << mainData(0, 0) << int(Status::Complete) << 12;
    QTest::newRow("main data: five channels")
        << main << mainData(5, 5) << int(Status::Complete) << 112;
    QTest::newRow("main data: channel missing")
        << main << mainData(5, 4) << int(Status::Incomplete) << 112;
    // Eleven bytes stop short of the sensor count, so no size is known yet.
    QTest::newRow("main data: sensor count not yet in")
        << main << mainData(5, 0).left(11) << int(Status::Incomplete) << 0;
    QTest::newRow("main data: one channel too many sent")
        << main << mainData(2, 3) << int(Status::Overrun) << 52;
    // More than five sensors is judged malformed.
    QTest::newRow("main data: six sensors")
        << main << mainData(6, 6) << int(Status::CountTooLarge) << 0;
}

void TestAnswerExtent::judgesWhatArrived() {
    QFETCH(int, command);
    QFETCH(QByteArray, received);
    QFETCH(int, status);
    QFETCH(int, expectedSize);
    const AnswerExtent extent = answerExtent(AnalyserCommand(command), received);
    QCOMPARE(int(extent.status), status);
    QCOMPARE(extent.expectedSize, qsizetype(expectedSize));
}

void TestAnswerExtent::everyPrefixOfAWholeAnswerIsIncomplete_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("answer");
    QByteArray measurements = blockHead(3);
    // The answer ends on a record with no groups, so its end has to be found from the fixed bytes
    // alone.
    for (int groups : {2, 5, 0})
        measurements += measurementRecord(groups);
    QTest::newRow("main data") << int(AnalyserCommand::MainData) << mainData(3, 3);
    QTest::newRow("events") << int(AnalyserCommand::EventArchive)
                            << blockHead(7) + QByteArray(70, '\x44');
    QTest::newRow("measurements") << int(AnalyserCommand::MeasurementArchive) << measurements;
}

// Whatever the chunking, the answer is judged complete exactly when its last byte is in.
void TestAnswerExtent::everyPrefixOfAWholeAnswerIsIncomplete() {
    QFETCH(int, command);
    QFETCH(QByteArray, answer);
    // n stops one short of the whole answer, so every strict prefix, the empty one included, is
    // checked.
    for (qsizetype n = 0; n < answer.size(); ++n)
        QCOMPARE(answerExtent(AnalyserCommand(command), answer.left(n)).status, Status::Incomplete);
    // The whole answer must also report its own exact length as the expected size.
    QCOMPARE(answerExtent(AnalyserCommand(command), answer),
             (AnswerExtent{Status::Complete, answer.size()}));
}

// Runs the tests under a QCoreApplication, since no window is needed.
QTEST_GUILESS_MAIN(TestAnswerExtent)
#include "test_answer_extent.moc"
