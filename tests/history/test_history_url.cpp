#include "history/history_url.h"

#include <QTest>

using Parameters = QList<std::pair<QString, QString>>;
Q_DECLARE_METATYPE(Parameters)

class TestHistoryUrl : public QObject {
    Q_OBJECT

private slots:
    void sqlitePath() {
        const auto url = HistoryUrl::parse(QStringLiteral("sqlite:/var/lib/h.sqlite"), nullptr);
        QVERIFY(url);
        QCOMPARE(url->backend, HistoryUrl::Backend::Sqlite);
        QCOMPARE(url->sqlitePath, QStringLiteral("/var/lib/h.sqlite"));
        QCOMPARE(url->displayText, QStringLiteral("sqlite:/var/lib/h.sqlite"));
    }

    // libpq's URI form: the parts as libpq keywords, the password shown as *** and left out of
    // the form that settings keep.
    void postgresqlUri_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Parameters>("parameters");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("withoutPassword");
        QTest::newRow("everything")
            << QStringLiteral("postgresql://ops:s%40cr3t@db.example:5433/fleet?sslmode=require")
            << Parameters{{"host", "db.example"}, {"port", "5433"},    {"user", "ops"},
                          {"password", "s@cr3t"}, {"dbname", "fleet"}, {"sslmode", "require"}}
            << QStringLiteral("postgresql://ops:***@db.example:5433/fleet?sslmode=require")
            << QStringLiteral("postgresql://ops@db.example:5433/fleet?sslmode=require");
        QTest::newRow("all from the environment")
            << QStringLiteral("postgres://") << Parameters{} << QStringLiteral("postgres://")
            << QStringLiteral("postgres://");
        QTest::newRow("socket folder and user as query keys")
            << QStringLiteral("postgresql:///history?host=%2Frun%2Fpg&user=zuv&port=6000")
            << Parameters{{"dbname", "history"},
                          {"host", "/run/pg"},
                          {"user", "zuv"},
                          {"port", "6000"}}
            << QStringLiteral("postgresql:///history?host=%2Frun%2Fpg&user=zuv&port=6000")
            << QStringLiteral("postgresql:///history?host=%2Frun%2Fpg&user=zuv&port=6000");
        QTest::newRow("password as a query key")
            << QStringLiteral("postgresql://h/db?password=x:y@z&application_name=zuv")
            << Parameters{{"host", "h"},
                          {"dbname", "db"},
                          {"password", "x:y@z"},
                          {"application_name", "zuv"}}
            << QStringLiteral("postgresql://h/db?password=***&application_name=zuv")
            << QStringLiteral("postgresql://h/db?application_name=zuv");
        QTest::newRow("two hosts, IPv6")
            << QStringLiteral("postgresql://a:1,[::1]:2/db")
            << Parameters{{"host", "a,::1"}, {"port", "1,2"}, {"dbname", "db"}}
            << QStringLiteral("postgresql://a:1,[::1]:2/db")
            << QStringLiteral("postgresql://a:1,[::1]:2/db");
    }
    void postgresqlUri() {
        QFETCH(QString, text);
        QFETCH(Parameters, parameters);
        QFETCH(QString, display);
        QFETCH(QString, withoutPassword);
        const auto url = HistoryUrl::parse(text, nullptr);
        QVERIFY(url);
        QCOMPARE(url->backend, HistoryUrl::Backend::Postgresql);
        QCOMPARE(url->connection, text);
        QCOMPARE(url->libpqParameters, parameters);
        QCOMPARE(url->displayText, display);
        QCOMPARE(url->withoutPassword, withoutPassword);
    }

    void refused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("sqlite without a path") << QStringLiteral("sqlite:");
        QTest::newRow("other scheme") << QStringLiteral("mysql://u:pw@h/db");
        QTest::newRow("query without value") << QStringLiteral("postgresql://u:pw@h/db?sslmode");
    }
    void refused() {
        QFETCH(QString, text);
        QString error;
        QVERIFY(!HistoryUrl::parse(text, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!error.contains(QStringLiteral("pw")));
    }
};

QTEST_GUILESS_MAIN(TestHistoryUrl)
#include "test_history_url.moc"
