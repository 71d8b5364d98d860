#include "history/history_schema.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The one schema of both databases; %KEY%, %BYTES%, %DATE% and %TIMESTAMP% are the backend's
// column types. Codes: devices.identified 0 or 1; records.kind 1 events, 2 measurements.
const char *const kSchema[] = {
    "CREATE TABLE history_schema (version INTEGER NOT NULL)",

    // An analyser by the identifier's bytes and the type code of its main data (the text of the
    // identifier, as the tables show it, may read alike for different bytes), or a Bluetooth
    // address whose downloads came without main data (identified = 0) until they are joined to
    // their analyser.
    "CREATE TABLE devices ("
    " id %KEY%,"
    " identifier TEXT NOT NULL," // the text as the device table shows it, or the address
    " identified INTEGER NOT NULL,"
    " type_code INTEGER,"
    " type_text TEXT,"
    " events BIGINT NOT NULL DEFAULT 0,"
    " measurements BIGINT NOT NULL DEFAULT 0,"
    " identifier_bytes %BYTES%)", // as the main data sends them; NULL for an address
    "CREATE UNIQUE INDEX devices_by_analyser ON devices (identifier_bytes, type_code) WHERE "
    "identified = 1",
    "CREATE UNIQUE INDEX devices_by_address ON devices (identifier) WHERE identified = 0",

    // One command's download over one connection, as it was read.
    "CREATE TABLE downloads ("
    " id %KEY%,"
    " device_id BIGINT NOT NULL REFERENCES devices (id),"
    " fingerprint %BYTES% NOT NULL UNIQUE," // SHA-256 of the download as read
    " host_time_utc %TIMESTAMP% NOT NULL,"
    " utc_offset_seconds INTEGER NOT NULL,"
    " program_version TEXT NOT NULL,"
    " command TEXT NOT NULL,"
    " outcome TEXT NOT NULL,"
    " bluetooth_name TEXT NOT NULL,"
    " bluetooth_address TEXT NOT NULL,"
    " main_data %BYTES%," // the main-data answer as decoded; NULL when it did not come
    " events INTEGER NOT NULL,"
    " measurements INTEGER NOT NULL,"
    " new_events INTEGER NOT NULL,"
    " new_measurements INTEGER NOT NULL,"
    // The record numbers at both ends of each archive, for the gaps between downloads.
    " first_event_number INTEGER,"
    " last_event_number INTEGER,"
    " first_measurement_number INTEGER,"
    " last_measurement_number INTEGER,"
    // Records overwritten since the previous download, when the two share nothing.
    " gap_previous_download_id BIGINT REFERENCES downloads (id),"
    " overwritten_events INTEGER,"
    " overwritten_measurements INTEGER)",
    "CREATE INDEX downloads_by_device ON downloads (device_id, host_time_utc)",

    // The main data's channels, decoded; limits are the analyser's words (NULL: not set),
    // scaled by the resolution code's factor.
    "CREATE TABLE channels ("
    " download_id BIGINT NOT NULL REFERENCES downloads (id),"
    " channel INTEGER NOT NULL," // from 1, in the analyser's order
    " gas_code INTEGER NOT NULL,"
    " range_word INTEGER NOT NULL,"
    " resolution_code INTEGER NOT NULL,"
    " unit_code INTEGER NOT NULL,"
    " lower_threshold INTEGER,"
    " upper_threshold INTEGER,"
    " stel INTEGER,"
    " twa INTEGER,"
    " days_to_calibration INTEGER NOT NULL,"
    " sensor_identifier TEXT NOT NULL,"
    " state INTEGER NOT NULL," // 0: switched on
    " PRIMARY KEY (download_id, channel))",

    // The two tables of many rows per download have no foreign keys: checked row by row, they
    // cost more than the rows themselves. Only the store writes them, in its download's
    // transaction.
    //
    // Every answer exactly as it arrived: its notifications' sizes and statuses ("20 20 7",
    // "0!1" for an error-status notification without bytes), their bytes concatenated, and
    // the SHA-256 of those bytes.
    "CREATE TABLE raw_answers ("
    " download_id BIGINT NOT NULL,"
    " sequence INTEGER NOT NULL,"
    " command TEXT NOT NULL,"
    " notifications TEXT NOT NULL,"
    " bytes %BYTES% NOT NULL,"
    " sha256 %BYTES% NOT NULL,"
    " PRIMARY KEY (download_id, sequence))",

    // Each archive record once: its bytes with the ordinal of their occurrence (the record's
    // key), at a position in the analyser's order (wide steps, so that records of later
    // downloads fit between).
    "CREATE TABLE records ("
    " device_id BIGINT NOT NULL,"
    " kind INTEGER NOT NULL,"
    " bytes %BYTES% NOT NULL,"
    " ordinal INTEGER NOT NULL,"
    " position BIGINT NOT NULL,"
    " record_date %DATE%," // NULL when the date bytes are not a date
    " first_download_id BIGINT NOT NULL)",
    "CREATE UNIQUE INDEX records_identity ON records (device_id, kind, bytes, ordinal)",
    "CREATE INDEX records_order ON records (device_id, kind, position)",
    "CREATE INDEX records_by_date ON records (device_id, kind, record_date)",
};

QString statement(const HistoryBackend &backend, const char *text) {
    return QString::fromLatin1(text)
        .replace(QStringLiteral("%KEY%"), backend.keyType())
        .replace(QStringLiteral("%BYTES%"), backend.bytesType())
        .replace(QStringLiteral("%DATE%"), backend.dateType())
        .replace(QStringLiteral("%TIMESTAMP%"), backend.timestampType());
}

// What a statement of the schema creates: "TABLE" or "INDEX" and its name.
std::pair<QString, QString> createdObject(const char *text) {
    static const QRegularExpression created(
        QStringLiteral("^CREATE (?:UNIQUE )?(TABLE|INDEX) (\\w+)"));
    const QRegularExpressionMatch match = created.match(QLatin1StringView(text));
    return {match.captured(1), match.captured(2)};
}

} // namespace

bool createSchema(HistoryBackend &backend, QString *error) {
    for (const char *text : kSchema)
        if (!backend.exec(statement(backend, text), {}, error))
            return false;
    return backend.exec(QStringLiteral("INSERT INTO history_schema (version) VALUES (?)"),
                        {HistorySchemaVersion}, error);
}

bool createSchemaObject(HistoryBackend &backend, const QString &name, QString *error) {
    for (const char *text : kSchema)
        if (createdObject(text).second == name)
            return backend.exec(statement(backend, text), {}, error);
    if (error)
        *error = QStringLiteral("В схеме истории нет %1").arg(name);
    return false;
}

bool checkSchemaComplete(HistoryBackend &backend, QString *error) {
    QSqlQuery q = backend.query();
    if (!backend.exec(q, backend.schemaObjectNames(), {}, error))
        return false;
    QStringList present;
    while (q.next())
        present << q.value(0).toString();
    QStringList missing;
    for (const char *text : kSchema) {
        const auto [kind, name] = createdObject(text);
        if (!present.contains(name))
            missing << (kind == u"TABLE" ? QStringLiteral("таблицы %1")
                                         : QStringLiteral("индекса %1"))
                           .arg(name);
    }
    if (missing.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("В базе истории нет %1: её схему изменили помимо программы, "
                                "история не готова (восстановите базу из резервной копии)")
                     .arg(missing.join(QStringLiteral(", ")));
    return false;
}
