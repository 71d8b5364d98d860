/*
 * Runs every test function twice through the global backend column, once on SQLite and once on
 * PostgreSQL, each time on a fresh history from newUrl. The static helpers wrap HistoryStore
 * calls: on failure they log the error and return null, an empty list, a default report or -1, so
 * that the following QCOMPARE shows what went wrong. Downloads come from history_samples, and a
 * serial number n stands for eventRecord(n) or measurementRecord(n) at n times seven minutes. The
 * tests cover merging and placing records, identifying analysers, migrating the schema, file
 * modes, how failure and locking behave, and concurrent writers.
 */
#include "history/calibration_due.h"
#include "history/device_reference.h"
#include "history/history_store.h"
#include "history_databases.h"
#include "history_samples.h"
#include "version1_history.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryFile>
#include <QtEndian>

#include <QTest>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace history_samples;

// The store's behaviour, the same on both databases: every test function runs once on SQLite
// and once on PostgreSQL (the throw-away cluster of pg_cluster.sh).
class TestHistoryStore : public QObject {
    Q_OBJECT

    TestHistories m_histories;

    // QFETCH_GLOBAL reads the backend of the current global row, so this only works inside a test
    // function, and each call gives a new, empty history.
    QString newUrl() {
        QFETCH_GLOBAL(QString, backend);
        return m_histories.newUrl(backend);
    }

    // A URL that does not parse returns null without logging anything; a failed open logs the
    // store's error. Access defaults to Write.
    static std::unique_ptr<HistoryStore>
    open(const QString &urlText, HistoryStore::Access access = HistoryStore::Access::Write) {
        QString error;
        const std::optional<HistoryUrl> url = HistoryUrl::parse(urlText, &error);
        if (!url)
            return nullptr;
        std::unique_ptr<HistoryStore> store = HistoryStore::open(*url, &error, access);
        if (!store)
            qWarning() << error;
        return store;
    }

    // On failure a default StoreReport comes back, so the checks that follow fail on its zero
    // counts instead of on an empty optional.
    static HistoryStore::StoreReport stored(HistoryStore &store, const Download &download) {
        QString error;
        const std::optional<HistoryStore::StoreReport> report = store.store(download, &error);
        if (!report)
            qWarning() << error;
        return report.value_or(HistoryStore::StoreReport{});
    }

    // Collects the bytes of every record in the order forEachRecord gives them, because the tests
    // compare against ordered lists. The callback returns true for each record.
    static QList<QByteArray> records(HistoryStore &store, ArchiveKind kind, const QString &device,
                                     std::optional<QDate> from = {}, std::optional<QDate> to = {}) {
        QList<QByteArray> all;
        QString error;
        if (!store.forEachRecord(
                kind, device, from, to,
                [&all](QByteArrayView record) {
                    all.append(record.toByteArray());
                    return true;
                },
                &error))
            qWarning() << error;
        return all;
    }

    // -1 marks a failed query, so it cannot be mistaken for a device with no downloads.
    static qsizetype downloadCount(HistoryStore &store, const QString &device) {
        QString error;
        const auto downloads = store.downloads(device, &error);
        if (!downloads)
            qWarning() << error;
        return downloads ? downloads->size() : -1;
    }

    // The expected event records for serials first..last inclusive; the list is empty when first >
    // last.
    static QList<QByteArray> events(qint64 first, qint64 last) {
        QList<QByteArray> all;
        for (qint64 s = first; s <= last; ++s)
            all.append(eventRecord(s));
        return all;
    }

    // An SQLite history alone in a folder of its own, so that every file beside it is seen.
    struct SqliteFolder {
        // QTemporaryDir removes the folder and everything in it when the struct is destroyed.
        QTemporaryDir dir;
        QString path() const { return dir.filePath(QStringLiteral("history.sqlite")); }
        QString url() const { return QStringLiteral("sqlite:") + path(); }
        QStringList files() const {
            // Hidden and system files are listed too, so any -wal, -shm or journal file that
            // SQLite leaves is seen.
            return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        }
    };

    // Keeps the permission bits and the setuid, setgid and sticky bits (07777); -1 means stat
    // failed, for instance on a path that does not exist.
    static int mode(const QString &path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                       : -1;
    }
    static bool setMode(const QString &path, int mode) {
        return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
    }

    // 09:00 UTC on 1 March 2025 plus n days; with the samples' offset of 3 h, day(0) reads
    // 01.03.2025 12:00 on the host's clock and day(7) reads 08.03.2025 12:00.
    static QDateTime day(int n) {
        return QDateTime(QDate(2025, 3, 1).addDays(n), QTime(9, 0), Qt::UTC);
    }

    // Identifiers as the main data sends them, and as the device table shows them.
    static constexpr quint32 kAnalyser = 0x0A141E28;
    // 0x0B, 0x15, 0x1F, 0x29 are 11, 21, 31, 41, so its text is 11213141.
    static constexpr quint32 kOther = 0x0B151F29;
    static const inline QString kDevice = QStringLiteral("10203040");
    static const inline QString kOtherDevice = QStringLiteral("11213141");
    // Two whose texts read alike: the bytes' decimal numbers run together.
    static constexpr quint32 kAlike = 0x640B0B0B;
    // 0x0A, 0x01, 0x6F, 0x0B are 10, 1, 111, 11, and 0x640B0B0B gives 100, 11, 11, 11: both run
    // together as 100111111.
    static constexpr quint32 kAlikeOther = 0x0A016F0B;
    static const inline QString kAlikeText = QStringLiteral("100111111");

    // The identifier's bytes as the sample main data answer carries them.
    static QByteArray identifierBytes(quint32 identifier) {
        return mainDataAnswer(identifier).sliced(MainDataDeviceIdAt, IdentifierSize);
    }

    // The download with this type code in its main data.
    static Download ofType(Download d, int typeCode) {
        // After the type code changes, the frame head is written again and answers[0] is replaced,
        // so the raw answer stored matches the main data. This relies on answers[0] being the main
        // data answer.
        d.mainDataAnswer[MainDataDeviceTypeAt] = char(typeCode);
        writeFrameHead(d.mainDataAnswer);
        d.answers[0] = answerOf(AnalyserCommand::MainData, d.mainDataAnswer);
        return d;
    }

private slots:
    // Global data: QTest runs every test function once for each row, and newUrl and QFETCH_GLOBAL
    // read the row's backend.
    void initTestCase_data() {
        QTest::addColumn<QString>("backend");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }

    // A = 1..N and B = k..M give 1..M each once, whichever is stored first; also when the
    // record numbers wrap past 65535 in between.
    void overlappingDownloadsGiveTheUnion_data() {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("bFirst");
        QTest::newRow("A then B") << qint64(0) << false;
        QTest::newRow("B then A") << qint64(0) << true;
        // An offset of 65500 puts the serials at 65501..65600, so the record numbers wrap past
        // 65535 inside both downloads.
        QTest::newRow("numbers wrap, A then B") << qint64(65500) << false;
        QTest::newRow("numbers wrap, B then A") << qint64(65500) << true;
    }
    // A holds events 1..60 and measurements 1..30; B holds events 41..100 and measurements 21..50.
    // Whichever goes first brings 60 events. A then B adds events 61..100 and measurements 31..50;
    // B then A adds events 1..40 and measurements 1..20: 40 and 20 either way.
    void overlappingDownloadsGiveTheUnion() {
        QFETCH(qint64, offset);
        QFETCH(bool, bFirst);
        const auto store = open(newUrl());
        QVERIFY(store);
        const Download a =
            download(kAnalyser, offset + 1, offset + 60, offset + 1, offset + 30, day(0));
        const Download b =
            download(kAnalyser, offset + 41, offset + 100, offset + 21, offset + 50, day(7));
        const HistoryStore::StoreReport first = stored(*store, bFirst ? b : a);
        const HistoryStore::StoreReport second = stored(*store, bFirst ? a : b);
        QCOMPARE(first.device, kDevice);
        QVERIFY(first.identified);
        QCOMPARE(first.newEvents, 60);
        QCOMPARE(second.newEvents, 40);
        QCOMPARE(second.newMeasurements, 20);
        // The downloads overlap, so no records are counted as overwritten between them.
        QVERIFY(!second.overwrittenEvents);
        // The records come out in serial order whichever download was stored first.
        QCOMPARE(records(*store, ArchiveKind::Events, kDevice), events(offset + 1, offset + 100));
        QList<QByteArray> measurements;
        for (qint64 s = offset + 1; s <= offset + 50; ++s)
            measurements.append(measurementRecord(s));
        QCOMPARE(records(*store, ArchiveKind::Measurements, kDevice), measurements);
    }

