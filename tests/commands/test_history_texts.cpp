/*
 * Checks the Russian texts built from a history store report: the long line shown once a download
 * is stored, and the short status-bar notice. Both tests are data-driven. Each row starts from the
 * same identified, not-yet-stored report and changes only what it tests. The number in both texts
 * is the sum of new events and new measurements. The words next to that number must agree with it
 * by the Russian plural rules, which is what most rows probe.
 */
#include "commands/history_texts.h"

#include <QTest>

// Needed so QTest can carry the report in a data column and hand it back through QFETCH.
Q_DECLARE_METATYPE(HistoryStore::StoreReport)

namespace {

// The baseline every row starts from: an identified device, nothing stored before, and the given
// counts; the overwritten counts are left untouched.
HistoryStore::StoreReport report(int events, int measurements) {
    HistoryStore::StoreReport stored;
    stored.device = QStringLiteral("0.18.52.86");
    stored.identified = true;
    stored.alreadyStored = false;
    stored.newEvents = events;
    stored.newMeasurements = measurements;
    return stored;
}

} // namespace

class TestHistoryTexts : public QObject {
    Q_OBJECT

private slots:
    // The number agrees with its words, as Russian has it.
    void storedDownload_data() {
        QTest::addColumn<HistoryStore::StoreReport>("stored");
        QTest::addColumn<QString>("text");
        const QString device = QStringLiteral(", газоанализатор 0.18.52.86");
        // 10 + 2 = 12 takes the many form, as do the numbers from 5 through 20.
        QTest::newRow("many") << report(10, 2)
                              << QStringLiteral("История: сохранено 12 новых записей (событий: "
                                                "10, измерений: 2)") +
                                     device;
        // A total of 1 takes the singular forms of both the participle and the noun.
        QTest::newRow("one") << report(1, 0)
                             << QStringLiteral("История: сохранена 1 новая запись (событий: 1, "
                                               "измерений: 0)") +
                                    device;
        // 0 + 3 = 3 takes the few form, as 2 through 4 do; the parts in brackets keep their own
        // numbers.
        QTest::newRow("few") << report(0, 3)
                             << QStringLiteral("История: сохранены 3 новые записи (событий: 0, "
                                               "измерений: 3)") +
                                    device;
        // 11 ends in 1 but is a teen, so it takes the many form and not the singular.
        QTest::newRow("eleven") << report(11, 0)
                                << QStringLiteral("История: сохранено 11 новых записей (событий: "
                                                  "11, измерений: 0)") +
                                       device;
        // 20 + 1 = 21 ends in 1 outside the teens, so it is singular again, unlike 11.
        QTest::newRow("twenty-one") << report(20, 1)
                                    << QStringLiteral("История: сохранена 21 новая запись "
                                                      "(событий: 20, измерений: 1)") +
                                           device;

        // A download stored before adds a closing clause after the device; a zero total still
        // takes the many form.
        HistoryStore::StoreReport again = report(0, 0);
        again.alreadyStored = true;
        QTest::newRow("stored before")
            << again
            << QStringLiteral("История: сохранено 0 новых записей (событий: 0, измерений: 0)") +
                   device + QStringLiteral("; эта загрузка уже была в истории");

        // An unidentified device is named by its address, followed by a note that its main data
        // was not read.
        HistoryStore::StoreReport byAddress = report(5, 0);
        byAddress.device = QStringLiteral("00:1A:7D:DA:71:13");
        byAddress.identified = false;
        QTest::newRow("by address")
            << byAddress
            << QStringLiteral("История: сохранено 5 новых записей (событий: 5, измерений: 0), "
                              "газоанализатор 00:1A:7D:DA:71:13 (по адресу Bluetooth: основные "
                              "данные не считаны)");

        // Nonzero overwritten counts add a clause of approximate losses, built from these two
        // fields rather than from the new counts.
        HistoryStore::StoreReport gap = report(20, 10);
        gap.overwrittenEvents = 21;
        gap.overwrittenMeasurements = 140;
        QTest::newRow("overwritten")
            << gap
            << QStringLiteral("История: сохранено 30 новых записей (событий: 20, измерений: 10)") +
                   device +
                   QStringLiteral("; с прошлой загрузки прибор перезаписал около 21 события и "
                                  "около 140 измерений");
    }
    void storedDownload() {
        QFETCH(HistoryStore::StoreReport, stored);
        QFETCH(QString, text);
        QCOMPARE(storedDownloadText(stored), text);
    }

    // The status bar's few words, the number agreeing with them.
    void storedNotice_data() {
        QTest::addColumn<HistoryStore::StoreReport>("stored");
        QTest::addColumn<QString>("text");
        // Even a zero total prints its number, in the many form.
        QTest::newRow("none") << report(0, 0)
                              << QStringLiteral("Сохранено в историю: 0 новых записей");
        QTest::newRow("one") << report(0, 1)
                             << QStringLiteral("Сохранено в историю: 1 новая запись");
        QTest::newRow("few") << report(20, 3)
                             << QStringLiteral("Сохранено в историю: 23 новые записи");
        QTest::newRow("many") << report(10, 2)
                              << QStringLiteral("Сохранено в историю: 12 новых записей");
        QTest::newRow("eleven") << report(11, 0)
                                << QStringLiteral("Сохранено в историю: 11 новых записей");
        // 1 + 20 = 21: the notice also sums both counts before it picks the form.
        QTest::newRow("twenty-one")
            << report(1, 20) << QStringLiteral("Сохранено в историю: 21 новая запись");
    }
    void storedNotice() {
        QFETCH(HistoryStore::StoreReport, stored);
        QFETCH(QString, text);
        QCOMPARE(storedNoticeText(stored), text);
    }
};

QTEST_GUILESS_MAIN(TestHistoryTexts)
#include "test_history_texts.moc"
