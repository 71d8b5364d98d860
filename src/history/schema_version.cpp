/*
 * Brings a history database's schema to the version this program writes, or checks that it already
 * is there. Both entries read the version through storedVersion. prepareSchema creates or migrates
 * only after lockSchema and a second reading, so work that another program finished meanwhile is
 * seen and not repeated. checkSchema only reports.
 */
#include "history/schema_version.h"

#include "history/history_migration.h"
#include "history/history_schema.h"

namespace {

std::optional<int> storedVersion(HistoryBackend &backend, QString *error) {
    QSqlQuery q = backend.query();
    if (!backend.exec(q, QStringLiteral("SELECT max(version) FROM history_schema"), {}, error))
        return std::nullopt;
    // No row, or only a null version (max over an empty table), means the schema table exists
    // without its version; this is treated as damage, not as an empty history.
    if (!q.next() || q.value(0).isNull()) {
        if (error)
            *error = QStringLiteral("База истории повреждена: версия её схемы не записана");
        return std::nullopt;
    }
    return q.value(0).toInt();
}

QString newerText(int version) {
    return QStringLiteral("База истории создана более новой версией программы (схема %1, эта "
                          "программа знает схему %2): она оставлена без изменений, обновите "
                          "программу")
        .arg(version)
        .arg(HistorySchemaVersion);
}

} // namespace

bool prepareSchema(HistoryBackend &backend, QString *error) {
    std::optional<bool> present = backend.hasSchema(error);
    if (!present)
        return false;
    if (!*present) {
        // Another program may be creating it right now: wait for it, then look again.
        if (!backend.lockSchema(error) || !(present = backend.hasSchema(error)))
            return false;
        // The schema is still absent under the lock, so no other program created it meanwhile, and
        // this one does.
        if (!*present)
            return createSchema(backend, error);
    }
    std::optional<int> version = storedVersion(backend, error);
    if (!version)
        return false;
    if (*version < HistorySchemaVersion) {
        // Another program may be migrating it right now: wait for it, then look again.
        if (!backend.lockSchema(error) || !(version = storedVersion(backend, error)))
            return false;
        // Only schema 1 has a migration here. The version row is updated only after the migration
        // has succeeded.
        if (*version == 1)
            return migrateToIdentifierBytes(backend, error) &&
                   backend.exec(QStringLiteral("UPDATE history_schema SET version = ?"),
                                {HistorySchemaVersion}, error);
    }
    // This is also reached when another program migrated meanwhile: the reread version is then
    // current and passes.
    if (*version > HistorySchemaVersion) {
        if (error)
            *error = newerText(*version);
        return false;
    }
    return true;
}

std::optional<bool> checkSchema(HistoryBackend &backend, QString *error) {
    const std::optional<bool> present = backend.hasSchema(error);
    // No schema at all is an empty history (false), and a failed lookup passes its nullopt on;
    // neither of them reads a version.
    if (!present || !*present)
        return present;
    const std::optional<int> version = storedVersion(backend, error);
    if (!version)
        return std::nullopt;
    if (*version > HistorySchemaVersion) {
        if (error)
            *error = newerText(*version);
        return std::nullopt;
    }
    if (*version < HistorySchemaVersion) {
        if (error)
            *error = QStringLiteral("Схема базы истории старая (%1): её обновляет команда "
                                    "history init")
                         .arg(*version);
        return std::nullopt;
    }
    return true;
}
