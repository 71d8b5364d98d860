/*
 * Carries out the database steps of storing records for an analyser. lockDevice finds or creates
 * the device row and locks it. planRecords stages identified records, matches them to stored ones
 * by bytes and ordinal, and asks placeNewRecords for positions for the rest, renumbering the
 * stored positions once when a gap is too narrow. insertRecords then writes only the new records.
 * joinAddress runs the same plan and insert over an address-only device's records, then folds that
 * device into the analyser.
 */
#include "history/store_steps.h"

#include "history/history_schema.h"

std::optional<qint64> StoreSteps::lockDevice(const AnalyserFacts *facts, const QString &address,
                                             QString *error) {
    // This is insert-then-select: the insert does nothing when the row exists, since identified
    // devices are keyed by identifier bytes and type code and unidentified ones by identifier. A
    // device already held therefore keeps its one row, and the select below finds it in both
    // cases.
    const bool added =
        facts ? m_backend.exec(QStringLiteral("INSERT INTO devices (identifier, identified, "
                                              "identifier_bytes, type_code, type_text) VALUES (?, "
                                              "1, ?, ?, ?) ON CONFLICT (identifier_bytes, "
                                              "type_code) WHERE identified = 1 DO NOTHING"),
                               {facts->identifier, facts->identifierBytes, facts->typeCode,
                                boundText(facts->typeText)},
                               error)
              : m_backend.exec(QStringLiteral("INSERT INTO devices (identifier, identified) "
                                              "VALUES (?, 0) ON CONFLICT (identifier) WHERE "
                                              "identified = 0 DO NOTHING"),
                               {address}, error);
    if (!added)
        return std::nullopt;
    QSqlQuery q = m_backend.query();
    if (!(facts ? m_backend.exec(q,
                                 QStringLiteral("SELECT id FROM devices WHERE identified = 1 AND "
                                                "identifier_bytes = ? AND type_code = ?"),
                                 {facts->identifierBytes, facts->typeCode}, error)
                : m_backend.exec(q,
                                 QStringLiteral("SELECT id FROM devices WHERE identified = 0 AND "
                                                "identifier = ?"),
                                 {address}, error)) ||
        !q.next())
        return std::nullopt;
    const qint64 id = q.value(0).toLongLong();
    q.finish();
    // The lock is taken by device id, so it can only follow the select.
    if (!m_backend.lockDevice(id, error))
        return std::nullopt;
    // The type's words are the program's: a newer one may say them better.
    if (facts && !m_backend.exec(QStringLiteral("UPDATE devices SET type_text = ? WHERE id = ?"),
                                 {boundText(facts->typeText), id}, error))
        return std::nullopt;
    return id;
}

bool StoreSteps::joinAddress(const QString &address, qint64 analyser, QString *error) {
    QSqlQuery q = m_backend.query();
    if (!m_backend.exec(q,
                        QStringLiteral("SELECT id FROM devices WHERE identifier = ? AND "
                                       "identified = 0"),
                        {address}, error))
        return false;
    // An address never stored on its own has nothing to fold in.
    if (!q.next())
        return true;
    const qint64 addressDevice = q.value(0).toLongLong();
    q.finish();
    if (!m_backend.lockDevice(addressDevice, error))
        return false;
    // Each kind's records are moved as a download would be. They are read in position order,
    // ordinals are worked out afresh over that order, they are matched against the analyser's
    // records, and the unmatched ones are inserted with their own first download.
    for (const ArchiveKind kind : ArchiveKinds) {
        QList<QByteArray> bytes;
        QList<qint64> firstDownloads;
        QSqlQuery records = m_backend.query();
        if (!m_backend.exec(records,
                            QStringLiteral("SELECT bytes, first_download_id FROM records "
                                           "WHERE device_id = ? AND kind = ? ORDER BY "
                                           "position"),
                            {addressDevice, kindCode(kind)}, error))
            return false;
        while (records.next()) {
            bytes.append(records.value(0).toByteArray());
            firstDownloads.append(records.value(1).toLongLong());
        }
        records.finish();
        const QList<IdentifiedRecord> identified = identifiedRecords(bytes);
        const std::optional<RecordPlan> plan = planRecords(analyser, kind, identified, error);
        if (!plan || !insertRecords(analyser, kind, identified, *plan, firstDownloads, error))
            return false;
    }
    // The address device's records are deleted only after every kind has been copied. Its records
    // and downloads refer to it by device_id and are cleared or moved before its row goes.
    return m_backend.exec(QStringLiteral("DELETE FROM records WHERE device_id = ?"),
                          {addressDevice}, error) &&
           m_backend.exec(QStringLiteral("UPDATE downloads SET device_id = ? WHERE "
                                         "device_id = ?"),
                          {analyser, addressDevice}, error) &&
           m_backend.exec(QStringLiteral("DELETE FROM devices WHERE id = ?"), {addressDevice},
                          error);
}