    // What the database counts per date of both archives (records, earliest and latest time)
    // and the events it picks by their codes, as the records themselves say, within the dates
    // asked. An event whose time bytes are no time leaves its day's latest time unknown; one
    // whose date bytes are no date belongs to no day.
    void daysAndEventsAsTheDatabasePicksThem() {
        const auto store = open(newUrl());
        QVERIFY(store);
        // Every 7 minutes from 1 January 2024 00:07: 500 events to 3 January 10:20, 100
        // measurements to 1 January 11:40.
        Download d = download(kAnalyser, 1, 500, 1, 100, day(0));
        // The time bytes are replaced by bytes that form no time, while the date stays valid, so
        // this event counts on 2 January with no latest time.
        QByteArray noTime = eventRecord(501);
        noTime.replace(EventTimeAt, TimeSize, QByteArray::fromHex("250000"));
        noTime.replace(EventDateAt, DateSize, QByteArray::fromHex("020124"));
        // Date bytes that form no date, so this event belongs to no day and is left out of the
        // expected days.
        QByteArray noDate = eventRecord(502);
        noDate.replace(EventDateAt, DateSize, QByteArray::fromHex("451324"));
        d.events << noTime << noDate;
        // The answers are built again from the changed event list, so the raw answers stored hold
        // the two extra records as well.
        d.answers.clear();
        d.answers.append(answerOf(AnalyserCommand::MainData, d.mainDataAnswer));
        appendArchiveAnswers(d, AnalyserCommand::EventArchive, 'K', d.events, EventsPerBlock);
        appendArchiveAnswers(d, AnalyserCommand::MeasurementArchive, 'M', d.measurements,
                             MeasurementsPerBlock);
        QCOMPARE(stored(*store, d).newEvents, 502);

        const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
        QMap<QDate, HistoryStore::RecordDay> expected;
        // Mirrors what the database counts, with serial s at s*7 minutes after 1 January 00:00.
        // Serial 206 is 1442 minutes, 2 January 00:02. Measurements reuse the same serials and so
        // the same times.
        const auto add = [&](qint64 serial) {
            const QDateTime at = start.addSecs(serial * 7 * 60);
            HistoryStore::RecordDay &day = expected[at.date()];
            day.date = at.date();
            ++day.records;
            if (!day.first || at.time() < *day.first)
                day.first = at.time();
            if (!day.last || at.time() > *day.last)
                day.last = at.time();
        };
        for (qint64 serial = 1; serial <= 500; ++serial)
            add(serial);
        for (qint64 serial = 1; serial <= 100; ++serial)
            add(serial);
        // Adds the no-time event to 2 January and clears that day's latest time; its first time
        // stays the earliest of the others.
        ++expected[QDate(2024, 1, 2)].records;
        expected[QDate(2024, 1, 2)].last.reset();
        // The days are compared as text, so that a missing first or last time shows as -.
        const auto daysText = [](const QList<HistoryStore::RecordDay> &days) {
            QStringList texts;
            for (const HistoryStore::RecordDay &day : days)
                texts << QStringLiteral("%1 %2 %3 %4")
                             .arg(day.date.toString(Qt::ISODate))
                             .arg(day.records)
                             .arg(day.first ? day.first->toString() : QStringLiteral("-"),
                                  day.last ? day.last->toString() : QStringLiteral("-"));
            return texts;
        };
        QString error;
        // Both bounds are empty, so every dated day of both archives is given.
        const auto all = store->recordDays(kDevice, std::nullopt, std::nullopt, &error);
        QVERIFY2(all, qPrintable(error));
        QCOMPARE(daysText(*all), daysText(expected.values()));
        // The same date as both bounds gives that one day, the bounds being inclusive.
        const auto fromTheSecond =
            store->recordDays(kDevice, QDate(2024, 1, 2), QDate(2024, 1, 2), &error);
        QVERIFY2(fromTheSecond, qPrintable(error));
        QCOMPARE(daysText(*fromTheSecond), daysText({expected.value(QDate(2024, 1, 2))}));

        // Code 2 (1 + serial % 12) and 13, which no event has, in the analyser's order, within
        // the dates.
        QList<QByteArray> picked;
        // Code 13 matches no event, so only events with code 2 from 2 January on are picked, with
        // no upper bound.
        QVERIFY2(store->forEachEvent(
                     kDevice, {2, 13}, QDate(2024, 1, 2), std::nullopt,
                     [&picked](QByteArrayView record) {
                         picked.append(record.toByteArray());
                         return true;
                     },
                     &error),
                 qPrintable(error));
        QList<QByteArray> wanted;
        // The loop stops at 501: the no-time event is dated 2 January and is picked if its code
        // matches, while the no-date event 502 falls outside any date bound.
        for (qint64 serial = 1; serial <= 501; ++serial) {
            const QByteArray record = serial == 501 ? noTime : eventRecord(serial);
            if (start.addSecs(serial * 7 * 60).date() >= QDate(2024, 1, 2) &&
                (quint8(record[EventCodeAt]) == 2 || quint8(record[EventCodeAt]) == 13))
                wanted.append(record);
        }
        // Guards against both lists being empty, in which case the comparison would pass without
        // testing anything.
        QVERIFY(!wanted.isEmpty());
        QCOMPARE(picked, wanted);
    }

    // The same download again adds nothing, not even a download row; a later download holding
    // only known records adds a download row and no record.
    void storingAgainAddsNothing() {
        const QString url = newUrl();
        const auto store = open(url);
        QVERIFY(store);
        const Download a = download(kAnalyser, 1, 50, 1, 20, day(0));
        QCOMPARE(stored(*store, a).newEvents, 50);
        const HistoryStore::StoreReport again = stored(*store, a);
        QVERIFY(again.alreadyStored);
        QCOMPARE(again.device, kDevice);
        QCOMPARE(again.newEvents, 0);
        // The repeat leaves one download row and one raw answer per answer of that single
        // download.
        QCOMPARE(TestHistories::count(url, QStringLiteral("downloads")), 1);
        QCOMPARE(TestHistories::count(url, QStringLiteral("raw_answers")), a.answers.size());

        // Events 10..40 and measurements 5..15 all lie within 1..50 and 1..20, so nothing is new
        // and the records stay 50 + 20 = 70.
        const HistoryStore::StoreReport later =
            stored(*store, download(kAnalyser, 10, 40, 5, 15, day(1)));
        QVERIFY(!later.alreadyStored);
        QCOMPARE(later.newEvents + later.newMeasurements, 0);
        QCOMPARE(TestHistories::count(url, QStringLiteral("records")), 70);
        const auto downloads = store->downloads(kDevice, nullptr);
        QVERIFY(downloads);
        QCOMPARE(downloads->size(), 2);
        QCOMPARE(downloads->at(0).hostTimeUtc, day(0));
        QCOMPARE(downloads->at(0).utcOffsetSeconds, 3 * 3600);
        // The first download's row gives 50 events and 20 new measurements; the second's gives 0
        // new events.
        QCOMPARE(downloads->at(0).events, 50);
        QCOMPARE(downloads->at(0).newMeasurements, 20);
        QCOMPARE(downloads->at(1).newEvents, 0);
    }

