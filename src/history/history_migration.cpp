/*
 * Splits each identified version-1 device row among the analysers that its downloads' main data
 * name, told apart by identifier bytes and type code. The analyser of the newest download with
 * main data keeps the old row; every other one gets a new row with the same text identifier, and
 * each download moves to the row of its owner. Each record is then written again, once for every
 * analyser whose downloads hold it, with that analyser's first download holding it. Finally the
 * split rows' records are recounted, gap links that now cross device rows are cleared, and the
 * indexes by analyser and by address are created.
 */
#include "history/history_migration.h"

#include "decode/analyser_protocol.h"
#include "decode/archive_records.h"
#include "history/history_schema.h"
#include "history/main_data_facts.h"
#include "history/record_identity.h"
#include "history/store_steps.h"

#include <QHash>

#include <array>
#include <optional>
#include <vector>

namespace {

// One analyser found among the downloads of a version-1 device.
struct Analyser {
    QByteArray identifierBytes;
    int typeCode = 0;
    QString typeText;
    // The device row id: zero until keyDevice sets the version-1 row or a newly inserted one.
    qint64 device = 0;
    // Each record its downloads' answers hold (recordKey), with the first download holding it.
    QHash<QByteArray, qint64> heldRecords;
};

// A download of the device as stored; facts is none when analyserFacts finds none in its stored
// main data.
struct StoredDownload {
    qint64 id = 0;
    QString address;
    std::optional<AnalyserFacts> facts;
};

// A record's identity on its analyser as one hash key: kind, ordinal and bytes.
QByteArray recordKey(int kind, int ordinal, const QByteArray &bytes) {
    // Kind is one char and the ordinal's digits end at the ':', so ordinal 1 with bytes starting
    // "2" never meets ordinal 12: char(1) "12:" then the bytes.
    QByteArray key;
    key += char(kind);
    key += QByteArray::number(ordinal);
    key += ':';
    return key + bytes;
}

// Works on one device row within the migration's transaction; run takes the steps in order: read
// the downloads, key a row for each analyser, move the downloads, then split the records.
class DeviceSplit {
public:
    DeviceSplit(HistoryBackend &backend, qint64 device)
        : m_backend(backend)
        , m_device(device) {}

    bool run(QString *error) {
        if (!readDownloads(error))
            return false;
        // Without any main data no identifier bytes can be written to the row, so the whole
        // migration stops.
        if (m_analysers.empty()) {
            if (error)
                *error = QStringLiteral("Схема истории не обновлена: у газоанализатора «%1» нет "
                                        "ни одной выгрузки с основными данными, байты его "
                                        "идентификатора не узнать")
                             .arg(m_identifier);
            return false;
        }
        // The device row stays with the analyser of the newest download with main data: its
        // type is the one the row holds.
        m_keeper = m_ownerOf.value(m_newestIdentified);
        for (std::size_t a = 0; a < m_analysers.size(); ++a)
            if (!keyDevice(a, error))
                return false;
        // With one analyser the row only gains its bytes and type; its downloads and records
        // already belong to it.
        if (m_analysers.size() == 1)
            return true;
        // Only downloads whose owner is not the keeper are moved; owner falls back on m_keeper, so
        // this comes after it is set.
        for (const StoredDownload &download : std::as_const(m_downloads))
            if (m_analysers[owner(download)].device != m_device &&
                !m_backend.exec(QStringLiteral("UPDATE downloads SET device_id = ? WHERE id = ?"),
                                {m_analysers[owner(download)].device, download.id}, error))
                return false;
        // The held records are read after the downloads' owners are fixed, and the records are
        // split only then.
        return readHeldRecords(error) && splitRecords(error);
    }

    const std::vector<Analyser> &analysers() const { return m_analysers; }

private:
    // Reads the device's text identifier, then every one of its downloads by id, giving each with
    // main data an analyser; false when the device row is not found.
    bool readDownloads(QString *error) {
        QSqlQuery q = m_backend.query();
        if (!m_backend.exec(q, QStringLiteral("SELECT identifier FROM devices WHERE id = ?"),
                            {m_device}, error) ||
            !q.next())
            return false;
        m_identifier = q.value(0).toString();
        if (!m_backend.exec(q,
                            QStringLiteral("SELECT id, bluetooth_address, main_data FROM "
                                           "downloads WHERE device_id = ? ORDER BY id"),
                            {m_device}, error))
            return false;
        while (q.next()) {
            StoredDownload download{q.value(0).toLongLong(), q.value(1).toString(),
                                    analyserFacts(q.value(2).toByteArray())};
            // Downloads come by id, so m_newestIdentified ends as the highest id with main data.
            if (download.facts) {
                m_ownerOf.insert(download.id, analyserOf(*download.facts));
                m_newestIdentified = download.id;
            }
            m_downloads.append(download);
        }
        return true;
    }

