#pragma once

#include "history/history_access.h"
#include "history/history_url.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// A text as a value to bind: Qt's drivers bind a null QString as NULL, where a text is meant.
inline QString boundText(const QString &value) {
    return value.isNull() ? QStringLiteral("") : value;
}

// Rows for one bulk insertion, row after row, each with a value for every column in order.
struct BulkRows {
    QString table;
    QStringList columns;
    QVariantList values;

    qsizetype rowCount() const { return columns.isEmpty() ? 0 : values.size() / columns.size(); }
};

// What differs between the two databases: connecting, the column types of the one schema,
// how a store's transaction serialises with other programs', and bulk insertion. Everything
// else is the same SQL on both.
struct HistoryBackend {
    virtual ~HistoryBackend();

    // How long a store waits for another one in progress before it fails.
    static constexpr int LockWaitSeconds = 10;

    // The connection, open; used on the thread that opened it only.
    QSqlDatabase db;
    // Texts that must never appear in a message (the password).
    QStringList secrets;

    // Adds a connection of its own through this Qt SQL driver (not yet open); false, naming the
    // Debian package that brings the driver, when the driver is missing.
    bool addConnection(const QString &driver, const QString &package, QString *error);

    // The schema's column types: an integer key the database assigns, raw bytes, a calendar
    // date and a moment in time.
    virtual QString keyType() const = 0;
    virtual QString bytesType() const = 0;
    virtual QString dateType() const = 0;
    virtual QString timestampType() const = 0;
    // The hidden column that tells a table's rows apart (the records table has no key column).
    virtual QString rowIdentifier() const = 0;
    // The SQL of the bytes of an expression as upper-case hexadecimal text ("0930FF"): the
    // records' date and time bytes are binary-coded decimal, so that their text sorts as they
    // do, and it compares with bound texts alike on both databases.
    virtual QString hexText(const QString &bytes) const = 0;

    // Starts a transaction that writes: SQLite takes the write lock at once (waiting for
    // another writer up to its busy timeout); PostgreSQL bounds its lock waits.
    virtual bool beginWrite(QString *error) = 0;
    // Held until the transaction ends: only one program at a time creates or migrates the
    // schema (SQLite's write lock already is that).
    virtual bool lockSchema(QString *error) = 0;
    // Locks the device row for the rest of the transaction, so that one analyser's stores run
    // one after the other (SQLite's write lock already is that).
    virtual bool lockDevice(qint64 deviceId, QString *error) = 0;
    // Whether the history's version table exists, as the count of tables that this query of
    // the database's own catalogue finds.
    std::optional<bool> hasSchema(QString *error);
    virtual QString schemaTableCount() const = 0;
    // The query of the database's own catalogue that names every table and index of the
    // history's schema (and any other beside them).
    virtual QString schemaObjectNames() const = 0;
    // Within the schema's lock: drops the UNIQUE constraint that the table's CREATE statement
    // gave the column, keeping its rows and other tables' references to them (SQLite cannot
    // drop a constraint: it makes the table anew, with its indexes).
    virtual bool dropUnique(const QString &table, const QString &column, QString *error) = 0;
    // The SQL that creates a temporary table for this connection (kept across transactions),
    // and the SQL that empties it for the next use, giving its space back.
    static QString temporaryTable(const QString &name, const QString &columns);
    virtual QString emptyTable(const QString &name) const = 0;
    // Inserts the rows within the current transaction.
    virtual bool insertRows(const BulkRows &rows, QString *error) = 0;
    // Runs a query whose rows hold one value, bytes, and hands them to the visitor in order
    // until it returns false; memory stays bounded however many rows there are. The bytes may
    // be the database's own, valid during the visitor's call only. Outside a transaction only.
    using BytesVisitor = std::function<bool(const QByteArray &bytes)>;
    virtual bool walkRows(const QString &sql, const QVariantList &values, const BytesVisitor &visit,
                          QString *error) = 0;
    // Whether the failure is a wait for another program's lock that ran out.
    virtual bool isBusy(const QSqlError &sqlError) const = 0;
    // Whether the database's own check finds it whole; false, with the damage in words, when
    // it does not. Reads what the database has to (SQLite: the whole file).
    virtual bool isIntact(QString *error) = 0;

    bool commit(QString *error);
    void rollback();

    // A prepared statement on this connection; QSqlQuery's own forward-only mode is set.
    QSqlQuery query() const;
    // Prepares and runs the statement with its values bound in order.
    bool exec(QSqlQuery &query, const QString &sql, const QVariantList &values, QString *error);
    bool exec(const QString &sql, const QVariantList &values, QString *error);
    // The text of a failed statement, without any secret.
    QString describe(const QSqlError &sqlError) const;
    // The text of a failure, without any secret, starting with what was being done.
    QString failure(const QString &doing, const QString &reason) const;

    static std::unique_ptr<HistoryBackend> openSqlite(const HistoryUrl &url, HistoryAccess access,
                                                      QString *error);
    static std::unique_ptr<HistoryBackend> openPostgresql(const HistoryUrl &url,
                                                          HistoryAccess access, QString *error);
};
