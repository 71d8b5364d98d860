/*
 * Checks that a password given in a PostgreSQL history URL reaches the server but never appears in
 * the parsed URL's texts or in any error message. The connections go to the test cluster's socket
 * folder, named by ZUV_TEST_PG_DIR. Roles are created through the admin URL as members of
 * zuv_password_login, so the server asks them for a password. A role given only row privileges
 * must still be able to store, join and renumber records.
 */
#include "history/history_store.h"
#include "history_databases.h"
#include "history_samples.h"

#include <QTest>
#include <QUrl>

// A password given in the URL is used, but no message repeats it.
class TestHistorySecrets : public QObject {
    Q_OBJECT

    static const inline QString kPassword = QStringLiteral("Pa55-w0rd");
    // Gives each test function a new history URL of the backend asked.
    TestHistories m_histories;
    // Counts the roles created so far, so that each data row makes a role with a name of its own.
    int m_roles = 0;

private slots:
    void passwordIsNeverInAMessage_data() {
        QTest::addColumn<QString>("url");
        // The socket folder goes in the host= key, so every URL reaches the test cluster without
        // TCP.
        const QString dir = qEnvironmentVariable("ZUV_TEST_PG_DIR");
        // In each row the URL parses, and the failure only comes from the server or the socket: a
        // missing database, an unknown role, or no server at the socket path.
        QTest::newRow("no such database")
            << QStringLiteral("postgresql://postgres:%1@/no_such_db?host=%2").arg(kPassword, dir);
        QTest::newRow("no such role")
            << QStringLiteral("postgresql://nobody:%1@/postgres?host=%2").arg(kPassword, dir);
        QTest::newRow("no server")
            << QStringLiteral("postgresql://postgres:%1@/postgres?host=/nonexistent")
                   .arg(kPassword);
        // The password comes as a query key rather than in the authority part, and it must be kept
        // out of the messages just the same.
        QTest::newRow("password as a query key, no such database")
            << QStringLiteral("postgresql:///no_such_db?host=%2&user=postgres&password=%1")
                   .arg(kPassword, dir);
    }
    void passwordIsNeverInAMessage() {
        QFETCH(QString, url);
        QString error;
        // Parsing has to succeed, so that the later checks cover both the parsed texts and the
        // error from open.
        const std::optional<HistoryUrl> parsed = HistoryUrl::parse(url, &error);
        QVERIFY(parsed);
        QVERIFY(!parsed->displayText.contains(kPassword));
        QVERIFY(!parsed->withoutPassword.contains(kPassword));
        // Opening fails with a non-empty error that must not hold the password; QVERIFY2 prints
        // the error if it does.
        QVERIFY(!HistoryStore::open(*parsed, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(kPassword), qPrintable(error));
    }

    // Any character a password may hold reaches the server, written in the URL as it is or
    // percent-encoded.
    void passwordWithAnyCharacterIsUsed_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("encoded");
        // A semicolon left raw in the URL must not cut the password short.
        QTest::newRow("semicolon") << QStringLiteral("pa;ss") << false;
        // Percent-encoding turns the space into %20, the quote into %27, the backslash into %5C
        // and the semicolon into %3B; they must be decoded before the password is sent.
        QTest::newRow("semicolon, quote, backslash, space, encoded")
            << QStringLiteral("p a'ss\\w;rd") << true;
    }
    void passwordWithAnyCharacterIsUsed() {
        QFETCH(QString, password);
        QFETCH(bool, encoded);
        const QString url = m_histories.newUrl(QStringLiteral("postgresql"));
        QVERIFY(!url.isEmpty());
        // The process id and the counter keep role names apart across runs sharing the cluster and
        // across rows.
        const QString role =
            QStringLiteral("zuv_any_%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_roles);
        QString literal = password;
        // Doubling each single quote keeps the password a single SQL string literal in CREATE
        // ROLE, so p a'ss becomes p a''ss.
        literal.replace(u'\'', QStringLiteral("''"));
        QVERIFY(TestHistories::exec(TestHistories::adminUrl(),
                                    QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE "
                                                   "zuv_password_login")
                                        .arg(role, literal)));
        const QString database = url.section(u'?', 0, 0).section(u'/', -1);
        QString error;
        const auto parsed = HistoryUrl::parse(
            QStringLiteral("postgresql://%1:%2@/%3?host=%4")
                .arg(role,
                     encoded ? QString::fromLatin1(QUrl::toPercentEncoding(password)) : password,
                     database, qEnvironmentVariable("ZUV_TEST_PG_DIR")),
            &error);
        QVERIFY2(parsed, qPrintable(error));
        // Read access is enough to connect, and devices() then makes a request with the new role's
        // login.
        const auto store = HistoryStore::open(*parsed, &error, HistoryStore::Access::Read);
        QVERIFY2(store, qPrintable(error));
        QVERIFY2(store->devices(&error), qPrintable(error));
    }

