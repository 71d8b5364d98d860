#include "history/history_backend.h"
#include "history/sqlite_access.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <QThread>
#include <sqlite3.h>

namespace {

// One database file; every store is one IMMEDIATE transaction, so writers queue on SQLite's
// write lock (waiting up to the busy timeout) and readers go on beside them (write-ahead log).
// synchronous=FULL: each committed store is on the disk before the store reports success.
struct SqliteBackend final : HistoryBackend {
    sqlite3 *connection = nullptr;
    QString path; // the file, as the URL names it

    QString keyType() const override { return QStringLiteral("INTEGER PRIMARY KEY"); }
    QString bytesType() const override { return QStringLiteral("BLOB"); }
    QString dateType() const override {
        return QStringLiteral("TEXT"); // ISO 8601, so that text order is date order
    }
    QString rowIdentifier() const override { return QStringLiteral("rowid"); }
    QString hexText(const QString &bytes) const override {
        return QStringLiteral("hex(%1)").arg(bytes);
    }
    QString timestampType() const override { return QStringLiteral("TEXT"); }

    bool beginWrite(QString *error) override {
        return exec(QStringLiteral("BEGIN IMMEDIATE"), {}, error);
    }
    bool lockSchema(QString *) override { return true; }
    bool lockDevice(qint64, QString *) override { return true; }
    QString schemaTableCount() const override {
        return QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                              "name = 'history_schema'");
    }
    QString schemaObjectNames() const override {
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'index')");
    }
    // The table's rows wait in a copy while the table is made anew from its own CREATE
    // statement without the word. Dropping it orphans the rows that refer to it: the foreign
    // keys are checked at the commit, by when every row is back under its own key.
    bool dropUnique(const QString &table, const QString &column, QString *error) override {
        QSqlQuery q = query();
        if (!exec(q,
                  QStringLiteral("SELECT type, sql FROM sqlite_master WHERE tbl_name = ? AND "
                                 "sql IS NOT NULL ORDER BY type = 'table' DESC"),
                  {table}, error))
            return false;
        QStringList statements; // the table's first, then its indexes and triggers
        while (q.next())
            statements << q.value(1).toString();
        q.finish();
        const QRegularExpression unique(
            QStringLiteral("([(,]\\s*%1\\s[^,]*?)\\s+UNIQUE\\b").arg(column));
        if (statements.isEmpty() || !statements[0].contains(unique)) {
            if (error)
                *error = QStringLiteral("В таблице %1 истории у столбца %2 нет ограничения UNIQUE")
                             .arg(table, column);
            return false;
        }
        statements[0].replace(unique, QStringLiteral("\\1"));
        const QString copy = QStringLiteral("zuv_rebuilt_%1").arg(table);
        if (!exec(QStringLiteral("PRAGMA defer_foreign_keys = ON"), {}, error) ||
            !exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM %2").arg(copy, table), {},
                  error) ||
            !exec(QStringLiteral("DROP TABLE %1").arg(table), {}, error))
            return false;
        for (const QString &statement : std::as_const(statements))
            if (!exec(statement, {}, error))
                return false;
        return exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(table, copy), {},
                    error) &&
               exec(QStringLiteral("DROP TABLE %1").arg(copy), {}, error);
    }
    QString emptyTable(const QString &name) const override {
        return QStringLiteral("DELETE FROM %1").arg(name); // SQLite frees the pages
    }
    // One statement prepared once and run per row on SQLite's own handle: Qt's driver costs
    // several times SQLite's work per row.
    bool insertRows(const BulkRows &rows, QString *error) override {
        QStringList marks;
        for (qsizetype i = 0; i < rows.columns.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(rows.table, rows.columns.join(u','), marks.join(u','))
                                   .toUtf8();
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &statement, nullptr) !=
            SQLITE_OK)
            return nativeFailure(statement, error);
        const qsizetype width = rows.columns.size();
        for (qsizetype row = 0; row < rows.rowCount(); ++row) {
            for (qsizetype i = 0; i < width; ++i)
                bind(statement, int(i + 1), rows.values[row * width + i]);
            if (sqlite3_step(statement) != SQLITE_DONE)
                return nativeFailure(statement, error);
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        return true;
    }
    // Rows walked on SQLite's own handle too: through Qt's driver a million records cost
    // several times SQLite's own work.
    bool walkRows(const QString &sql, const QVariantList &values, const BytesVisitor &visit,
                  QString *error) override {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &statement,
                               nullptr) != SQLITE_OK)
            return nativeFailure(statement, error);
        for (qsizetype i = 0; i < values.size(); ++i)
            bind(statement, int(i + 1), values[i]);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            // The column's bytes stay SQLite's until the next step: seen, not copied.
            const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, 0));
            if (!visit(QByteArray::fromRawData(bytes, sqlite3_column_bytes(statement, 0))))
                break;
        }
        if (step != SQLITE_ROW && step != SQLITE_DONE)
            return nativeFailure(statement, error);
        sqlite3_finalize(statement);
        return true;
    }
    // The values as Qt's driver binds them, so that both compare alike.
    static void bind(sqlite3_stmt *statement, int at, const QVariant &value) {
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(statement, at);
            return;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            sqlite3_bind_blob64(statement, at, bytes.constData(), sqlite3_uint64(bytes.size()),
                                SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::Int:
        case QMetaType::LongLong:
            sqlite3_bind_int64(statement, at, value.toLongLong());
            return;
        case QMetaType::QDateTime:
            bindText(statement, at, value.toDateTime().toString(Qt::ISODateWithMs));
            return;
        default:
            bindText(statement, at, value.toString());
        }
    }
    static void bindText(sqlite3_stmt *statement, int at, const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text64(statement, at, utf8.constData(), sqlite3_uint64(utf8.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    bool nativeFailure(sqlite3_stmt *statement, QString *error) {
        const int code = sqlite3_errcode(connection);
        const QString reason = QString::fromUtf8(sqlite3_errmsg(connection));
        sqlite3_finalize(statement);
        if (error)
            *error = code == SQLITE_BUSY || code == SQLITE_LOCKED
                         ? QStringLiteral("База истории занята другой записью дольше %1 с")
                               .arg(LockWaitSeconds)
                         : failure(QStringLiteral("Ошибка базы истории"), reason);
        return false;
    }
    bool isBusy(const QSqlError &sqlError) const override {
        // SQLITE_BUSY and SQLITE_LOCKED
        return sqlError.nativeErrorCode() == u"5" || sqlError.nativeErrorCode() == u"6";
    }
    // SQLite's quick check: every page of the file read and its structure checked (not the
    // indexes against their tables). A damaged file may also fail the check itself.
    bool isIntact(QString *error) override {
        QSqlQuery q = query();
        QStringList problems;
        if (!q.exec(QStringLiteral("PRAGMA quick_check(5)")))
            problems << describe(q.lastError());
        // Each answer row may hold several lines, under a "*** in database main ***" heading.
        while (q.next())
            for (const QString &line : q.value(0).toString().split(u'\n'))
                if (line != u"ok" && !line.startsWith(u'*'))
                    problems << line;
        if (problems.isEmpty())
            return true;
        if (error)
            *error = QStringLiteral("Файл истории %1 повреждён (проверка SQLite: %2); в него не "
                                    "пишется ничего, чтобы не испортить его сильнее. Сохраните "
                                    "этот файл как есть для разбора, возьмите историю из "
                                    "резервной копии или выберите новый файл истории")
                         .arg(path, problems.join(QStringLiteral("; ")));
        return false;
    }
};

// Puts the file in write-ahead-log mode (kept in the file, so once is enough). SQLite answers a
// program that changes the mode while another one holds the file "busy" at once, without its
// busy timeout: such a program tries again until the timeout has passed.
bool useWriteAheadLog(SqliteBackend &backend, QString *error) {
    QDeadlineTimer deadline(HistoryBackend::LockWaitSeconds * 1000);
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

std::unique_ptr<HistoryBackend> HistoryBackend::openSqlite(const HistoryUrl &url,
                                                           HistoryAccess access, QString *error) {
    auto backend = std::make_unique<SqliteBackend>();
    backend->path = url.sqlitePath;
    if (!backend->addConnection(QStringLiteral("QSQLITE"), QStringLiteral("libqt6sql6-sqlite"),
                                error))
        return nullptr;
    const std::optional<QString> uri = sqliteOpeningUri(url.sqlitePath, access, error);
    if (!uri)
        return nullptr;
    backend->db.setDatabaseName(*uri);
    // The URI's mode says whether the file may be created or written.
    backend->db.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(LockWaitSeconds * 1000));
    if (!backend->db.open()) {
        if (error)
            *error = backend->failure(
                QStringLiteral("Не удалось открыть базу истории %1").arg(url.displayText),
                backend->db.lastError().text());
        return nullptr;
    }
    const QVariant handle = backend->db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
        backend->connection = *static_cast<sqlite3 *const *>(handle.data());
    if (!backend->connection) {
        if (error)
            *error = QStringLiteral("Драйвер SQLite для Qt не дал соединения SQLite");
        return nullptr;
    }
    // SQLite opens any file and finds out only at the first read that it is no database.
    {
        QSqlQuery probe = backend->query();
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            if (error)
                *error = probe.lastError().nativeErrorCode() == QString::number(SQLITE_NOTADB)
                             ? backend->failure(QStringLiteral("Файл %1 не является базой истории")
                                                    .arg(url.sqlitePath),
                                                probe.lastError().databaseText())
                             : backend->describe(probe.lastError());
            return nullptr;
        }
    }
    // Reading refuses every statement that would write.
    if (access == HistoryAccess::Read) {
        if (!backend->exec(QStringLiteral("PRAGMA query_only = ON"), {}, error))
            return nullptr;
        return backend;
    }
    if (!useWriteAheadLog(*backend, error))
        return nullptr;
    for (const QString &pragma :
         {QStringLiteral("PRAGMA synchronous = FULL"), QStringLiteral("PRAGMA foreign_keys = ON")})
        if (!backend->exec(pragma, {}, error))
            return nullptr;
    return backend;
}