    // Each answer is kept with its notifications' sizes, its bytes and their SHA-256, so that a
    // stored download shows what the analyser sent; the main data's channels in typed columns.
    // A replay's download has no Bluetooth name nor address.
    void downloadIsKeptAsRead() {
        const QString url = newUrl();
        const auto store = open(url);
        QVERIFY(store);
        // 45 events and no measurements, since 0..-1 is an empty range.
        Download d = download(kAnalyser, 1, 45, 0, -1, day(0));
        d.bluetoothName.clear(); // as a replay has it
        d.bluetoothAddress.clear();
        d.programVersion.clear();
        // An event archive answer with a single notification of empty bytes; its notifications
        // text is checked below as 0!3.
        d.answers.append({AnalyserCommand::EventArchive, {{QByteArray(), 3}}});
        // An answer with no notifications, whose notifications text must be empty.
        d.answers.append({AnalyserCommand::MeasurementArchive, {}});
        stored(*store, d);
        QCOMPARE(TestHistories::count(url, QStringLiteral("raw_answers")), d.answers.size());
        auto value = [&url](const QString &sql) {
            QVariant v;
            return TestHistories::exec(url, sql, &v) ? v : QVariant(QStringLiteral("failed"));
        };
        // The first event archive answer is answers[1]: ten notifications of 20 bytes and one of
        // 8, 208 bytes in all.
        const QByteArray block =
            d.answers[1].notifications[0].bytes + d.answers[1].notifications[1].bytes +
            d.answers[1].notifications[2].bytes + d.answers[1].notifications[3].bytes +
            d.answers[1].notifications[4].bytes + d.answers[1].notifications[5].bytes +
            d.answers[1].notifications[6].bytes + d.answers[1].notifications[7].bytes +
            d.answers[1].notifications[8].bytes + d.answers[1].notifications[9].bytes +
            d.answers[1].notifications[10].bytes;
        QCOMPARE(block.size(), ArchiveFirstRecordAt + 20 * EventRecordSize);
        // Sequences count from 1, so sequence 2 is answers[1], sequence n - 1 the answer with one
        // notification and sequence n the one with none.
        const QString second = QStringLiteral(" FROM raw_answers WHERE sequence = 2");
        QCOMPARE(value(QStringLiteral("SELECT command") + second).toString(),
                 QStringLiteral("KrecordCMD"));
        QCOMPARE(value(QStringLiteral("SELECT notifications") + second).toString(),
                 QStringLiteral("20 20 20 20 20 20 20 20 20 20 8"));
        QCOMPARE(value(QStringLiteral("SELECT bytes") + second).toByteArray(), block);
        QCOMPARE(value(QStringLiteral("SELECT sha256") + second).toByteArray(),
                 QCryptographicHash::hash(block, QCryptographicHash::Sha256));
        const qsizetype n = d.answers.size();
        QCOMPARE(value(QStringLiteral("SELECT notifications FROM raw_answers WHERE sequence = %1")
                           .arg(n - 1))
                     .toString(),
                 QStringLiteral("0!3"));
        QCOMPARE(
            value(
                QStringLiteral("SELECT notifications FROM raw_answers WHERE sequence = %1").arg(n))
                .toString(),
            QString());
        // Exactly one channel row must hold the sample's first channel in typed columns, with STEL
        // null.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM channels WHERE gas_code = 19 AND "
                                      "range_word = 200 AND resolution_code = 1 AND "
                                      "lower_threshold = 20 AND upper_threshold = 60 AND stel IS "
                                      "NULL AND twa = 10 AND days_to_calibration = 90 AND "
                                      "sensor_identifier = '00000001' AND state = 0"))
                     .toInt(),
                 1);
        QCOMPARE(TestHistories::count(url, QStringLiteral("channels")), 2);
        // The main_data column keeps the whole main data answer as it was sent.
        QCOMPARE(value(QStringLiteral("SELECT main_data FROM downloads")).toByteArray(),
                 d.mainDataAnswer);
    }

    // Identical bytes k times within a download are k records; another download holding them
    // fewer times adds none of them.
    void duplicatesWithinADownloadAreKept() {
        const auto store = open(newUrl());
        QVERIFY(store);
        const QByteArray x = eventRecord(500);
        // 1..0 is an empty range, so the events come only from the lists given below.
        Download first = download(kAnalyser, 1, 0, 0, -1, day(0));
        first.events = {eventRecord(1), x, x, x, eventRecord(2)};
        Download second = download(kAnalyser, 1, 0, 0, -1, day(1));
        second.events = {x, x, eventRecord(2), eventRecord(3)};
        QCOMPARE(stored(*store, first).newEvents, 5);
        // x appears twice in the second download and three times already, and event 2 is known, so
        // only event 3 is new.
        QCOMPARE(stored(*store, second).newEvents, 1);
        QCOMPARE(records(*store, ArchiveKind::Events, kDevice),
                 (QList<QByteArray>{eventRecord(1), x, x, x, eventRecord(2), eventRecord(3)}));
    }

    // A download between two stored runs fills the space between them; one that overlaps
    // nothing goes after everything, whatever its numbers.
    void newRecordsGoNextToTheirNeighbours() {
        // Events 1..10 and 21..30 are stored; 8..23 overlaps both and adds 11..20, placed between
        // them.
        const auto store = open(newUrl());
        QVERIFY(store);
        stored(*store, download(kAnalyser, 1, 10, 0, -1, day(0)));
        stored(*store, download(kAnalyser, 21, 30, 0, -1, day(14)));
        QCOMPARE(stored(*store, download(kAnalyser, 8, 23, 0, -1, day(7))).newEvents, 10);
        QCOMPARE(records(*store, ArchiveKind::Events, kDevice), events(1, 30));

        // -20..-11 overlaps nothing, so it goes after 30 although its numbers are smaller.
        stored(*store, download(kAnalyser, -20, -11, 0, -1, day(21)));
        QCOMPARE(records(*store, ArchiveKind::Events, kDevice), events(1, 30) + events(-20, -11));
        // Before the first stored record and after the last one.
        QCOMPARE(stored(*store, download(kAnalyser, -3, 3, 0, -1, day(22))).newEvents, 4);
        // -12..-8 overlaps -12 and -11 at the end of the last run, so -10..-8 (3 records) go after
        // everything.
        QCOMPARE(stored(*store, download(kAnalyser, -12, -8, 0, -1, day(23))).newEvents, 3);
        QCOMPARE(records(*store, ArchiveKind::Events, kDevice), events(-3, 30) + events(-20, -8));
    }

    // Many records squeezed between two stored neighbours renumber the positions.
    void narrowGapsAreRenumbered() {
        const auto store = open(newUrl());
        QVERIFY(store);
        // Stores records 0 and 1 alone.
        stored(*store, download(kAnalyser, 0, 1, 0, -1, day(0)));
        Download wide = download(kAnalyser, 0, 1, 0, -1, day(1));
        QList<QByteArray> middle;
        for (int k = 0; k < 3000; ++k)
            middle.append(eventRecord(100000 + k));
        wide.events =
            QList<QByteArray>{eventRecord(0)} + middle + QList<QByteArray>{eventRecord(1)};
        // Each round changes byte 3 of the 3000 middle records and moves the host time, so the
        // round's records and download are new; after three rounds 9000 records sit between
        // records 0 and 1.
        for (int round = 0; round < 3; ++round) {
            // Each round puts 3000 records between the first two records stored.
            Download next = wide;
            next.hostTimeUtc = day(1 + round);
            for (QByteArray &record : next.events)
                if (record != eventRecord(0) && record != eventRecord(1))
                    record[3] = char(round + 100);
            QCOMPARE(stored(*store, next).newEvents, 3000);
        }
        const QList<QByteArray> all = records(*store, ArchiveKind::Events, kDevice);
        // 2 + 3 * 3000 records; records 0 and 1 are still at the ends once the positions are
        // renumbered.
        QCOMPARE(all.size(), 9002);
        QCOMPARE(all.first(), eventRecord(0));
        QCOMPARE(all.last(), eventRecord(1));
    }

    // Two analysers with the same serials: the second's records are all new and are listed under
    // its own identifier.
    void analysersAreKeptApart() {
        const auto store = open(newUrl());
        QVERIFY(store);
        stored(*store, download(kAnalyser, 1, 10, 0, -1, day(0)));
        QCOMPARE(stored(*store, download(kOther, 1, 10, 0, -1, day(0))).newEvents, 10);
        const auto devices = store->devices(nullptr);
        QVERIFY(devices);
        QCOMPARE(devices->size(), 2);
        QCOMPARE(devices->at(0).identifier, kDevice);
        QCOMPARE(devices->at(1).identifier, kOtherDevice);
        QCOMPARE(devices->at(1).type, QStringLiteral("переносной,  диффузионный забор"));
        QCOMPARE(devices->at(1).events, 10);
        QCOMPARE(devices->at(1).downloads, 1);
        // The sample's Bluetooth name holds the identifier as a decimal number.
        QCOMPARE(devices->at(1).bluetoothName, QStringLiteral("ZUV-%1").arg(kOther));
        QCOMPARE(devices->at(1).lastDownloadUtc, day(0));
        QCOMPARE(records(*store, ArchiveKind::Events, kOtherDevice), events(1, 10));
    }

    // Analysers whose identifiers read alike are two, each with its own downloads and records,
    // also those whose bytes are the same; lists show their bytes after the text.
    void analysersWhoseIdentifiersReadAlikeStayApart() {
        const auto store = open(newUrl());
        QVERIFY(store);
        // kAlike with events 1..10 and measurements 1..3; kAlikeOther with events 6..15, which are
        // all new because they belong to another analyser.
        stored(*store, download(kAlike, 1, 10, 1, 3, day(0)));
        QCOMPARE(stored(*store, download(kAlikeOther, 6, 15, 0, -1, day(1))).newEvents, 10);
        QString error;
        const auto devices = store->devices(&error);
        QVERIFY2(devices, qPrintable(error));
        QCOMPARE(devices->size(), 2);
        QCOMPARE(devices->at(0).identifier, kAlikeText);
        QCOMPARE(devices->at(1).identifier, kAlikeText);
        // The two share the identifier text, so each label adds the identifier's bytes in
        // hexadecimal.
        QCOMPARE(devices->at(0).label, QStringLiteral("100111111 (0A 01 6F 0B)"));
        QCOMPARE(devices->at(1).label, QStringLiteral("100111111 (64 0B 0B 0B)"));
        QCOMPARE(devices->at(0).events, 10);
        const QString other = devices->at(0).reference();
        const QString first = devices->at(1).reference();
        // The reference is 0x, the identifier's bytes, then the type code, here 02 from the sample
        // main data.
        QCOMPARE(first, QStringLiteral("0x640B0B0B02"));
        QCOMPARE(records(*store, ArchiveKind::Events, first), events(1, 10));
        QCOMPARE(records(*store, ArchiveKind::Events, other), events(6, 15));
        QCOMPARE(records(*store, ArchiveKind::Measurements, first).size(), 3);
        QCOMPARE(downloadCount(*store, other), 1);
        // One newest main data per analyser, each named by its label.
        const auto newest = store->calibrationMainData(&error);
        QVERIFY2(newest, qPrintable(error));
        QCOMPARE(newest->size(), 2);
        QCOMPARE(newest->at(0).device, devices->at(0).label);
        QCOMPARE(newest->at(1).device, devices->at(1).label);
    }

    // A device is named by its identifier's text, by its bytes (with or without the type
    // code) or by its address; a text or bytes that several analysers share name none, and the
    // reason lists them, each with what names it alone.
    void aDeviceIsNamedByItsTextOrItsBytes_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("named"); // the device's reference; empty: none
        QTest::addColumn<QStringList>("reason");
        // The reference made of kAlike's bytes without a type code, which both kAlike analysers
        // (types 2 and 3) match.
        const QString alike = bytesReference(identifierBytes(kAlike));
        QTest::newRow("a text of one")
            << kOtherDevice << bytesReference(identifierBytes(kOther), 2) << QStringList();
        // The text 100111111 belongs to kAlikeOther and to kAlike of type 2 and of type 3, so it
        // names none; the reason gives each one's unique --device reference.
        QTest::newRow("a text of three")
            << kAlikeText << QString()
            << QStringList{"«100111111» — идентификатор нескольких газоанализаторов истории",
                           "\n  --device 0x0A016F0B (байты 0A 01 6F 0B, переносной",
                           "\n  --device 0x640B0B0B02 (байты 64 0B 0B 0B, переносной",
                           "\n  --device 0x640B0B0B03 (байты 64 0B 0B 0B, "};
        // Hexadecimal in lower case names the same bytes as in upper case.
        QTest::newRow("bytes of one")
            << QStringLiteral("0x0a016f0b") << bytesReference(identifierBytes(kAlikeOther), 2)
            << QStringList();
        QTest::newRow("bytes of two types")
            << alike << QString()
            << QStringList{"Байты идентификатора 0x640B0B0B у газоанализаторов истории разных "
                           "типов",
                           "--device 0x640B0B0B02 (", "--device 0x640B0B0B03 ("};
        // A label as a list shows it, with the type, names the type 3 analyser.
        QTest::newRow("a label of a list") << QStringLiteral("100111111 (64 0B 0B 0B, тип 3)")
                                           << alike + QStringLiteral("03") << QStringList();
        QTest::newRow("bytes and type")
            << alike + QStringLiteral("03") << alike + QStringLiteral("03") << QStringList();
        QTest::newRow("bytes of none")
            << QStringLiteral("0x640B0B0C") << QString()
            << QStringList{"Газоанализатор «0x640B0B0C» не записан в базу истории"};
        // A reference that is not hexadecimal is reported as not recorded, the same as unknown
        // bytes.
        QTest::newRow("not hexadecimal")
            << QStringLiteral("0x640B0B0G") << QString() << QStringList{"не записан"};
        // The anonymous download is kept under the sample address, and that address is its
        // reference.
        QTest::newRow("an address") << download(kAnalyser, 0, -1).bluetoothAddress
                                    << download(kAnalyser, 0, -1).bluetoothAddress << QStringList();
    }
    void aDeviceIsNamedByItsTextOrItsBytes() {
        QFETCH(QString, device);
        QFETCH(QString, named);
        QFETCH(QStringList, reason);
        const auto store = open(newUrl());
        QVERIFY(store);
        Download anonymous = download(kAnalyser, 1, 3, 0, -1, day(0));
        anonymous.mainDataAnswer.clear();
        // kAlike of type 2, kAlikeOther, kAlike of type 3, kOther, then the anonymous download
        // under the address.
        for (const Download &d :
             {download(kAlike, 1, 10, 0, -1, day(0)), download(kAlikeOther, 1, 5, 0, -1, day(1)),
              ofType(download(kAlike, 1, 3, 0, -1, day(2)), 3), download(kOther, 1, 2), anonymous})
            stored(*store, d);
        QString error;
        const auto found = store->findDevice(device, &error);
        QCOMPARE(found ? found->reference() : QString(), named);
        for (const QString &part : reason)
            QVERIFY2(error.contains(part), qPrintable(error));
        // A name that finds a device also works for downloads; one that finds none makes
        // forEachRecord fail with the same first reason.
        if (!named.isEmpty()) {
            QVERIFY(store->downloads(device, &error));
        } else {
            QVERIFY(!store->forEachRecord(
                ArchiveKind::Events, device, {}, {}, [](QByteArrayView) { return true; }, &error));
            QVERIFY2(error.contains(reason.value(0)), qPrintable(error));
        }
    }

    // A history of schema version 1, which kept analysers whose identifiers read alike as one,
    // is split by the main data of its downloads: each analyser gets its downloads (one without
    // main data by its address), its records, also those both sent (known from the stored
    // answers), and the notes of records overwritten only against its own downloads.
    void versionOneHistoryIsSplitByTheIdentifiersBytes() {
        const QString url = newUrl();
        // kAlikeOther's events 16..18 without main data, and without its answer, so the old
        // history can join it only by its address.
        Download joined = download(kAlikeOther, 16, 18, 0, -1, day(2));
        joined.mainDataAnswer.clear();
        joined.answers.removeFirst();
        Download stranger = download(0x0C162A2B, 1, 2, 0, -1, day(4));
        stranger.mainDataAnswer.clear();
        qint64 other = 0;
        {
            // The version 1 helper writes the old schema and keeps the alike analysers under one
            // text, kAlikeText.
            Version1History history(url);
            QVERIFY(history.create());
            const qint64 first = history.store(download(kAlike, 1, 10, 1, 5, day(0)), kAlikeText);
            other = history.store(download(kAlikeOther, 6, 15, 100, 104, day(1)), kAlikeText);
            const qint64 join = history.store(joined, kAlikeText);
            const qint64 last =
                history.store(download(kAlikeOther, 14, 20, 0, -1, day(3)), kAlikeText);
            QVERIFY(first && other && join && last);
            QVERIFY(history.store(download(kOther, 1, 5, 0, -1, day(0)), kOtherDevice));
            QVERIFY(history.store(stranger, stranger.bluetoothAddress, false));
            // Sets a gap note on a download, with its previous download and the number of
            // overwritten events.
            const QString gap = QStringLiteral("UPDATE downloads SET gap_previous_download_id = ?, "
                                               "overwritten_events = ? WHERE id = ?");
            // This note joins kAlike's download to kAlikeOther's, so the split must drop it.
            QVERIFY(history.run(gap, {first, 5, other}));
            // This note lies between two downloads of kAlikeOther, so it stays and shows on that
            // analyser's third download as about 7.
            QVERIFY(history.run(gap, {join, 7, last}));
        }
        const auto store = open(url);
        QVERIFY(store);
        QString error;
        // Before init, reading an old schema fails and the error asks for history init; init then
        // migrates the schema to version 2.
        QVERIFY(!store->devices(&error));
        QVERIFY2(error.contains(QStringLiteral("history init")), qPrintable(error));
        QVERIFY2(store->init(&error), qPrintable(error));
        QVariant version;
        QVERIFY(TestHistories::exec(url, QStringLiteral("SELECT version FROM history_schema"),
                                    &version));
        QCOMPARE(version.toInt(), 2);

        const auto devices = store->devices(&error);
        QVERIFY2(devices, qPrintable(error));
        QCOMPARE(devices->size(), 4);
        const QString alike = bytesReference(identifierBytes(kAlike), 2);
        const QString alikeOther = bytesReference(identifierBytes(kAlikeOther), 2);
        // kAlikeOther has events 6..15, 16..18 and 14..20, which makes 6..20, 15 events; kAlike
        // has 10 events and 5 measurements.
        QCOMPARE(devices->at(0).reference(), alikeOther);
        QCOMPARE(devices->at(0).events, 15);
        QCOMPARE(devices->at(0).label, QStringLiteral("100111111 (0A 01 6F 0B)"));
        QCOMPARE(devices->at(1).reference(), alike);
        QCOMPARE(devices->at(1).events, 10);
        QCOMPARE(devices->at(1).measurements, 5);
        QCOMPARE(devices->at(2).identifier, kOtherDevice);
        // The stranger never had main data, so it stays under its address, unidentified.
        QCOMPARE(devices->at(3).identifier, stranger.bluetoothAddress);
        QVERIFY(!devices->at(3).identified);

        QCOMPARE(records(*store, ArchiveKind::Events, alike), events(1, 10));
        QCOMPARE(records(*store, ArchiveKind::Measurements, alike).size(), 5);
        QCOMPARE(records(*store, ArchiveKind::Events, alikeOther), events(6, 20));
        QCOMPARE(records(*store, ArchiveKind::Measurements, alikeOther).size(), 5);
        QCOMPARE(records(*store, ArchiveKind::Events, kOtherDevice), events(1, 5));
        // Records 6..10 came first with the other analyser's first download.
        QVariant brought;
        QVERIFY(TestHistories::exec(
            url,
            QStringLiteral("SELECT count(*) FROM records WHERE first_download_id = %1").arg(other),
            &brought));
        // Events 6..15 and measurements 100..104 came first with kAlikeOther's first download,
        // also 6..10 which kAlike had sent under the shared text.
        QCOMPARE(brought.toInt(), 10 + 5);
        const auto downloads = store->downloads(alikeOther, &error);
        QVERIFY2(downloads, qPrintable(error));
        QCOMPARE(downloads->size(), 3);
        // The first download's note, made against kAlike, was dropped; the third keeps its note of
        // about 7 against the joined download.
        QVERIFY(downloads->at(0).gapText.isEmpty());
        QVERIFY2(downloads->at(2).gapText.contains(QStringLiteral("событий — около 7")),
                 qPrintable(downloads->at(2).gapText));
        QCOMPARE(downloadCount(*store, alike), 1);
        QCOMPARE(downloadCount(*store, stranger.bluetoothAddress), 1);

        // Stores go on under the bytes.
        QCOMPARE(stored(*store, download(kAlike, 8, 12, 0, -1, day(5))).newEvents, 2);
        QCOMPARE(records(*store, ArchiveKind::Events, alike), events(1, 12));
        // Running init again on the migrated history succeeds.
        QVERIFY2(store->init(&error), qPrintable(error));
    }

    // init on a history missing a table or an index of the schema says which and fails.
    void initNamesWhatIsMissing_data() {
        QTest::addColumn<QString>("drop");
        QTest::addColumn<QString>("missing");
        QTest::newRow("a table") << "DROP TABLE channels"
                                 << "таблицы channels";
        QTest::newRow("an index") << "DROP INDEX records_order"
                                  << "индекса records_order";
        QTest::newRow("the analysers' key") << "DROP INDEX devices_by_analyser"
                                            << "индекса devices_by_analyser";
    }
    void initNamesWhatIsMissing() {
        QFETCH(QString, drop);
        QFETCH(QString, missing);
        const QString url = newUrl();
        const auto store = open(url);
        QVERIFY(store);
        QString error;
        QVERIFY2(store->init(&error), qPrintable(error));
        // init succeeds first, so the second init fails only because of what was dropped.
        QVERIFY(TestHistories::exec(url, drop));
        QVERIFY(!store->init(&error));
        QVERIFY2(error.startsWith(QStringLiteral("В базе истории нет ") + missing),
                 qPrintable(error));
    }

    // A download sharing nothing with the previous one, whose numbers jumped, records how many
    // the analyser overwrote in between (numbers counted modulo 65536).
    void overwrittenRecordsAreCounted_data() {
        QTest::addColumn<qint64>("lastBefore");
        QTest::addColumn<qint64>("firstAfter");
        QTest::addColumn<int>("overwritten");
        // 101..299 were overwritten: 199.
        QTest::newRow("plain") << qint64(100) << qint64(300) << 199;
        // 65546 is 10 modulo 65536, so 65531..65535 and 0..9 were overwritten: 15.
        QTest::newRow("across the wrap") << qint64(65530) << qint64(65536 + 10) << 15;
        // Consecutive numbers: nothing was overwritten, and the report's optional stays empty or
        // 0.
        QTest::newRow("no jump") << qint64(100) << qint64(101) << 0;
    }
    void overwrittenRecordsAreCounted() {
        QFETCH(qint64, lastBefore);
        QFETCH(qint64, firstAfter);
        QFETCH(int, overwritten);
        const auto store = open(newUrl());
        QVERIFY(store);
        // Events lastBefore-50..lastBefore and measurements lastBefore-5..lastBefore; the second
        // download starts at firstAfter in both archives, so both counts are the same.
        stored(*store, download(kAnalyser, lastBefore - 50, lastBefore, lastBefore - 5, lastBefore,
                                day(0)));
        const HistoryStore::StoreReport report =
            stored(*store, download(kAnalyser, firstAfter, firstAfter + 50, firstAfter,
                                    firstAfter + 5, day(7)));
        QCOMPARE(report.overwrittenEvents.value_or(0), overwritten);
        QCOMPARE(report.overwrittenMeasurements.value_or(0), overwritten);
        const auto downloads = store->downloads(kDevice, nullptr);
        QVERIFY(downloads);
        QCOMPARE(downloads->size(), 2);
        QVERIFY(downloads->at(0).gapText.isEmpty());
        // The note shows both downloads on the host's clock, 09:00 UTC plus 3 h, as 12:00.
        if (overwritten == 0)
            QVERIFY(downloads->at(1).gapText.isEmpty());
        else
            QCOMPARE(
                downloads->at(1).gapText,
                QStringLiteral("Между выгрузками 01.03.2025 12:00 и 08.03.2025 12:00 "
                               "перезаписано записей: событий — около %1, измерений — около %1")
                    .arg(overwritten));
    }

    // Downloads without main data are kept under the Bluetooth address, then joined to the
    // analyser that answers at that address.
    void unidentifiedDownloadsAreJoinedLater() {
        const QString url = newUrl();
        const auto store = open(url);
        QVERIFY(store);
        // Without main data, events 1..30 and measurements 1..10 are kept under the Bluetooth
        // address.
        Download anonymous = download(kAnalyser, 1, 30, 1, 10, day(0));
        anonymous.mainDataAnswer.clear();
        const HistoryStore::StoreReport first = stored(*store, anonymous);
        QVERIFY(!first.identified);
        QCOMPARE(first.device, anonymous.bluetoothAddress);
        QCOMPARE(records(*store, ArchiveKind::Events, anonymous.bluetoothAddress), events(1, 30));
        Download other = download(kOther, 1, 5, 0, -1, day(0));
        stored(*store, other);

        // An identified download from the same address joins the earlier one: events 31..40 (10)
        // and measurements 11..12 (2) are new.
        const HistoryStore::StoreReport joined =
            stored(*store, download(kAnalyser, 20, 40, 5, 12, day(7)));
        QVERIFY(joined.identified);
        QCOMPARE(joined.newEvents, 10);
        QCOMPARE(joined.newMeasurements, 2);
        const auto devices = store->devices(nullptr);
        QVERIFY(devices);
        // The address no longer counts as a device of its own: kDevice holds both downloads and 40
        // events.
        QCOMPARE(devices->size(), 2);
        QCOMPARE(devices->at(0).identifier, kDevice);
        QCOMPARE(devices->at(0).downloads, 2);
        QCOMPARE(devices->at(0).events, 40);
        QCOMPARE(records(*store, ArchiveKind::Events, kDevice), events(1, 40));
        QCOMPARE(records(*store, ArchiveKind::Measurements, kDevice).size(), 12);
        // No analyser is kept under the address any longer: it names the one downloaded by it,
        // which holds the joined records.
        const auto byAddress = store->findDevice(anonymous.bluetoothAddress, nullptr);
        QVERIFY(byAddress);
        QCOMPARE(byAddress->identifier, kDevice);
        QCOMPARE(records(*store, ArchiveKind::Events, anonymous.bluetoothAddress), events(1, 40));
    }

    // The main data of every download that brought one, oldest first by the computer's time
    // (not by the order of storing); the newest per identified analyser, by identifier, for
    // the calibration dates.
    void mainDataIsGivenPerDownloadAndNewest() {
        const auto store = open(newUrl());
        QVERIFY(store);
        QString error;
        // A fresh history has no main data to give, and that is not an error.
        const auto none = store->calibrationMainData(&error);
        QVERIFY2(none, qPrintable(error));
        QVERIFY(none->isEmpty());

        // The newest download of the analyser came without main data; it joins the analyser.
        Download anonymous = download(kAnalyser, 1, 5, 0, -1, day(10));
        anonymous.mainDataAnswer.clear();
        stored(*store, anonymous);
        Download later = download(kAnalyser, 1, 8, 0, -1, day(7));
        // A main data answer that differs from the default sample's, so the newest can be told
        // apart.
        later.mainDataAnswer = mainDataAnswer(kAnalyser, 3);
        stored(*store, later);
        stored(*store, download(kAnalyser, 1, 6, 0, -1, day(0)));
        stored(*store, download(kOther, 1, 3, 0, -1, day(3)));
        Download stranger = download(0x0C162A2B, 1, 2, 0, -1, day(4));
        stranger.mainDataAnswer.clear();
        // Without main data and with an address of its own, this download is never identified and
        // is absent from both lists.
        stored(*store, stranger); // never identified: not an analyser of the list

        const auto history = store->mainDataHistory(kDevice, &error);
        QVERIFY2(history, qPrintable(error));
        QCOMPARE(history->size(), 2);
        QCOMPARE(history->at(0).hostTimeUtc, day(0));
        QCOMPARE(history->at(0).answer, mainDataAnswer(kAnalyser));
        QCOMPARE(history->at(1).hostTimeUtc, day(7));
        QCOMPARE(history->at(1).answer, later.mainDataAnswer);
        QCOMPARE(history->at(1).utcOffsetSeconds, 3 * 3600);
        // The host's clock is the UTC time plus the offset: 09:00 UTC on 8 March reads 12:00.
        QCOMPARE(history->at(1).hostClock(), QDateTime(QDate(2025, 3, 8), QTime(12, 0), Qt::UTC));
        QCOMPARE(history->at(1).device, kDevice);
        QCOMPARE(history->at(1).type, QStringLiteral("переносной,  диффузионный забор"));
        const auto downloads = store->downloads(kDevice, nullptr);
        QVERIFY(downloads);
        // Three downloads, as the anonymous one joined the analyser; the first two are the days 0
        // and 7 that brought main data.
        QCOMPARE(downloads->size(), 3);
        QCOMPARE(history->at(0).downloadId, downloads->at(0).id);
        QCOMPARE(history->at(1).downloadId, downloads->at(1).id);

        const auto newest = store->calibrationMainData(&error);
        QVERIFY2(newest, qPrintable(error));
        QCOMPARE(newest->size(), 2);
        QCOMPARE(newest->at(0).device, kDevice);
        // The day 10 download brought no main data, so the newest with main data is day 7's.
        QCOMPARE(newest->at(0).downloadId, history->at(1).downloadId);
        QCOMPARE(newest->at(0).answer, later.mainDataAnswer);
        QCOMPARE(newest->at(1).device, kOtherDevice);
        QCOMPARE(newest->at(1).hostTimeUtc, day(3));
        QCOMPARE(newest->at(1).type, QStringLiteral("переносной,  диффузионный забор"));
        // Each channel's due date from the newest main data: 90 days from the day read.
        QStringList due;
        // kOther was read on day(3), 4 March, plus 90 days is 2 June; kAnalyser on day(7), 8
        // March, plus 90 days is 6 June. The list is sorted by due date.
        for (const CalibrationDate &date : calibrationsDue(*newest, day(0).date(), std::nullopt))
            due << QStringLiteral("%1/%2 %3")
                       .arg(date.device)
                       .arg(date.channel)
                       .arg(date.dueDate.toString(Qt::ISODate));
        QCOMPARE(due, QStringList({"11213141/1 2025-06-02", "11213141/2 2025-06-02",
                                   "10203040/1 2025-06-06", "10203040/2 2025-06-06",
                                   "10203040/3 2025-06-06"}));

        // An unknown identifier fails, and the error names it.
        QVERIFY(!store->mainDataHistory(QStringLiteral("99999999"), &error));
        QVERIFY(error.contains(QStringLiteral("99999999")));
    }

    // The due list reads each analyser's newest main data and, where it counts 0 days on a
    // channel, the earlier ones that date it. Type and dates come from that one newest download,
    // also when an older one was stored after it (a file imported late). The type code is part
    // of an analyser's key, so both downloads carry the same one.
    void calibrationMainDataComeFromTheNewestDownload() {
        const auto store = open(newUrl());
        QVERIFY(store);
        // Writes the type code and channel 2's days to calibration into the main data, writes the
        // frame head again and replaces answers[0] to match.
        const auto withMainData = [](Download d, int typeCode, int channel2Days) {
            d.mainDataAnswer[MainDataDeviceTypeAt] = char(typeCode);
            d.mainDataAnswer[MainDataHeadSize + MainDataChannelSize + ChannelDaysToCalibrationAt +
                             1] = char(channel2Days);
            writeFrameHead(d.mainDataAnswer);
            d.answers[0] = answerOf(AnalyserCommand::MainData, d.mainDataAnswer);
            return d;
        };
        // The newest, day(30), has channel 2 at 0 days; the older day(0), stored after it, has 5
        // days there. Both carry type code 4.
        stored(*store, withMainData(download(kAnalyser, 1, 5, 0, -1, day(30)), 4, 0));
        stored(*store, withMainData(download(kAnalyser, 1, 3, 0, -1, day(0)), 4, 5));
        stored(*store, download(kOther, 1, 3, 0, -1, day(20)));
        // kOther's older download is stored last, so only the host time shows which one is newest.
        stored(*store, download(kOther, 1, 3, 0, -1, day(10)));

        QString error;
        const auto mainData = store->calibrationMainData(&error);
        QVERIFY2(mainData, qPrintable(error));
        // kAnalyser gives its newest and, for the 0-day channel, the older one that dates it;
        // kOther gives only its newest, day(20).
        QCOMPARE(mainData->size(), 3);
        QCOMPARE(mainData->at(0).hostTimeUtc, day(0));
        QCOMPARE(mainData->at(0).type, QStringLiteral("переносной,  принудительный забор"));
        QCOMPARE(mainData->at(1).hostTimeUtc, day(30));
        QCOMPARE(mainData->at(1).type, QStringLiteral("переносной,  принудительный забор"));
        QCOMPARE(mainData->at(2).device, kOtherDevice);
        QCOMPARE(mainData->at(2).hostTimeUtc, day(20));

        QStringList due;
        for (const CalibrationDate &date : calibrationsDue(*mainData, day(30).date(), std::nullopt))
            due << QStringLiteral("%1/%2 %3 %4 %5")
                       .arg(date.device)
                       .arg(date.channel)
                       .arg(date.readAt.date().toString(Qt::ISODate),
                            date.dueDate.toString(Qt::ISODate), date.type);
        // Channel 2 is read on 31 March but due on 6 March, from the older main data: 1 March + 5
        // days. Channel 1 is due 31 March + 90 days = 29 June; kOther is due 21 March + 90 days =
        // 19 June. The type is the newest download's.
        QCOMPARE(due, QStringList(
                          {"10203040/2 2025-03-31 2025-03-06 переносной,  принудительный забор",
                           "11213141/1 2025-03-21 2025-06-19 переносной,  диффузионный забор",
                           "11213141/2 2025-03-21 2025-06-19 переносной,  диффузионный забор",
                           "10203040/1 2025-03-31 2025-06-29 переносной,  принудительный забор"}));
    }

    // The date filter reads the record's own date, both bounds inclusive; a record whose date
    // bytes are not a date is given only without bounds.
    void recordsAreSelectedByTheirDate() {
        const auto store = open(newUrl());
        QVERIFY(store);
        // Serial s is at s*7 minutes after 1 January 2024 00:00; events 0..1000.
        Download d = download(kAnalyser, 0, 1000, 0, -1, day(0)); // one event every 7 minutes
        QByteArray undated = eventRecord(5000);
        // The date bytes are changed so that they form no date.
        undated[EventDateAt] = char(0x1F);
        d.events.append(undated);
        stored(*store, d);
        const QDate from(2024, 1, 2);
        const QDate to(2024, 1, 3);
        const QList<QByteArray> selected = records(*store, ArchiveKind::Events, kDevice, from, to);
        // 206 * 7 = 1442 minutes is 2 January 00:02; 617 * 7 = 4319 minutes is 3 January 23:59,
        // and 618 falls on 4 January.
        QCOMPARE(selected.first(), eventRecord(206)); // 2024-01-02 00:02
        QCOMPARE(selected.last(), eventRecord(617));  // 2024-01-03 23:59
        QCOMPARE(selected.size(), 617 - 206 + 1);
        // With only a lower bound, serials 206..1000 are given, 795 records, and the undated
        // record is not among them.
        QCOMPARE(records(*store, ArchiveKind::Events, kDevice, from).size(), 1001 - 206);
        // Without bounds the undated record is given too, last, where it was stored.
        QCOMPARE(records(*store, ArchiveKind::Events, kDevice).last(), undated);
    }

    // A store that fails half-way (here refused by a trigger on its last insertion) leaves the
    // history exactly as it was; the same download stores once the cause is gone.
    void failedStoreLeavesTheHistoryUnchanged() {
        QFETCH_GLOBAL(QString, backend);
        const QString url = newUrl();
        const auto store = open(url);
        QVERIFY(store);
        stored(*store, download(kAnalyser, 1, 20, 1, 5, day(0)));
        const bool sqlite = backend == u"sqlite";
        // The trigger refuses any insertion into records. PostgreSQL needs a trigger function, so
        // it takes two statements.
        QVERIFY(TestHistories::exec(
            url, sqlite ? QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON records BEGIN "
                                         "SELECT RAISE(ABORT, 'refused'); END")
                        : QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE "
                                         "plpgsql AS $$ BEGIN RAISE 'refused'; END $$")));
        if (!sqlite)
            QVERIFY(TestHistories::exec(url, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT "
                                                            "ON records EXECUTE FUNCTION "
                                                            "refuse()")));
        const Download next = download(kAnalyser, 10, 40, 3, 9, day(7));
        // An unidentified download at another address would also add a device row, so the count of
        // devices is checked too.
        Download anonymous = download(0x0C161F2A, 1, 10, 0, -1, day(7));
        anonymous.mainDataAnswer.clear();
        const QStringList tables{QStringLiteral("devices"), QStringLiteral("downloads"),
                                 QStringLiteral("channels"), QStringLiteral("raw_answers"),
                                 QStringLiteral("records")};
        QList<qint64> before;
        for (const QString &table : tables)
            before << TestHistories::count(url, table);
        // Both stores fail with the trigger's message, and no table gains a row.
        for (const Download &failing : {next, anonymous}) {
            QString error;
            QVERIFY(!store->store(failing, &error));
            QVERIFY2(error.contains(QStringLiteral("refused")), qPrintable(error));
        }
        for (qsizetype i = 0; i < tables.size(); ++i)
            QCOMPARE(TestHistories::count(url, tables[i]), before[i]);
        // PostgreSQL's DROP TRIGGER needs the table named; SQLite's takes only the trigger's name.
        QVERIFY(TestHistories::exec(url, QStringLiteral("DROP TRIGGER refuse") +
                                             (sqlite ? QString() : QStringLiteral(" ON records"))));
        // Once the trigger is gone the same download adds events 21..40.
        QCOMPARE(stored(*store, next).newEvents, 20);
        QCOMPARE(records(*store, ArchiveKind::Events, kDevice), events(1, 40));
    }

    // A history written by a newer program is refused by every method and left untouched.
    void newerSchemaIsRefused() {
        const QString url = newUrl();
        const auto store = open(url);
        QVERIFY(store);
        // Running init twice on the current schema succeeds both times.
        QVERIFY(store->init(nullptr));
        QVERIFY(store->init(nullptr));
        QVERIFY(TestHistories::exec(url, QStringLiteral("UPDATE history_schema SET version = 99")));
        QString error;
        QVERIFY(!store->store(download(kAnalyser, 1, 5), &error));
        QVERIFY2(error.contains(QStringLiteral("более новой версией программы (схема 99")),
                 qPrintable(error));
        error.clear();
        QVERIFY(!store->init(&error));
        QVERIFY(error.contains(QStringLiteral("схема 99")));
        QVERIFY(!store->devices(&error));
        QVERIFY(!store->downloads(kDevice, &error));
        // The counts stay 0, so the refused store wrote nothing, and the version is still 99.
        QCOMPARE(TestHistories::count(url, QStringLiteral("devices")), 0);
        QCOMPARE(TestHistories::count(url, QStringLiteral("downloads")), 0);
        QVariant version;
        QVERIFY(TestHistories::exec(url, QStringLiteral("SELECT version FROM history_schema"),
                                    &version));
        QCOMPARE(version.toInt(), 99);
    }

    // Reading opens what exists and creates nothing: neither a mistyped SQLite file (an error
    // naming it) nor the schema of an empty database. A reading connection takes no store.
    void readingCreatesNothing() {
        QFETCH_GLOBAL(QString, backend);
        // A missing SQLite file is not created for reading; the error names the path and the
        // folder stays empty.
        if (backend == u"sqlite") {
            SqliteFolder folder;
            QString error;
            QVERIFY(!HistoryStore::open(*HistoryUrl::parse(folder.url(), nullptr), &error,
                                        HistoryStore::Access::Read));
            QCOMPARE(error, QStringLiteral("Файла истории %1 нет").arg(folder.path()));
            QCOMPARE(folder.files(), QStringList());
            return;
        }
        const QString url = newUrl();
        // On an empty PostgreSQL database reading gives no devices, although no schema exists.
        const auto reader = open(url, HistoryStore::Access::Read);
        QVERIFY(reader);
        const auto devices = reader->devices(nullptr);
        QVERIFY(devices && devices->isEmpty());
        QString error;
        QVERIFY(!reader->store(download(kAnalyser, 1, 5), &error));
        // A store through the reading connection is refused by the server as a read-only
        // transaction, and no table is created.
        QVERIFY2(error.contains(QStringLiteral("read-only transaction")), qPrintable(error));
        QVariant tables;
        QVERIFY(TestHistories::exec(url,
                                    QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables "
                                                   "WHERE schemaname = 'public'"),
                                    &tables));
        QCOMPARE(tables.toInt(), 0);
    }

    // A history that cannot be written is read as it stands, leaving nothing beside it (no
    // -wal or -shm file of the reader's that a later store could not use); once writable
    // again it takes stores.
    void readOnlyHistoryIsReadAsItStands_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only folder") << true;
    }
    void readOnlyHistoryIsReadAsItStands() {
        QFETCH_GLOBAL(QString, backend);
        if (backend != u"sqlite")
            QSKIP("files and folders are SQLite's");
        QFETCH(bool, folder);
        SqliteFolder history;
        {
            const auto store = open(history.url());
            QVERIFY(store);
            stored(*store, download(kAnalyser, 1, 30, 1, 10, day(0)));
        }
        const QStringList files{QStringLiteral("history.sqlite")};
        QCOMPARE(history.files(), files);
        // Either the folder is made 0555 or the file 0444; the guard restores the mode if a
        // QVERIFY returns early, so QTemporaryDir can remove everything.
        const QString readOnly = folder ? history.dir.path() : history.path();
        const int writableMode = mode(readOnly);
        QVERIFY(setMode(readOnly, folder ? 0555 : 0444));
        auto restore = qScopeGuard([&] { setMode(readOnly, writableMode); });
        {
            const auto reader = open(history.url(), HistoryStore::Access::Read);
            QVERIFY(reader);
            const auto devices = reader->devices(nullptr);
            QVERIFY(devices && devices->size() == 1);
            QCOMPARE(records(*reader, ArchiveKind::Events, kDevice), events(1, 30));
        }
        // Reading left no -wal or -shm file beside the history.
        QCOMPARE(history.files(), files);
        // The mode is then restored by hand, so that a failure to restore it is checked.
        restore.dismiss();
        QVERIFY(setMode(readOnly, writableMode));
        const auto store = open(history.url());
        QVERIFY(store);
        // Events 31..40 are new: 10.
        QCOMPARE(stored(*store, download(kAnalyser, 1, 40, 1, 10, day(7))).newEvents, 10);
    }

    // A store into a history it cannot write fails before SQLite touches anything, naming the
    // file or folder and what to do, and leaves nothing that stops the stores once the cause
    // is gone. Read-only modes count for root too.
    void storeRefusesWhatItCannotWrite_data() {
        QTest::addColumn<QString>("name");     // in the history's folder
        QTest::addColumn<QString>("expected"); // %1: the folder
        QTest::newRow("read-only file") << "history.sqlite"
                                        << "Файл истории %1/history.sqlite только для чтения";
        QTest::newRow("read-only journal") << "history.sqlite-wal"
                                           << "Нет права записи в файл %1/history.sqlite-wal";
        QTest::newRow("read-only shared memory") << "history.sqlite-shm"
                                                 << "Нет права записи в файл %1/history.sqlite-shm";
        QTest::newRow("read-only folder") << "."
                                          << "Нет права записи в папку %1:";
        QTest::newRow("missing folder") << "none"
                                        << "Нет папки %1/none для файла истории";
    }
    void storeRefusesWhatItCannotWrite() {
        QFETCH_GLOBAL(QString, backend);
        if (backend != u"sqlite")
            QSKIP("files and folders are SQLite's");
        QFETCH(QString, name);
        QFETCH(QString, expected);
        SqliteFolder history;
        // The folder "none" does not exist, so the history h.sqlite inside it cannot be created.
        const bool missingFolder = name == u"none";
        const QString path =
            missingFolder ? history.dir.filePath(QStringLiteral("none/h.sqlite")) : history.path();
        // The history is created and its store closed at the end of the block, so only
        // history.sqlite is left before the mode changes.
        if (!missingFolder) {
            const auto store = open(history.url());
            QVERIFY(store);
            stored(*store, download(kAnalyser, 1, 30, 1, 10, day(0)));
        }
        // A -wal or -shm file as a program that stopped while the history was read-only left
        // it: created with the file's read-only mode.
        const QString target = history.dir.filePath(name);
        // An empty -wal or -shm file, which the chmod below makes read-only.
        if (name.endsWith(QStringLiteral("-wal")) || name.endsWith(QStringLiteral("-shm"))) {
            QFile companion(target);
            QVERIFY(companion.open(QIODevice::WriteOnly));
        }
        const int writableMode = missingFolder ? -1 : mode(target);
        if (!missingFolder)
            QVERIFY(setMode(target, name == u"." ? 0555 : 0444));
        auto restore = qScopeGuard([&] { setMode(target, writableMode); });
        // The listing taken before the store, to show that the failed attempt added no file.
        const QStringList before = history.files();

        QString error;
        const std::optional<HistoryUrl> url =
            HistoryUrl::parse(QStringLiteral("sqlite:") + path, nullptr);
        const auto store = HistoryStore::open(*url, &error);
        // Opening or storing may fail, whichever sees the cause first, and the error must name the
        // path and what to do.
        QVERIFY(!store || !store->store(download(kAnalyser, 1, 40, 1, 10, day(7)), &error));
        QVERIFY2(error.contains(expected.arg(history.dir.path())), qPrintable(error));
        QCOMPARE(history.files(), before);
        // The folder exists exactly when it is not the missing one: the attempt created no folder.
        QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()) == missingFolder);

        restore.dismiss();
        // Creating the folder or restoring the mode removes the cause, and the store then
        // succeeds.
        QVERIFY(missingFolder ? QDir().mkdir(target) : setMode(target, writableMode));
        const auto again = HistoryStore::open(*url, &error);
        QVERIFY2(again, qPrintable(error));
        QVERIFY2(again->store(download(kAnalyser, 1, 40, 1, 10, day(7)), &error),
                 qPrintable(error));
    }

    // A new history file, and so its -wal and -shm, is its owner's only; a file that exists
    // keeps its mode, as does its folder.
    void newFileIsItsOwnersOnly() {
        QFETCH_GLOBAL(QString, backend);
        if (backend != u"sqlite")
            QSKIP("files are SQLite's");
        SqliteFolder history;
        // The folder's mode before the store, which must be unchanged after it.
        const int folderMode = mode(history.dir.path());
        {
            const auto store = open(history.url());
            QVERIFY(store);
            stored(*store, download(kAnalyser, 1, 30, 1, 10, day(0)));
            // The -wal and -shm files exist while the store is open, and each has mode 0600 as the
            // file does.
            for (const char *suffix : {"", "-wal", "-shm"})
                QCOMPARE(mode(history.path() + QLatin1StringView(suffix)), 0600);
        }
        // A history that already exists keeps the mode it has, 0664, through a store.
        QVERIFY(setMode(history.path(), 0664));
        const auto store = open(history.url());
        QVERIFY(store);
        stored(*store, download(kAnalyser, 1, 40, 1, 10, day(7)));
        QCOMPARE(mode(history.path()), 0664);
        QCOMPARE(mode(history.dir.path()), folderMode);
    }

    // A damaged SQLite file (as a disk or a copy may leave one) takes no store nor init: the
    // damage could grow. It can still be read.
    void damagedFileTakesNoStore_data() {
        QTest::addColumn<bool>("freeCount");
        QTest::newRow("a page nobody uses") << false;
        QTest::newRow("free page count wrong") << true;
    }
    void damagedFileTakesNoStore() {
        QFETCH_GLOBAL(QString, backend);
        if (backend != u"sqlite")
            QSKIP("the server checks its own pages");
        QFETCH(bool, freeCount);
        SqliteFolder history;
        {
            const auto store = open(history.url());
            QVERIFY(store);
            stored(*store, download(kAnalyser, 1, 30, 1, 10, day(0)));
        }
        // Free pages, of a table made and dropped.
        QVERIFY(TestHistories::exec(history.url(), QStringLiteral("CREATE TABLE spare AS SELECT "
                                                                  "bytes FROM raw_answers")));
        QVERIFY(TestHistories::exec(history.url(), QStringLiteral("DROP TABLE spare")));
        QCOMPARE(history.files(), QStringList{QStringLiteral("history.sqlite")});
        {
            // The file's header: page size at 16, page count at 28, free page count at 36.
            QFile file(history.path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            const qsizetype pageSize = qFromBigEndian<quint16>(bytes.constData() + 16);
            // Either the free page count is zeroed, or the page count grows by one and a zero page
            // is added to the end of the file, a page that nobody uses.
            if (freeCount) {
                QVERIFY(qFromBigEndian<quint32>(bytes.constData() + 36) > 0);
                qToBigEndian<quint32>(0, bytes.data() + 36);
            } else {
                qToBigEndian<quint32>(qFromBigEndian<quint32>(bytes.constData() + 28) + 1,
                                      bytes.data() + 28);
                bytes.append(QByteArray(pageSize, '\0'));
            }
            // The whole file is written back from the start, one page longer in the second case.
            QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
        }
        const auto store = open(history.url());
        QVERIFY(store);
        QString error;
        // The store is refused with an error naming the file and a backup copy; init is refused
        // too, and the data stay readable.
        QVERIFY(!store->store(download(kAnalyser, 1, 40, 1, 10, day(7)), &error));
        QVERIFY2(error.contains(QStringLiteral("Файл истории %1 повреждён").arg(history.path())),
                 qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("резервной копии")), qPrintable(error));
        QVERIFY(!store->init(&error));
        QCOMPARE(TestHistories::count(history.url(), QStringLiteral("downloads")), 1);
        QCOMPARE(records(*store, ArchiveKind::Events, kDevice), events(1, 30));
    }

    // What the server says beside the statements (a warning; the end of a connection when it
    // stops) never reaches standard error through libpq; a connection the server ended is told
    // in words on the next request: no bare "()" or "(SQLSTATE)" line, no empty reason.
    void serverMessagesStayOffStandardError() {
        QFETCH_GLOBAL(QString, backend);
        if (backend != u"postgresql")
            QSKIP("a server's connection");
        const QString url = newUrl();
        const auto store = open(url);
        QVERIFY(store && store->init(nullptr));
        // Each insertion into downloads makes the server send a warning beside the statement.
        QVERIFY(TestHistories::exec(url, QStringLiteral("CREATE FUNCTION warn() RETURNS trigger "
                                                        "LANGUAGE plpgsql AS $$ BEGIN RAISE "
                                                        "WARNING 'disk almost full'; RETURN NEW; "
                                                        "END $$")));
        QVERIFY(TestHistories::exec(url, QStringLiteral("CREATE TRIGGER warn AFTER INSERT ON "
                                                        "downloads FOR EACH ROW EXECUTE "
                                                        "FUNCTION warn()")));
        QTemporaryFile captured;
        QVERIFY(captured.open());
        // Standard error is flushed and then pointed at a temporary file, so only output written
        // during the store and the requests after it is captured.
        std::fflush(stderr);
        const int savedStderr = ::dup(STDERR_FILENO);
        ::dup2(captured.handle(), STDERR_FILENO);
        QString error;
        const bool storedWithWarning =
            store->store(download(kAnalyser, 1, 30, 1, 10, day(0)), &error).has_value();
        // Ends every connection to the database but this statement's own, including the store's,
        // so the next requests fail.
        TestHistories::exec(url, QStringLiteral("SELECT pg_terminate_backend(pid) FROM "
                                                "pg_stat_activity WHERE datname = "
                                                "current_database() AND pid <> pg_backend_pid()"));
        QString readError;
        QString walkError;
        const bool read = store->devices(&readError).has_value();
        const bool walked = store->forEachRecord(
            ArchiveKind::Events, kDevice, {}, {}, [](QByteArrayView) { return true; }, &walkError);
        // The flush pushes any buffered output into the file before standard error is restored.
        std::fflush(stderr);
        ::dup2(savedStderr, STDERR_FILENO);
        ::close(savedStderr);
        QVERIFY2(storedWithWarning, qPrintable(error));
        QVERIFY(captured.seek(0)); // the offset standard error's writes moved
        QCOMPARE(captured.readAll(), QByteArray());
        QVERIFY(!read && !walked);
        // A line that is only a parenthesis of word characters, such as () or (SQLSTATE), or a
        // line ending in a colon, counts as a bare line.
        const QRegularExpression bare(QStringLiteral("^\\(\\w*\\)$|:$"));
        for (const QString &message : {readError, walkError})
            for (const QString &line : message.split(u'\n'))
                QVERIFY2(!line.trimmed().isEmpty() && !bare.match(line.trimmed()).hasMatch(),
                         qPrintable(message));
    }

    // A store waits for another one holding the analyser, and after 10 s fails in words.
    void aStoreWaitsForAnotherThenFails_data() {
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<bool>("stored");
        QTest::newRow("released after 1.5 s") << 1500 << true;
        QTest::newRow("held for 12 s") << 12000 << false;
    }
    void aStoreWaitsForAnotherThenFails() {
        QFETCH_GLOBAL(QString, backend);
        QFETCH(int, heldMs);
        QFETCH(bool, stored);
        const QString url = newUrl();
        const auto store = open(url);
        QVERIFY(store);
        this->stored(*store, download(kAnalyser, 1, 10, 0, -1, day(0)));
        // SQLite takes the database's write lock with BEGIN IMMEDIATE; PostgreSQL locks the
        // analyser's device row with FOR UPDATE.
        const QString hold =
            backend == u"sqlite"
                ? QStringLiteral("BEGIN IMMEDIATE")
                : QStringLiteral("BEGIN; SELECT id FROM devices WHERE identifier = '%1' FOR UPDATE")
                      .arg(kDevice);
        QSemaphore held;
        // The holder thread keeps its transaction for heldMs and releases held; acquire makes the
        // timing start only once the lock is held.
        std::thread holder([&] { TestHistories::exec(url, hold, nullptr, heldMs, &held); });
        held.acquire();
        QElapsedTimer waited;
        waited.start();
        QString error;
        // this->stored is needed above because the local bool stored hides the helper.
        const bool done =
            store->store(download(kAnalyser, 5, 20, 0, -1, day(1)), &error).has_value();
        holder.join();
        QCOMPARE(done, stored);
        // The store waited at least as long as the lock was held, up to the 10 s limit, with 100
        // ms to spare: 1400 ms when held 1.5 s, 9900 ms when held 12 s.
        QVERIFY(waited.elapsed() >= std::min(heldMs, 10000) - 100);
        if (!stored)
            QCOMPARE(error, QStringLiteral("База истории занята другой записью дольше 10 с"));
    }

    // Two programs storing overlapping downloads of one analyser at the same moment end with
    // the union, each record once: into a history that exists and into a new, empty one that
    // both create.
    void concurrentStoresGiveTheUnion_data() {
        QTest::addColumn<bool>("initialised");
        QTest::newRow("existing history") << true;
        QTest::newRow("new empty history") << false;
    }
    void concurrentStoresGiveTheUnion() {
        QFETCH(bool, initialised);
        // Three rounds with new histories make a race between the two writers more likely to
        // appear.
        for (int round = 0; round < 3; ++round) {
            const QString url = newUrl();
            if (initialised) {
                const auto store = open(url);
                QVERIFY(store && store->init(nullptr));
            }
            QProcess a;
            QProcess b;
            const QString worker =
                QCoreApplication::applicationDirPath() + QStringLiteral("/history_store_worker");
            // The worker sits next to this test's executable; one stores events 1..3000 and the
            // other 2001..5000, which overlap on 2001..3000.
            a.start(worker,
                    {url, QStringLiteral("1"), QStringLiteral("3000"), QStringLiteral("0")});
            b.start(worker,
                    {url, QStringLiteral("2001"), QStringLiteral("5000"), QStringLiteral("1")});
            for (QProcess *p : {&a, &b}) {
                // Each worker has 60 s to finish; its standard error is printed if it exits
                // non-zero.
                QVERIFY(p->waitForFinished(60000));
                QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            }
            const auto store = open(url);
            QVERIFY(store);
            // Each record is there once, 1..5000, under one device with both downloads.
            QCOMPARE(records(*store, ArchiveKind::Events, kDevice), events(1, 5000));
            const auto devices = store->devices(nullptr);
            QVERIFY(devices);
            QCOMPARE(devices->size(), 1);
            QCOMPARE(devices->at(0).downloads, 2);
            QCOMPARE(devices->at(0).events, 5000);
        }
    }
};

QTEST_GUILESS_MAIN(TestHistoryStore)
#include "test_history_store.moc"