std::optional<RecordPlan> StoreSteps::planRecords(qint64 device, ArchiveKind kind,
                                                  const QList<IdentifiedRecord> &records,
                                                  QString *error) {
    // With no records, the result is an empty plan and no query is run.
    if (records.isEmpty())
        return RecordPlan{};
    bool failed = false;
    // The lookups report failure through failed rather than through their result, since nullopt
    // also means no such position; failed must therefore be checked after each use.
    const StoredPositions stored = storedPositions(device, kind, failed, error);
    // Before the analyser's first records of this kind there is nothing to match.
    const bool anyStored = stored.last().has_value();
    // Staging is needed only for matching, and only when something is stored.
    if (failed || (anyStored && !stage(records, error)))
        return std::nullopt;
    // There are at most two rounds. The second follows a renumbering, which rewrites the stored
    // positions, so the matches are read again instead of being reused.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QList<std::optional<qint64>> matched(records.size());
        RecordPlan plan;
        if (anyStored) {
            // CROSS JOIN: SQLite then walks the staged records and looks each up in the
            // records' key (without figures of the tables it may choose the other way).
            QSqlQuery q = m_backend.query();
            if (!m_backend.exec(q,
                                QStringLiteral("SELECT s.seq, r.position FROM staged_records "
                                               "s CROSS JOIN records r WHERE r.device_id = "
                                               "? AND r.kind = ? AND r.bytes = s.bytes AND "
                                               "r.ordinal = s.ordinal"),
                                {device, kindCode(kind)}, error))
                return std::nullopt;
            while (q.next()) {
                // seq is the record's index in the download, so each match lands in its own slot.
                matched[q.value(0).toLongLong()] = q.value(1).toLongLong();
                ++plan.matched;
            }
        }
        const std::optional<QList<qint64>> positions = placeNewRecords(matched, stored);
        // placeNewRecords may have run lookups that failed, and its answer would then rest on
        // missing positions.
        if (failed)
            return std::nullopt;
        if (positions) {
            // newRecords lists the unmatched indices in ascending order, the same order in which
            // placeNewRecords gives their positions, so newRecords[k] goes to newPositions[k].
            for (qsizetype i = 0; i < matched.size(); ++i)
                if (!matched[i])
                    plan.newRecords.append(i);
            plan.newPositions = *positions;
            return plan;
        }
        // A second round that still does not fit ends in the error below, because renumbering
        // again would give the same positions.
        if (attempt == 0 && !renumber(device, kind, error))
            return std::nullopt;
    }
    if (error)
        *error = QStringLiteral("Записи выгрузки не поместились между записями истории");
    return std::nullopt;
}

bool StoreSteps::insertRecords(qint64 device, ArchiveKind kind,
                               const QList<IdentifiedRecord> &records, const RecordPlan &plan,
                               const QList<qint64> &firstDownloads, QString *error) {
    BulkRows rows{QStringLiteral("records"),
                  {QStringLiteral("device_id"), QStringLiteral("kind"), QStringLiteral("bytes"),
                   QStringLiteral("ordinal"), QStringLiteral("position"),
                   QStringLiteral("record_date"), QStringLiteral("first_download_id")},
                  {}};
    rows.values.reserve(plan.newRecords.size() * rows.columns.size());
    for (qsizetype k = 0; k < plan.newRecords.size(); ++k) {
        const qsizetype i = plan.newRecords[k];
        // record_date is left null when the record's date bytes are not a date.
        const std::optional<QDate> date = recordDate(kind, records[i].bytes);
        // firstDownloads holds either one id shared by all records or one per record indexed like
        // records, as joinAddress passes it.
        rows.values << device << kindCode(kind) << records[i].bytes << records[i].ordinal
                    << plan.newPositions[k] << (date ? QVariant(*date) : QVariant())
                    << firstDownloads[firstDownloads.size() == 1 ? 0 : i];
    }
    // When nothing is new, insertRows is not called.
    return rows.values.isEmpty() || m_backend.insertRows(rows, error);
}