    // A match takes the type text of the later download, since downloads come by id; an unseen
    // pair of bytes and type code is appended with no device row yet.
    std::size_t analyserOf(const AnalyserFacts &facts) {
        for (std::size_t a = 0; a < m_analysers.size(); ++a)
            if (m_analysers[a].identifierBytes == facts.identifierBytes &&
                m_analysers[a].typeCode == facts.typeCode) {
                m_analysers[a].typeText = facts.typeText;
                return a;
            }
        m_analysers.push_back({facts.identifierBytes, facts.typeCode, facts.typeText, 0, {}});
        return m_analysers.size() - 1;
    }

    // The analyser of the download: that of its main data; without, the one whose download
    // with main data from the same address came first after it, else last before it.
    std::size_t owner(const StoredDownload &download) const {
        if (download.facts)
            return m_ownerOf.value(download.id);
        // Example at one address: downloads 1 (analyser A), 2 (no main data), 3 (analyser B) give
        // 2 to B, the first later one; without 3 it goes to A, the last before; with no other at
        // its address, to the keeper.
        const StoredDownload *before = nullptr;
        for (const StoredDownload &other : m_downloads) {
            if (!other.facts || other.address != download.address)
                continue;
            if (other.id > download.id)
                return m_ownerOf.value(other.id);
            before = &other;
        }
        return before ? m_ownerOf.value(before->id) : m_keeper;
    }

    // The device row of the analyser: the version-1 row for the keeper, a new one for others.
    bool keyDevice(std::size_t a, QString *error) {
        Analyser &analyser = m_analysers[a];
        // The keeper keeps the version-1 row, which gains its identifier bytes and type.
        if (a == m_keeper) {
            analyser.device = m_device;
            return m_backend.exec(QStringLiteral("UPDATE devices SET identifier_bytes = ?, "
                                                 "type_code = ?, type_text = ? WHERE id = ?"),
                                  {analyser.identifierBytes, analyser.typeCode,
                                   boundText(analyser.typeText), m_device},
                                  error);
        }
        // Another analyser gets a new row with the same text identifier, which
        // migrateToIdentifierBytes lets stand by dropping its UNIQUE constraint first.
        QSqlQuery q = m_backend.query();
        if (!m_backend.exec(q,
                            QStringLiteral("INSERT INTO devices (identifier, identified, "
                                           "identifier_bytes, type_code, type_text) VALUES (?, "
                                           "1, ?, ?, ?) RETURNING id"),
                            {m_identifier, analyser.identifierBytes, analyser.typeCode,
                             boundText(analyser.typeText)},
                            error) ||
            !q.next())
            return false;
        analyser.device = q.value(0).toLongLong();
        return true;
    }

    // Which records each analyser's downloads hold, from their archive answers as stored.
    bool readHeldRecords(QString *error) {
        for (const StoredDownload &download : std::as_const(m_downloads)) {
            QSqlQuery q = m_backend.query();
            if (!m_backend.exec(q,
                                QStringLiteral("SELECT command, bytes FROM raw_answers WHERE "
                                               "download_id = ? ORDER BY sequence"),
                                {download.id}, error))
                return false;
            // Index 0 collects event records, 1 measurement records, in the order of the answers'
            // sequence.
            std::array<QList<QByteArray>, 2> records;
            while (q.next()) {
                const std::optional<AnalyserCommand> command =
                    commandOfWord(q.value(0).toString().toLatin1());
                // Answers of an unknown command word, and main data answers, hold no archive
                // records.
                if (!command || *command == AnalyserCommand::MainData)
                    continue;
                const ArchiveKind kind = *command == AnalyserCommand::EventArchive
                                             ? ArchiveKind::Events
                                             : ArchiveKind::Measurements;
                const QByteArray answer = q.value(1).toByteArray();
                for (const QByteArrayView record : splitArchiveBlock(kind, answer).records)
                    records[kind == ArchiveKind::Events ? 0 : 1].append(record.toByteArray());
            }
            QHash<QByteArray, qint64> &held = m_analysers[owner(download)].heldRecords;
            for (std::size_t k = 0; k < ArchiveKinds.size(); ++k)
                for (const IdentifiedRecord &record : identifiedRecords(records[k])) {
                    const QByteArray key =
                        recordKey(kindCode(ArchiveKinds[k]), record.ordinal, record.bytes);
                    if (!held.contains(key)) // downloads come by id: the first one stays
                        held.insert(key, download.id);
                }
        }
        return true;
    }

