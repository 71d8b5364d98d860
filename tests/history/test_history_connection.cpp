/*
 * Tests that HistoryConnection keeps at most one Qt SQL connection open and reuses it only for a
 * later run on the same database URL after a successful run, and otherwise connects anew. Each run
 * takes a URL, an error string and a work callable that gets the HistoryStore. What happens is
 * read from QSqlDatabase::connectionNames(), from isOpen() and from whether the callable ran.
 * close() must leave no connection names behind. URLs that cannot be connected to give a non-empty
 * error and never reach the work.
 */
#include "history/history_connection.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

// A connection is observed through Qt SQL's names: each store connects under a name of its own.
class TestHistoryConnection : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A "sqlite:" URL to a file inside the temporary directory, which lives as long as the test
    // object.
    QString url(const QString &file) const {
        return QStringLiteral("sqlite:") + m_dir.filePath(file);
    }

private slots:
    // A second request reuses the first one's connection only when it names the same database
    // and the first one succeeded.
    void reusesOrConnectsAnew_data() {
        QTest::addColumn<QString>("secondFile");
        QTest::addColumn<bool>("firstFails");
        QTest::addColumn<bool>("reused");
        QTest::newRow("same database") << QStringLiteral("a.sqlite") << false << true;
        QTest::newRow("another database") << QStringLiteral("b.sqlite") << false << false;
        QTest::newRow("after a failure") << QStringLiteral("a.sqlite") << true << false;
    }
    void reusesOrConnectsAnew() {
        QFETCH(QString, secondFile);
        QFETCH(bool, firstFails);
        QFETCH(bool, reused);
        HistoryConnection connection(HistoryStore::Access::Write);
        QString error;
        const std::optional<int> first =
            connection.run(url(QStringLiteral("a.sqlite")), &error,
                           [firstFails](HistoryStore &, QString *error) -> std::optional<int> {
                               // A failing work writes a reason and returns no value; the test
                               // then expects the connection to be reported closed.
                               if (!firstFails)
                                   return 1;
                               *error = QStringLiteral("сервер не отвечает");
                               return std::nullopt;
                           });
        QCOMPARE(first.has_value(), !firstFails);
        QCOMPARE(error.isEmpty(), !firstFails);
        QCOMPARE(connection.isOpen(url(QStringLiteral("a.sqlite"))), !firstFails);
        // Snapshot taken after the first run: identical names after the second run mean its
        // connection was reused.
        const QStringList before = QSqlDatabase::connectionNames();

        const std::optional<int> second = connection.run(
            url(secondFile), &error, [](HistoryStore &, QString *) { return std::optional(2); });
        QCOMPARE(second, std::optional(2));
        QVERIFY(connection.isOpen(url(secondFile)));
        QCOMPARE(QSqlDatabase::connectionNames() == before, reused);
        // Whether reused or not, exactly one name remains, so a new connection replaces the
        // earlier one instead of adding to it.
        QCOMPARE(QSqlDatabase::connectionNames().size(), 1);

        connection.close();
        QVERIFY(!connection.isOpen(url(secondFile)));
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    }

    // What cannot be connected to is a reason in words; the work is not run.
    void cannotConnect_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("read");
        QTest::newRow("not a history's URL") << QStringLiteral("mysql://h/db") << false;
        QTest::newRow("a missing file, read") << url(QStringLiteral("missing.sqlite")) << true;
    }
    void cannotConnect() {
        QFETCH(QString, url);
        QFETCH(bool, read);
        HistoryConnection connection(read ? HistoryStore::Access::Read
                                          : HistoryStore::Access::Write);
        QString error;
        bool ran = false;
        const std::optional<int> result =
            connection.run(url, &error, [&ran](HistoryStore &, QString *) {
                ran = true;
                return std::optional(1);
            });
        QVERIFY(!result);
        QVERIFY(!ran);
        QVERIFY(!error.isEmpty());
        QVERIFY(!connection.isOpen(url));
        // A read request on a missing file must fail without creating that file; for the mysql row
        // this check holds trivially.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("missing.sqlite"))));
    }
};

QTEST_GUILESS_MAIN(TestHistoryConnection)
#include "test_history_connection.moc"
