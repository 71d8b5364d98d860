#include "history/history_backend.h"

#include <QAtomicInteger>
#include <QSqlError>

namespace {

// Connections are named apart: several stores may be open at once, on several threads.
QAtomicInteger<quint64> connectionCount;

} // namespace

HistoryBackend::~HistoryBackend() {
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

bool HistoryBackend::addConnection(const QString &driver, const QString &package, QString *error) {
    db = QSqlDatabase::addDatabase(driver, QStringLiteral("zuv_history_%1").arg(++connectionCount));
    if (db.isValid())
        return true;
    if (error)
        *error =
            QStringLiteral("Нет драйвера Qt %1 для базы истории (пакет %2)").arg(driver, package);
    return false;
}

std::optional<bool> HistoryBackend::hasSchema(QString *error) {
    QSqlQuery q = query();
    if (!exec(q, schemaTableCount(), {}, error) || !q.next())
        return std::nullopt;
    return q.value(0).toInt() > 0;
}

QString HistoryBackend::temporaryTable(const QString &name, const QString &columns) {
    return QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(name, columns);
}

bool HistoryBackend::commit(QString *error) {
    if (db.commit())
        return true;
    if (error)
        *error = describe(db.lastError());
    rollback();
    return false;
}

void HistoryBackend::rollback() {
    db.rollback();
}

QSqlQuery HistoryBackend::query() const {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    return q;
}

bool HistoryBackend::exec(QSqlQuery &q, const QString &sql, const QVariantList &values,
                          QString *error) {
    // A statement without values is sent as it is: PostgreSQL prepares only queries.
    if (values.isEmpty()) {
        if (q.exec(sql))
            return true;
        if (error)
            *error = describe(q.lastError());
        return false;
    }
    if (!q.prepare(sql)) {
        if (error)
            *error = describe(q.lastError());
        return false;
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        q.bindValue(int(i), values[i]);
    if (q.exec())
        return true;
    if (error)
        *error = describe(q.lastError());
    return false;
}

QString HistoryBackend::describe(const QSqlError &sqlError) const {
    if (isBusy(sqlError))
        return QStringLiteral("База истории занята другой записью дольше %1 с")
            .arg(LockWaitSeconds);
    // The driver's words (in the program's language) first, then the database's own, line by
    // line. Qt's PostgreSQL driver ends the server's text with "(SQLSTATE)", a bare "()" when
    // the connection is gone: no words of anyone's.
    const QString driver = sqlError.driverText().trimmed();
    QString databaseText = sqlError.databaseText().trimmed();
    if (const QString code = u'(' + sqlError.nativeErrorCode() + u')'; databaseText.endsWith(code))
        databaseText.chop(code.size());
    QStringList lines;
    for (const QString &line : databaseText.split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    const QString database = lines.join(u'\n');
    // Qt's driver gives no words at all once it has closed a connection the server ended.
    if (driver.isEmpty() && database.isEmpty())
        return QStringLiteral("Ошибка базы истории: соединение с базой закрыто");
    return failure(QStringLiteral("Ошибка базы истории"),
                   driver.isEmpty() || database.isEmpty()
                       ? driver + database
                       : driver + QStringLiteral(": ") + database);
}

bool HistoryBackend::exec(const QString &sql, const QVariantList &values, QString *error) {
    QSqlQuery q = query();
    return exec(q, sql, values, error);
}

QString HistoryBackend::failure(const QString &doing, const QString &reason) const {
    QString text = doing + QStringLiteral(": ") + reason.trimmed();
    for (const QString &secret : secrets)
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    return text;
}