    // Every record of the device again, once for each analyser it is a record of, at its
    // place; the download that brought it to that analyser as its first.
    bool splitRecords(QString *error) {
        // Each download's owner, worked out once for the lookups of every record below.
        QHash<qint64, std::size_t> ownerOfDownload;
        for (const StoredDownload &download : std::as_const(m_downloads))
            ownerOfDownload.insert(download.id, owner(download));
        BulkRows rows{QStringLiteral("records"),
                      {QStringLiteral("device_id"), QStringLiteral("kind"), QStringLiteral("bytes"),
                       QStringLiteral("ordinal"), QStringLiteral("position"),
                       QStringLiteral("record_date"), QStringLiteral("first_download_id")},
                      {}};
        {
            QSqlQuery q = m_backend.query();
            if (!m_backend.exec(q,
                                QStringLiteral("SELECT kind, bytes, ordinal, position, "
                                               "record_date, first_download_id FROM records "
                                               "WHERE device_id = ?"),
                                {m_device}, error))
                return false;
            while (q.next()) {
                const int kind = q.value(0).toInt();
                const QByteArray bytes = q.value(1).toByteArray();
                const int ordinal = q.value(2).toInt();
                // A stored NULL date goes back in as NULL.
                const QVariant date = q.value(4).isNull() ? QVariant() : q.value(4);
                const qint64 first = q.value(5).toLongLong();
                // The analyser whose download first brought the record keeps that download as its
                // first; a download not found falls back on the keeper.
                const std::size_t bringer = ownerOfDownload.value(first, m_keeper);
                const QByteArray key = recordKey(kind, ordinal, bytes);
                // Example: a record first brought by download 5 of analyser A and also held by
                // download 8 of analyser B gives two rows, A's with 5 and B's with 8; analysers
                // holding it not at all get none.
                for (std::size_t a = 0; a < m_analysers.size(); ++a) {
                    const auto held = m_analysers[a].heldRecords.constFind(key);
                    if (a != bringer && held == m_analysers[a].heldRecords.cend())
                        continue;
                    rows.values << m_analysers[a].device << kind << bytes << ordinal
                                << q.value(3).toLongLong() << date
                                << (a == bringer ? first : *held);
                }
            }
        }
        // All the device's old rows go before the copies come back in one bulk insertion; with no
        // rows insertRows is not called.
        return m_backend.exec(QStringLiteral("DELETE FROM records WHERE device_id = ?"), {m_device},
                              error) &&
               (rows.values.isEmpty() || m_backend.insertRows(rows, error));
    }

    HistoryBackend &m_backend;
    const qint64 m_device;
    QString m_identifier;
    QList<StoredDownload> m_downloads; // by id
    std::vector<Analyser> m_analysers;
    QHash<qint64, std::size_t> m_ownerOf; // of the downloads with main data
    qint64 m_newestIdentified = 0;
    // Index in m_analysers of the analyser keeping the version-1 row.
    std::size_t m_keeper = 0;
};

} // namespace

// Within the schema's lock, as dropUnique requires; the UNIQUE constraint goes first so that split
// rows can share the text identifier.
bool migrateToIdentifierBytes(HistoryBackend &backend, QString *error) {
    if (!backend.dropUnique(QStringLiteral("devices"), QStringLiteral("identifier"), error) ||
        !backend.exec(QStringLiteral("ALTER TABLE devices ADD COLUMN identifier_bytes %1")
                          .arg(backend.bytesType()),
                      {}, error))
        return false;
    QList<qint64> devices;
    {
        QSqlQuery q = backend.query();
        // Only rows marked identified are split; the others keep the new column NULL.
        if (!backend.exec(q, QStringLiteral("SELECT id FROM devices WHERE identified = 1"), {},
                          error))
            return false;
        while (q.next())
            devices << q.value(0).toLongLong();
    }
    // Only devices split among several analysers are recounted, all of them after every split is
    // done.
    QList<qint64> counted;
    for (const qint64 device : std::as_const(devices)) {
        DeviceSplit split(backend, device);
        if (!split.run(error))
            return false;
        if (split.analysers().size() > 1)
            for (const Analyser &analyser : split.analysers())
                counted << analyser.device;
    }
    for (const qint64 device : std::as_const(counted))
        if (!StoreSteps(backend).countRecords(device, error))
            return false;
    // A split can put a download and its gap's previous download on different rows, so the gap and
    // overwritten figures are cleared there; a NULL link makes the comparison unknown and leaves
    // that row as it is.
    return backend.exec(QStringLiteral("UPDATE downloads SET gap_previous_download_id = NULL, "
                                       "overwritten_events = NULL, overwritten_measurements = "
                                       "NULL WHERE device_id <> (SELECT p.device_id FROM "
                                       "downloads p WHERE p.id = "
                                       "downloads.gap_previous_download_id)"),
                        {}, error) &&
           createSchemaObject(backend, QStringLiteral("devices_by_analyser"), error) &&
           createSchemaObject(backend, QStringLiteral("devices_by_address"), error);
}