bool StoreSteps::stage(const QList<IdentifiedRecord> &records, QString *error) {
    // The table is emptied after it is declared, so rows staged by an earlier call on the same
    // connection cannot match this one.
    if (!m_backend.exec(m_backend.temporaryTable(QStringLiteral("staged_records"),
                                                 QStringLiteral("seq INTEGER, bytes %1, "
                                                                "ordinal INTEGER")
                                                     .arg(m_backend.bytesType())),
                        {}, error) ||
        !m_backend.exec(m_backend.emptyTable(QStringLiteral("staged_records")), {}, error))
        return false;
    BulkRows rows{QStringLiteral("staged_records"),
                  {QStringLiteral("seq"), QStringLiteral("bytes"), QStringLiteral("ordinal")},
                  {}};
    rows.values.reserve(records.size() * 3);
    // seq is the index into records, which the matching query returns to place each match.
    for (qsizetype i = 0; i < records.size(); ++i)
        rows.values << qint64(i) << records[i].bytes << records[i].ordinal;
    return m_backend.insertRows(rows, error);
}

StoredPositions StoreSteps::storedPositions(qint64 device, ArchiveKind kind, bool &failed,
                                            QString *error) {
    // Every lookup is filtered by device and kind, with a given position bound third. Through the
    // captured reference to failed, the returned lookups are tied to the caller's variable and
    // must not be used after it is gone.
    auto lookUp = [this, device, kind, &failed, error](const QString &sql,
                                                       std::optional<qint64> position) {
        QVariantList values{device, kindCode(kind)};
        if (position)
            values << *position;
        QSqlQuery q = m_backend.query();
        if (!m_backend.exec(q, sql, values, error)) {
            failed = true;
            return std::optional<qint64>();
        }
        // No row, or a null max or min over no records, means there is no such position.
        if (!q.next() || q.value(0).isNull())
            return std::optional<qint64>();
        return std::optional(q.value(0).toLongLong());
    };
    return {
        [lookUp](qint64 p) {
            return lookUp(QStringLiteral("SELECT max(position) FROM records WHERE "
                                         "device_id = ? AND kind = ? AND position < ?"),
                          p);
        },
        [lookUp](qint64 p) {
            return lookUp(QStringLiteral("SELECT min(position) FROM records WHERE "
                                         "device_id = ? AND kind = ? AND position > ?"),
                          p);
        },
        [lookUp] {
            return lookUp(QStringLiteral("SELECT max(position) FROM records WHERE "
                                         "device_id = ? AND kind = ?"),
                          std::nullopt);
        },
    };
}

bool StoreSteps::renumber(qint64 device, ArchiveKind kind, QString *error) {
    // Rewrites this kind's positions for the device to 1, 2, 3 and so on times PositionStep, in
    // their present order, so order is kept and each gap is PositionStep wide. Positions 5, 6 and
    // 7 become 1048576, 2097152 and 3145728.
    return m_backend.exec(
        QStringLiteral("UPDATE records SET position = ranked.rank * %1 FROM (SELECT %2 AS "
                       "row, row_number() OVER (ORDER BY position) AS rank FROM records "
                       "WHERE device_id = ? AND kind = ?) AS ranked WHERE records.%2 = "
                       "ranked.row")
            .arg(PositionStep)
            .arg(m_backend.rowIdentifier()),
        {device, kindCode(kind)}, error);
}

bool StoreSteps::countRecords(qint64 device, QString *error) {
    // Both counters are recounted from the records rather than adjusted, so they match whatever
    // the steps above inserted or deleted.
    return m_backend.exec(QStringLiteral("UPDATE devices SET events = (SELECT count(*) FROM "
                                         "records WHERE device_id = ? AND kind = ?), "
                                         "measurements = (SELECT count(*) FROM records WHERE "
                                         "device_id = ? AND kind = ?) WHERE id = ?"),
                          {device, EventKind, device, MeasurementKind, device}, error);
}