    // The password reaches the server: a role that needs one (pg_cluster.sh asks members of
    // zuv_password_login for theirs) connects with it, and not with another. The role has the
    // least privileges the README names: the schema is the owner's (history init), the role
    // reads, inserts, updates and deletes rows; its stores place, join and renumber records.
    void passwordIsUsed() {
        const QString url = m_histories.newUrl(QStringLiteral("postgresql"));
        QVERIFY(!url.isEmpty());
        const QString role =
            QStringLiteral("zuv_secret_%1").arg(QCoreApplication::applicationPid());
        QVERIFY(TestHistories::exec(TestHistories::adminUrl(),
                                    QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE "
                                                   "zuv_password_login")
                                        .arg(role, kPassword)));
        {
            QString error;
            // The owner opens with the default Write access, and init creates the schema as the
            // database's owner before any rights are granted.
            const auto owner = HistoryStore::open(*HistoryUrl::parse(url, &error), &error);
            QVERIFY(owner && owner->init(&error));
        }
        // The grant comes after init because ALL TABLES IN SCHEMA covers only tables that already
        // exist.
        QVERIFY(TestHistories::exec(url, QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE "
                                                        "ON ALL TABLES IN SCHEMA public TO %1")
                                             .arg(role)));
        const QString database = url.section(u'?', 0, 0).section(u'/', -1);
        const QString wrong = QStringLiteral("Wr0ng-pa55");
        QString error;
        const auto refused = HistoryUrl::parse(
            QStringLiteral("postgresql://%1:%2@/%3?host=%4")
                .arg(role, wrong, database, qEnvironmentVariable("ZUV_TEST_PG_DIR")),
            &error);
        QVERIFY(refused);
        // A wrong password is refused with the server's authentication message, which must not
        // repeat the wrong password.
        QVERIFY(!HistoryStore::open(*refused, &error));
        QVERIFY2(error.contains(QStringLiteral("password authentication failed")),
                 qPrintable(error));
        QVERIFY(!error.contains(wrong));
        const auto parsed = HistoryUrl::parse(
            QStringLiteral("postgresql://%1:%2@/%3?host=%4")
                .arg(role, kPassword, database, qEnvironmentVariable("ZUV_TEST_PG_DIR")),
            &error);
        QVERIFY(parsed);
        const auto store = HistoryStore::open(*parsed, &error);
        QVERIFY2(store, qPrintable(error));
        // Without main data this download of events 1..5 is kept under the Bluetooth address, so
        // the next, identified download has to join those rows, which takes UPDATE.
        Download anonymous = history_samples::download(0x0A141E28, 1, 5);
        anonymous.mainDataAnswer.clear();
        QVERIFY2(store->store(anonymous, &error), qPrintable(error));
        Download wide =
            history_samples::download(0x0A141E28, 0, 5, 0, -1, anonymous.hostTimeUtc.addDays(1));
        // Events 0..5 with 5000 records inserted after event 0: 5006 in all, of which 1..5 are
        // known, so 5001 are new and placed between events 0 and 1.
        wide.events.insert(1, 5000, history_samples::eventRecord(99999));
        for (qsizetype i = 1; i <= 5000; ++i)
            wide.events[i][2] = char(i % 251);
        const auto report = store->store(wide, &error);
        QVERIFY2(report && report->identified && report->newEvents == 5001, qPrintable(error));
        // Two more runs of 5000 between the same neighbours: the second finds no room left
        // and renumbers the positions.
        for (const char mark : {char(200), char(201)}) {
            wide.hostTimeUtc = wide.hostTimeUtc.addDays(1);
            for (qsizetype i = 1; i <= 5000; ++i)
                wide.events[i][3] = mark;
            const auto next = store->store(wide, &error);
            QVERIFY2(next && next->newEvents == 5000, qPrintable(error));
        }
    }
};

QTEST_GUILESS_MAIN(TestHistorySecrets)
#include "test_history_secrets.moc"
