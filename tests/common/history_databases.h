#pragma once

#include "history/history_url.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

// Fresh, empty histories for the tests and the benchmark: an SQLite file in a temporary
// folder, or a database of its own on the throw-away PostgreSQL cluster whose socket folder
// ZUV_TEST_PG_DIR names (started by tests/history/pg_cluster.sh).
class TestHistories {
public:
    // "sqlite" or "postgresql"; an empty text and a failed check when the backend is missing.
    QString newUrl(const QString &backend) {
        const QString name = QStringLiteral("zuv_history_%1_%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(++m_count);
        if (backend == u"sqlite")
            return QStringLiteral("sqlite:") + m_folder.filePath(name + QStringLiteral(".sqlite"));
        const QString dir = qEnvironmentVariable("ZUV_TEST_PG_DIR");
        if (dir.isEmpty()) {
            qWarning("ZUV_TEST_PG_DIR names no PostgreSQL cluster (tests/history/pg_cluster.sh)");
            return {};
        }
        if (!exec(adminUrl(), QStringLiteral("CREATE DATABASE %1").arg(name)))
            return {};
        return QStringLiteral("postgresql:///%1?host=%2&user=postgres").arg(name, dir);
    }

    static QString adminUrl() {
        return QStringLiteral("postgresql:///postgres?host=%1&user=postgres")
            .arg(qEnvironmentVariable("ZUV_TEST_PG_DIR"));
    }

    // Runs one statement outside the store, on a connection of its own; the first row's first
    // value through *value.
    static bool exec(const QString &urlText, const QString &sql, QVariant *value = nullptr) {
        const std::optional<HistoryUrl> url = HistoryUrl::parse(urlText, nullptr);
        if (!url)
            return false;
        const QString connection = QStringLiteral("zuv_test_raw");
        bool done = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(url->backend == HistoryUrl::Backend::Sqlite
                                                            ? QStringLiteral("QSQLITE")
                                                            : QStringLiteral("QPSQL"),
                                                        connection);
            if (url->backend == HistoryUrl::Backend::Sqlite) {
                db.setDatabaseName(url->sqlitePath);
            } else {
                QStringList options;
                for (const auto &[key, v] : url->libpqParameters)
                    options << key + u'=' + v;
                db.setConnectOptions(options.join(u';'));
            }
            if (db.open()) {
                QSqlQuery q(db);
                done = q.exec(sql);
                if (!done)
                    qWarning() << sql << q.lastError().text();
                if (done && value)
                    *value = q.next() ? q.value(0) : QVariant();
            } else {
                qWarning() << db.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return done;
    }

    static qint64 count(const QString &url, const QString &table) {
        QVariant value;
        if (!exec(url, QStringLiteral("SELECT count(*) FROM %1").arg(table), &value))
            return -1;
        return value.toLongLong();
    }

private:
    QTemporaryDir m_folder;
    int m_count = 0;
};
