#include "history/history_backend.h"

#include <QAtomicInteger>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {

// One database file; every store is one IMMEDIATE transaction, so writers queue on SQLite's
// write lock (waiting up to the busy timeout) and readers go on beside them (write-ahead log).
// synchronous=FULL: each committed store is on the disk before the store reports success.
struct SqliteBackend final : HistoryStore::Backend {
    QString keyType() const override { return QStringLiteral("INTEGER PRIMARY KEY"); }
    QString bytesType() const override { return QStringLiteral("BLOB"); }
    QString dateType() const override {
        return QStringLiteral("TEXT"); // ISO 8601, so that text order is date order
    }
    QString timestampType() const override { return QStringLiteral("TEXT"); }

    bool beginWrite(QString *error) override {
        return exec(QStringLiteral("BEGIN IMMEDIATE"), {}, error);
    }
    bool lockSchema(QString *) override { return true; }
    bool lockDevice(qint64, QString *) override { return true; }
    std::optional<bool> hasSchema(QString *error) override {
        QSqlQuery q = query();
        if (!exec(q,
                  QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                 "name = 'history_schema'"),
                  {}, error) ||
            !q.next())
            return std::nullopt;
        return q.value(0).toInt() > 0;
    }
    QString temporaryTable(const QString &name, const QString &columns) const override {
        return QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(name, columns);
    }
    bool insertRows(const BulkRows &rows, QString *error) override {
        QStringList marks;
        for (qsizetype i = 0; i < rows.columns.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery q = query();
        if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(rows.table, rows.columns.join(u','), marks.join(u',')))) {
            if (error)
                *error = describe(q.lastError());
            return false;
        }
        const qsizetype width = rows.columns.size();
        for (qsizetype row = 0; row < rows.rowCount(); ++row) {
            for (qsizetype i = 0; i < width; ++i)
                q.bindValue(int(i), rows.values[row * width + i]);
            if (!q.exec()) {
                if (error)
                    *error = describe(q.lastError());
                return false;
            }
        }
        return true;
    }
    bool isBusy(const QSqlError &sqlError) const override {
        // SQLITE_BUSY and SQLITE_LOCKED
        return sqlError.nativeErrorCode() == u"5" || sqlError.nativeErrorCode() == u"6";
    }
    bool analyse(const QString &, QString *) override { return true; }
};

QAtomicInteger<quint64> connectionCount;

// Puts the file in write-ahead-log mode (kept in the file, so once is enough). SQLite answers a
// program that changes the mode while another one holds the file "busy" at once, without its
// busy timeout: such a program tries again until the timeout has passed.
bool useWriteAheadLog(SqliteBackend &backend, QString *error) {
    QDeadlineTimer deadline(HistoryStore::Backend::LockWaitSeconds * 1000);
    for (;;) {
        QSqlQuery q = backend.query();
        if (q.exec(QStringLiteral("PRAGMA journal_mode = WAL")) && q.next() &&
            q.value(0).toString() == u"wal")
            return true;
        if (!backend.isBusy(q.lastError()) || deadline.hasExpired()) {
            if (error)
                *error = q.lastError().isValid()
                             ? backend.describe(q.lastError())
                             : QStringLiteral("Файл истории не переходит в режим журнала WAL");
            return false;
        }
        QThread::msleep(20);
    }
}

} // namespace

std::unique_ptr<HistoryStore::Backend> HistoryStore::Backend::openSqlite(const HistoryUrl &url,
                                                                         QString *error) {
    auto backend = std::make_unique<SqliteBackend>();
    const QString name = QStringLiteral("zuv_history_sqlite_%1").arg(++connectionCount);
    backend->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (!backend->db.isValid()) {
        if (error)
            *error = QStringLiteral("Нет драйвера SQLite для Qt (пакет libqt6sql6-sqlite)");
        return nullptr;
    }
    QDir().mkpath(QFileInfo(url.sqlitePath).absolutePath());
    backend->db.setDatabaseName(url.sqlitePath);
    backend->db.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(LockWaitSeconds * 1000));
    if (!backend->db.open()) {
        if (error)
            *error =
                backend->failure(QStringLiteral("Не открыть базу истории %1").arg(url.displayText),
                                 backend->db.lastError().text());
        return nullptr;
    }
    if (!useWriteAheadLog(*backend, error))
        return nullptr;
    for (const QString &pragma :
         {QStringLiteral("PRAGMA synchronous = FULL"), QStringLiteral("PRAGMA foreign_keys = ON")})
        if (!backend->exec(pragma, {}, error))
            return nullptr;
    return backend;
}
