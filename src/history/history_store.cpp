/*
 * Stores analyser downloads in the history database and reads them back: device lists, downloads,
 * main data, and the records of a device by kind, date or event code. The backend opened by open
 * hides SQLite or PostgreSQL, and the store keeps only it and m_checkedIntact, which makes the
 * integrity check run once per connection before its first write. store validates every record
 * before touching the database. It then runs one write transaction: lock the device, detect a
 * download stored before, join an address-only device, find the previous download for the
 * overwritten gap, plan and insert records, and commit. The readers first resolve the caller's
 * text to exactly one stored device through storedDevice.
 */
#include "history/history_store.h"

#include "decode/analyser_protocol.h"
#include "decode/date_texts.h"
#include "decode/field_codecs.h"
#include "history/device_reference.h"
#include "history/history_backend.h"
#include "history/history_schema.h"
#include "history/main_data_facts.h"
#include "history/raw_answers.h"
#include "history/record_identity.h"
#include "history/schema_version.h"
#include "history/store_steps.h"

#include <QCryptographicHash>
#include <QMap>

#include <algorithm>
#include <array>

namespace {

// How commands and outcomes are written in the downloads table.
constexpr std::array<const char *, 4> kCommandCodes = {"main", "events", "measurements", "all"};
// Both arrays are indexed by the enum's value when written (codes[int(enum)]) and turned back by
// position in enumOfCode. Their order must follow Download::Command and Download::Outcome, or
// stored rows would read back as other values.
constexpr std::array<const char *, 5> kOutcomeCodes = {"complete", "stopped", "link-lost",
                                                       "analyser-silent", "failed"};

// Linear search for the code's position, which becomes the enum value; for example "stopped" gives
// Enum(1). A code no entry matches gives otherwise.
template <typename Enum, std::size_t N>
Enum enumOfCode(const std::array<const char *, N> &codes, const QString &code, Enum otherwise) {
    for (std::size_t i = 0; i < N; ++i)
        if (code == QLatin1StringView(codes[i]))
            return Enum(i);
    return otherwise;
}

// An empty optional binds as a null QVariant, which is SQL NULL, so missing record numbers, limits
// and gaps stay NULL rather than 0.
QVariant optionalValue(const std::optional<int> &value) {
    return value ? QVariant(*value) : QVariant();
}

// SQLite gives the ISO text it keeps, PostgreSQL a date-time.
QDateTime utcTime(const QVariant &value) {
    // Both branches end in UTC, so times read from either backend compare and format alike; a NULL
    // value, such as the newest download time of a device without downloads, gives an invalid
    // time.
    const QDateTime time = value.typeId() == QMetaType::QString
                               ? QDateTime::fromString(value.toString(), Qt::ISODateWithMs)
                               : value.toDateTime();
    return time.toUTC();
}

// The host's local time of a download, as people read it.
QString localTimeText(const QDateTime &utc, int offsetSeconds) {
    // Uses the offset recorded with the download, not the reader's zone, so the text shows the
    // host's clock as it was at that download.
    return dateTimeMinutesText(utc.toOffsetFromUtc(offsetSeconds));
}

// The columns labelOf reads, from devices d.
constexpr const char *kLabelColumns =
    "d.identifier, d.identified, d.identifier_bytes, d.type_code, (SELECT count(*) FROM devices "
    "o WHERE o.identifier = d.identifier), (SELECT count(*) FROM devices o WHERE "
    "o.identifier_bytes = d.identifier_bytes)";

// Reads the six kLabelColumns values starting at `at`: identifier, identified, bytes, type code,
// and the counts of devices sharing the text and sharing the bytes. An address device is shown by
// its address. For an identified one, deviceLabel is told whether the text is shared (count above
// 1, e.g. two analysers whose bytes read as the same text) and whether the bytes are shared.
QString labelOf(const QSqlQuery &q, int at) {
    const QString identifier = q.value(at).toString();
    return q.value(at + 1).toInt() == 0
               ? identifier
               : deviceLabel(identifier, q.value(at + 2).toByteArray(), q.value(at + 3).toInt(),
                             q.value(at + 4).toInt() > 1, q.value(at + 5).toInt() > 1);
}

// id is the devices row key that the readers use in their own queries; summary is what callers
// see.
struct StoredDevice {
    qint64 id = 0;
    HistoryStore::DeviceSummary summary;
};

// The devices the condition on devices d selects, identified ones first, by identifier.
std::optional<QList<StoredDevice>> deviceRows(HistoryBackend &backend, const QString &condition,
                                              const QVariantList &values, QString *error) {
    // Columns 0 to 6 are the summary's own, and the kLabelColumns start at 7, which labelOf(q, 7)
    // below relies on. The condition is pasted into the SQL text while its values are bound.
    // Sorting identified DESC puts analysers (1) before addresses (0).
    QSqlQuery q = backend.query();
    if (!backend.exec(
            q,
            QStringLiteral(
                "SELECT d.id, d.type_text, d.events, d.measurements, "
                "(SELECT count(*) FROM downloads WHERE device_id = d.id), "
                "(SELECT w.bluetooth_name FROM downloads w WHERE w.device_id = d.id ORDER BY "
                "w.host_time_utc DESC, w.id DESC LIMIT 1), "
                "(SELECT max(w.host_time_utc) FROM downloads w WHERE w.device_id = d.id), %1 "
                "FROM devices d WHERE %2 ORDER BY d.identified DESC, d.identifier, "
                "d.identifier_bytes, d.type_code")
                .arg(QLatin1StringView(kLabelColumns), condition),
            values, error))
        return std::nullopt;
    QList<StoredDevice> devices;
    while (q.next()) {
        StoredDevice stored{q.value(0).toLongLong(), {}};
        HistoryStore::DeviceSummary &device = stored.summary;
        device.type = q.value(1).toString();
        device.events = q.value(2).toLongLong();
        device.measurements = q.value(3).toLongLong();
        device.downloads = q.value(4).toInt();
        device.bluetoothName = q.value(5).toString();
        device.lastDownloadUtc = utcTime(q.value(6));
        // Columns 7 to 10 are the first four label columns, read here as plain fields; labelOf
        // reads 7 to 12.
        device.identifier = q.value(7).toString();
        device.identified = q.value(8).toInt() != 0;
        device.identifierBytes = q.value(9).toByteArray();
        device.typeCode = q.value(10).toInt();
        device.label = labelOf(q, 7);
        devices.append(stored);
    }
    return devices;
}

// The devices the text may name (HistoryStore::findDevice).
std::optional<QList<StoredDevice>> devicesNamed(HistoryBackend &backend, const QString &device,
                                                QString *error) {
    // When the text parses as a bytes reference, only identified devices are matched, on bytes and
    // on the type code when one is given. Otherwise three lookups run in turn: identifier text
    // (which is the address for address devices), then a label as a list shows it, then a
    // Bluetooth name or address from any download.
    const std::optional<BytesReference> bytes = parseBytesReference(device);
    if (!bytes) {
        std::optional<QList<StoredDevice>> found =
            deviceRows(backend, QStringLiteral("d.identifier = ?"), {device}, error);
        // Else the text as a list showed it, the bytes after an identifier that several share.
        if (found && found->isEmpty() &&
            (found = deviceRows(backend, QStringLiteral("1 = 1"), {}, error)))
            found->removeIf(
                [&](const StoredDevice &stored) { return stored.summary.label != device; });
        // Else the Bluetooth name or address the analyser had at any of its downloads.
        if (found && found->isEmpty())
            found = deviceRows(backend,
                               QStringLiteral("d.id IN (SELECT w.device_id FROM downloads w WHERE "
                                              "w.bluetooth_name = ? OR "
                                              "upper(w.bluetooth_address) = upper(?))"),
                               {device, device}, error);
        // Each fallback runs only when the step before succeeded and found nothing; a failed query
        // leaves nullopt, which skips the rest and is returned with its error.
        return found;
    }
    // Without a type code the same bytes may match analysers of several types, which storedDevice
    // then reports as ambiguous.
    QString condition = QStringLiteral("d.identified = 1 AND d.identifier_bytes = ?");
    QVariantList values{bytes->identifierBytes};
    if (bytes->typeCode) {
        condition += QStringLiteral(" AND d.type_code = ?");
        values << *bytes->typeCode;
    }
    return deviceRows(backend, condition, values, error);
}

// Why `device` names no one analyser: every stored analyser it may mean, each with the
// reference that names it alone.
QString ambiguousDeviceText(const QString &device,
                            const QList<HistoryStore::DeviceSummary> &candidates) {
    // Picks the heading: a bytes reference is tested first; otherwise the text counts as an
    // identifier when any candidate's identifier or label equals it, and else as a Bluetooth name
    // or address.
    const bool byIdentifier =
        std::any_of(candidates.cbegin(), candidates.cend(), [&](const auto &candidate) {
            return candidate.identifier == device || candidate.label == device;
        });
    QStringList lines{
        (parseBytesReference(device)
             ? QStringLiteral("Байты идентификатора %1 у газоанализаторов истории разных типов; "
                              "укажите один байтами с кодом типа:")
         : byIdentifier
             ? QStringLiteral("«%1» — идентификатор нескольких газоанализаторов истории (его "
                              "текст — десятичные числа байтов подряд); укажите один байтами "
                              "идентификатора:")
             : QStringLiteral("«%1» — имя или адрес Bluetooth нескольких газоанализаторов "
                              "истории; укажите один байтами идентификатора:"))
            .arg(device)};
    for (const HistoryStore::DeviceSummary &candidate : candidates) {
        // The type code is added to a candidate's reference only when another candidate has the
        // same bytes. Two candidates with different bytes are each named by bytes alone, while two
        // sharing bytes each get bytes plus their type code.
        const bool bytesShared =
            std::count_if(candidates.cbegin(), candidates.cend(), [&](const auto &other) {
                return other.identifierBytes == candidate.identifierBytes;
            }) > 1;
        lines << QStringLiteral("  --device %1 (байты %2, %3)")
                     .arg(bytesReference(candidate.identifierBytes,
                                         bytesShared ? std::optional(candidate.typeCode)
                                                     : std::nullopt),
                          hexBytesText(candidate.identifierBytes),
                          candidate.type.isEmpty()
                              ? QStringLiteral("тип %1").arg(candidate.typeCode)
                              : candidate.type);
    }
    return lines.join(u'\n');
}

// The stored device that the text names; nullopt with the reason when the history cannot be
// read, does not know it or holds several that it may mean.
std::optional<StoredDevice> storedDevice(HistoryBackend &backend, const QString &device,
                                         QString *error) {
    // nullopt means the schema could not be read; false means the history has no schema yet and is
    // treated as empty, so every name is reported unknown.
    const std::optional<bool> present = checkSchema(backend, error);
    if (!present)
        return std::nullopt;
    // An empty history knows none.
    const std::optional<QList<StoredDevice>> found =
        *present ? devicesNamed(backend, device, error) : QList<StoredDevice>();
    if (!found)
        return std::nullopt;
    // Exactly one match is the answer. None gives the not-stored reason, and several give the list
    // of candidates; either way nullopt is returned, and the reason is written only when error is
    // given.
    if (found->size() == 1)
        return found->front();
    if (error) {
        QList<HistoryStore::DeviceSummary> candidates;
        for (const StoredDevice &stored : std::as_const(*found))
            candidates << stored.summary;
        *error = candidates.isEmpty()
                     ? QStringLiteral("Газоанализатор «%1» не записан в базу истории").arg(device)
                     : ambiguousDeviceText(device, candidates);
    }
    return std::nullopt;
}

// The columns mainDataRows reads, from devices d and downloads w.
const QString kMainDataColumns =
    QLatin1StringView(kLabelColumns) +
    QStringLiteral(", w.id, w.host_time_utc, w.utc_offset_seconds, w.main_data");

// The type is that of the download's own main data: the devices row holds the type of the
// download stored last, which need not be the newest (a file imported late).
QList<MainDataRecord> mainDataRows(QSqlQuery &q) {
    // Columns 0 to 5 are kLabelColumns and 6 to 9 the download's. When the main data cannot be
    // decoded by analyserFacts, the type is left empty and the record is still returned.
    QList<MainDataRecord> records;
    while (q.next()) {
        MainDataRecord record;
        record.device = labelOf(q, 0);
        record.downloadId = q.value(6).toLongLong();
        record.hostTimeUtc = utcTime(q.value(7));
        record.utcOffsetSeconds = q.value(8).toInt();
        record.answer = q.value(9).toByteArray();
        if (const std::optional<AnalyserFacts> facts = analyserFacts(record.answer))
            record.type = facts->typeText;
        records.append(record);
    }
    return records;
}

} // namespace

// Takes ownership of the backend; every query of the store goes through it.
HistoryStore::HistoryStore(std::unique_ptr<HistoryBackend> backend)
    : m_backend(std::move(backend)) {}

HistoryStore::~HistoryStore() = default;

// The URL's backend kind chooses the opener, and access is passed on. On failure the opener's
// error is left in error and nullptr is returned.
std::unique_ptr<HistoryStore> HistoryStore::open(const HistoryUrl &url, QString *error,
                                                 Access access) {
    std::unique_ptr<HistoryBackend> backend =
        url.backend == HistoryUrl::Backend::Sqlite
            ? HistoryBackend::openSqlite(url, access, error)
            : HistoryBackend::openPostgresql(url, access, error);
    if (!backend)
        return nullptr;
    return std::unique_ptr<HistoryStore>(new HistoryStore(std::move(backend)));
}

// Only success is cached, so a failed check stays false and runs again at the next write.
bool HistoryStore::checkIntact(QString *error) {
    // SQLite's check reads the whole file (0.6 s for a million events, growing with the file):
    // once per connection, before its first write.
    if (!m_checkedIntact)
        m_checkedIntact = m_backend->isIntact(error);
    return m_checkedIntact;
}

// Schema preparation and the completeness check share one write transaction, and commit is reached
// only when both succeed; any false returns early without committing.
bool HistoryStore::init(QString *error) {
    if (!checkIntact(error))
        return false;
    WriteTransaction transaction(*m_backend);
    return transaction.begin(error) && prepareSchema(*m_backend, error) &&
           checkSchemaComplete(*m_backend, error) && transaction.commit(error);
}

// Every record of both archives is checked before the database is touched, and the first fault
// ends the store with that fault as the reason.
std::optional<HistoryStore::StoreReport> HistoryStore::store(const Download &download,
                                                             QString *error) {
    const std::array<const QList<QByteArray> *, 2> archives{&download.events,
                                                            &download.measurements};
    for (std::size_t k = 0; k < ArchiveKinds.size(); ++k)
        for (const QByteArray &record : *archives[k])
            if (const std::optional<QString> fault = recordFault(ArchiveKinds[k], record)) {
                if (error)
                    *error = *fault;
                return std::nullopt;
            }
    // A download whose main data decode is stored under its analyser; otherwise it is stored under
    // its Bluetooth address, and with neither it is refused.
    const std::optional<AnalyserFacts> facts = analyserFacts(download.mainDataAnswer);
    StoreReport report;
    report.identified = facts.has_value();
    report.device = facts ? facts->identifier : download.bluetoothAddress;
    report.alreadyStored = false;
    if (report.device.isEmpty()) {
        if (error)
            *error = QStringLiteral(
                "нет ни основных данных, ни адреса Bluetooth, чтобы узнать газоанализатор");
        return std::nullopt;
    }
    // The fingerprint is the unique key of downloads, and it is how a download stored before is
    // recognised below.
    const QByteArray fingerprint = downloadFingerprint(download);
    const std::array<QList<IdentifiedRecord>, 2> records{identifiedRecords(download.events),
                                                         identifiedRecords(download.measurements)};
    // Held in UTC to match host_time_utc in the comparison with the previous download and in the
    // inserted row.
    const QDateTime hostTime = download.hostTimeUtc.toUTC();

    // Every step writes into the local reason, so the steps always have a string; this copies it
    // out only when the caller asked for one.
    auto failed = [&](QString *reason) {
        if (error)
            *error = *reason;
        return std::nullopt;
    };
    QString reason;
    if (!checkIntact(&reason))
        return failed(&reason);
    WriteTransaction transaction(*m_backend);
    if (!transaction.begin(&reason) || !prepareSchema(*m_backend, &reason))
        return failed(&reason);
    StoreSteps steps(*m_backend);
    // nullptr facts means the device is looked up or added by its address; the id returned is the
    // devices row that every later step writes under.
    const std::optional<qint64> device =
        steps.lockDevice(facts ? &*facts : nullptr, download.bluetoothAddress, &reason);
    if (!device)
        return failed(&reason);

    // The same download stored before (by this program or another at the same moment).
    {
        // A match reports the device the earlier copy was stored under, which may differ from the
        // one just resolved, with alreadyStored set and no rows written.
        QSqlQuery q = m_backend->query();
        if (!m_backend->exec(q,
                             QStringLiteral("SELECT d.identifier, d.identified FROM downloads w "
                                            "JOIN devices d ON d.id = w.device_id WHERE "
                                            "w.fingerprint = ?"),
                             {fingerprint}, &reason))
            return failed(&reason);
        if (q.next()) {
            report.device = q.value(0).toString();
            report.identified = q.value(1).toInt() != 0;
            report.alreadyStored = true;
            return report; // the transaction rolls back the device row it may have added
        }
    }
    // Only an identified download that also carries an address joins, so that the address-only
    // device of that address can be joined to this analyser, as the devices table describes.
    if (facts && !download.bluetoothAddress.isEmpty() &&
        !steps.joinAddress(download.bluetoothAddress, *device, &reason))
        return failed(&reason);

    // The previous download of the analyser, for the records overwritten since.
    std::optional<qint64> previous;
    std::array<std::optional<int>, 2> previousLast;
    {
        QSqlQuery q = m_backend->query();
        // Only strictly earlier host times count, ties broken by the highest id, so a file
        // imported late is compared with the download before it in time rather than the one stored
        // last.
        if (!m_backend->exec(q,
                             QStringLiteral("SELECT id, last_event_number, "
                                            "last_measurement_number FROM downloads WHERE "
                                            "device_id = ? AND host_time_utc < ? ORDER BY "
                                            "host_time_utc DESC, id DESC LIMIT 1"),
                             {*device, hostTime}, &reason))
            return failed(&reason);
        if (q.next()) {
            previous = q.value(0).toLongLong();
            // A NULL last number (that archive was empty or not read at the previous download)
            // leaves previousLast empty, and no gap is computed for that kind.
            for (int k = 0; k < 2; ++k)
                if (!q.value(1 + k).isNull())
                    previousLast[k] = q.value(1 + k).toInt();
        }
    }

    std::array<RecordPlan, 2> plans;
    std::array<std::optional<int>, 2> first;
    std::array<std::optional<int>, 2> last;
    std::array<std::optional<int>, 2> overwritten;
    for (std::size_t k = 0; k < ArchiveKinds.size(); ++k) {
        // The plan says how many of the download's records are already stored (matched) and which
        // are new; the same plan is used for the insert below.
        const std::optional<RecordPlan> plan =
            steps.planRecords(*device, ArchiveKinds[k], records[k], &reason);
        if (!plan)
            return failed(&reason);
        plans[k] = *plan;
        // An empty archive keeps its first and last numbers NULL and never yields a gap.
        if (archives[k]->isEmpty())
            continue;
        first[k] = recordNumber(archives[k]->first());
        last[k] = recordNumber(archives[k]->last());
        // Nothing in common with what is stored, and the numbers jumped: the analyser's ring
        // overwrote records nobody downloaded.
        if (plan->matched == 0 && previousLast[k]) {
            // Record numbers wrap at 65536. With previousLast 65530 and first 5, the result is (5
            // - 65530 - 1 + 65536) % 65536 = 10, the numbers 65531 to 65535 and 0 to 4; a first
            // number just after previousLast gives 0, and no gap is recorded.
            const int skipped = (*first[k] - *previousLast[k] - 1 + 65536) % 65536;
            if (skipped > 0)
                overwritten[k] = skipped;
        }
    }
    report.newEvents = int(plans[0].newRecords.size());
    report.newMeasurements = int(plans[1].newRecords.size());
    report.overwrittenEvents = overwritten[0];
    report.overwrittenMeasurements = overwritten[1];

    qint64 downloadId = 0;
    {
        QSqlQuery q = m_backend->query();
        // A gap can only have been found when previousLast was read, and that happens only
        // together with previous, so *previous is set whenever gap is true.
        const bool gap = overwritten[0] || overwritten[1];
        // RETURNING gives the new id in the same statement. Main data is stored only when it
        // decoded, so an undecodable answer is kept as NULL, and the command and outcome go in as
        // their codes from the arrays above.
        if (!m_backend->exec(
                q,
                QStringLiteral(
                    "INSERT INTO downloads (device_id, fingerprint, host_time_utc, "
                    "utc_offset_seconds, program_version, command, outcome, bluetooth_name, "
                    "bluetooth_address, main_data, events, measurements, new_events, "
                    "new_measurements, first_event_number, last_event_number, "
                    "first_measurement_number, last_measurement_number, "
                    "gap_previous_download_id, overwritten_events, overwritten_measurements) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                    "RETURNING id"),
                {*device,
                 fingerprint,
                 hostTime,
                 download.utcOffsetSeconds,
                 boundText(download.programVersion),
                 QString::fromLatin1(kCommandCodes[int(download.command)]),
                 QString::fromLatin1(kOutcomeCodes[int(download.outcome)]),
                 boundText(download.bluetoothName),
                 boundText(download.bluetoothAddress),
                 facts ? QVariant(download.mainDataAnswer) : QVariant(),
                 qint64(download.events.size()),
                 qint64(download.measurements.size()),
                 report.newEvents,
                 report.newMeasurements,
                 optionalValue(first[0]),
                 optionalValue(last[0]),
                 optionalValue(first[1]),
                 optionalValue(last[1]),
                 gap ? QVariant(*previous) : QVariant(),
                 optionalValue(overwritten[0]),
                 optionalValue(overwritten[1])},
                &reason) ||
            !q.next())
            return failed(&reason);
        downloadId = q.value(0).toLongLong();
    }

    // Channels are numbered from 1 in the decoded order; absent limits bind as NULL. Nothing is
    // inserted when the main data list no channels.
    if (facts) {
        BulkRows channels{QStringLiteral("channels"),
                          {QStringLiteral("download_id"), QStringLiteral("channel"),
                           QStringLiteral("gas_code"), QStringLiteral("range_word"),
                           QStringLiteral("resolution_code"), QStringLiteral("unit_code"),
                           QStringLiteral("lower_threshold"), QStringLiteral("upper_threshold"),
                           QStringLiteral("stel"), QStringLiteral("twa"),
                           QStringLiteral("days_to_calibration"),
                           QStringLiteral("sensor_identifier"), QStringLiteral("state")},
                          {}};
        for (qsizetype j = 0; j < facts->channels.size(); ++j) {
            const ChannelFacts &c = facts->channels[j];
            channels.values << downloadId << int(j + 1) << c.gasCode << c.rangeWord
                            << c.resolutionCode << c.unitCode << optionalValue(c.lowerThreshold)
                            << optionalValue(c.upperThreshold) << optionalValue(c.stel)
                            << optionalValue(c.twa) << c.daysToCalibration << c.sensorIdentifier
                            << c.state;
        }
        if (!channels.values.isEmpty() && !m_backend->insertRows(channels, &reason))
            return failed(&reason);
    }

    // Sequence counts from 1 in arrival order. Bytes are the notifications concatenated, with the
    // SHA-256 of exactly those bytes, and notificationLayout keeps their sizes and statuses.
    BulkRows answers{QStringLiteral("raw_answers"),
                     {QStringLiteral("download_id"), QStringLiteral("sequence"),
                      QStringLiteral("command"), QStringLiteral("notifications"),
                      QStringLiteral("bytes"), QStringLiteral("sha256")},
                     {}};
    // values is flat, row after row, so one row takes columns.size() entries.
    answers.values.reserve(download.answers.size() * answers.columns.size());
    for (qsizetype i = 0; i < download.answers.size(); ++i) {
        const Download::Answer &answer = download.answers[i];
        const QByteArray bytes = concatenatedBytes(answer.notifications);
        answers.values << downloadId << qint64(i + 1)
                       << QString::fromLatin1(commandWord(answer.command))
                       << notificationLayout(answer.notifications) << bytes
                       << QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    }
    if (!answers.values.isEmpty() && !m_backend->insertRows(answers, &reason))
        return failed(&reason);

    // Records go in only after the download row exists, since each new record names the download
    // that first brought it.
    for (std::size_t k = 0; k < ArchiveKinds.size(); ++k)
        if (!steps.insertRecords(*device, ArchiveKinds[k], records[k], plans[k], {downloadId},
                                 &reason))
            return failed(&reason);
    // The count runs inside the same transaction as the rows above; commit is reached only when
    // every step succeeded.
    if (!steps.countRecords(*device, &reason) || !transaction.commit(&reason))
        return failed(&reason);
    return report;
}

// An identified device is always named by bytes with its type code, unlike the ambiguity list,
// which adds the code only when bytes are shared; an address device is named by its address.
QString HistoryStore::DeviceSummary::reference() const {
    return identified ? bytesReference(identifierBytes, typeCode) : identifier;
}

// A history without a schema gives an empty list rather than an error.
std::optional<QList<HistoryStore::DeviceSummary>> HistoryStore::devices(QString *error) {
    const std::optional<bool> present = checkSchema(*m_backend, error);
    if (!present)
        return std::nullopt;
    QList<DeviceSummary> devices;
    if (!*present)
        return devices;
    const std::optional<QList<StoredDevice>> rows =
        deviceRows(*m_backend, QStringLiteral("1 = 1"), {}, error);
    if (!rows)
        return std::nullopt;
    for (const StoredDevice &row : *rows)
        devices.append(row.summary);
    return devices;
}

std::optional<HistoryStore::DeviceSummary> HistoryStore::findDevice(const QString &device,
                                                                    QString *error) {
    const std::optional<StoredDevice> found = storedDevice(*m_backend, device, error);
    if (!found)
        return std::nullopt;
    return found->summary;
}

// Downloads come oldest first. The LEFT JOIN finds the previous download only where a gap was
// recorded, and the gap text is built from the overwritten counts, which are non-NULL only for
// those downloads.
std::optional<QList<HistoryStore::DownloadSummary>> HistoryStore::downloads(const QString &device,
                                                                            QString *error) {
    const std::optional<StoredDevice> found = storedDevice(*m_backend, device, error);
    if (!found)
        return std::nullopt;
    const qint64 deviceId = found->id;
    QList<DownloadSummary> downloads;
    QSqlQuery q = m_backend->query();
    if (!m_backend->exec(
            q,
            QStringLiteral(
                "SELECT w.id, w.host_time_utc, w.utc_offset_seconds, w.program_version, "
                "w.command, w.outcome, w.bluetooth_name, w.bluetooth_address, w.events, "
                "w.measurements, w.new_events, w.new_measurements, w.overwritten_events, "
                "w.overwritten_measurements, p.host_time_utc, p.utc_offset_seconds "
                "FROM downloads w "
                "LEFT JOIN downloads p ON p.id = w.gap_previous_download_id "
                "WHERE w.device_id = ? ORDER BY w.host_time_utc, w.id"),
            {deviceId}, error))
        return std::nullopt;
    while (q.next()) {
        DownloadSummary summary;
        summary.id = q.value(0).toLongLong();
        summary.hostTimeUtc = utcTime(q.value(1));
        summary.utcOffsetSeconds = q.value(2).toInt();
        summary.programVersion = q.value(3).toString();
        // A code no entry matches reads as Command{}, the value 0, which is the command written as
        // "main"; an unknown outcome reads as Failed.
        summary.command = enumOfCode(kCommandCodes, q.value(4).toString(), Download::Command{});
        summary.outcome =
            enumOfCode(kOutcomeCodes, q.value(5).toString(), Download::Outcome::Failed);
        summary.bluetoothName = q.value(6).toString();
        summary.bluetoothAddress = q.value(7).toString();
        summary.events = q.value(8).toInt();
        summary.measurements = q.value(9).toInt();
        summary.newEvents = q.value(10).toInt();
        summary.newMeasurements = q.value(11).toInt();
        QStringList lost;
        // For example, 12 overwritten events give "событий — около 12"; the count is the number
        // jump, so it is only approximate.
        if (!q.value(12).isNull())
            lost << QStringLiteral("событий — около %1").arg(q.value(12).toInt());
        if (!q.value(13).isNull())
            lost << QStringLiteral("измерений — около %1").arg(q.value(13).toInt());
        if (!lost.isEmpty())
            summary.gapText = QStringLiteral("Между выгрузками %1 и %2 перезаписано записей: %3")
                                  .arg(localTimeText(utcTime(q.value(14)), q.value(15).toInt()),
                                       localTimeText(summary.hostTimeUtc, summary.utcOffsetSeconds),
                                       lost.join(QStringLiteral(", ")));
        downloads.append(summary);
    }
    return downloads;
}

// Only downloads that carried decoded main data are listed, oldest first, each typed by its own
// answer.
std::optional<QList<MainDataRecord>> HistoryStore::mainDataHistory(const QString &device,
                                                                   QString *error) {
    const std::optional<StoredDevice> found = storedDevice(*m_backend, device, error);
    if (!found)
        return std::nullopt;
    const qint64 deviceId = found->id;
    QSqlQuery q = m_backend->query();
    if (!m_backend->exec(q,
                         QStringLiteral("SELECT %1 FROM downloads w JOIN devices d ON d.id = "
                                        "w.device_id WHERE w.device_id = ? AND w.main_data IS "
                                        "NOT NULL ORDER BY w.host_time_utc, w.id")
                             .arg(kMainDataColumns),
                         {deviceId}, error))
        return std::nullopt;
    return mainDataRows(q);
}

// Address-only devices are left out, and so are identified devices whose downloads never had main
// data, since their newest id is NULL and joins no download.
std::optional<QList<MainDataRecord>> HistoryStore::calibrationMainData(QString *error) {
    const std::optional<bool> present = checkSchema(*m_backend, error);
    if (!present)
        return std::nullopt;
    if (!*present)
        return QList<MainDataRecord>();
    // The earlier main data are read only where the newest counts 0 on a channel (as its
    // decoded channels say): a fleet's due list then reads one row per analyser as a rule, and
    // the downloads of the others are not looked at.
    QSqlQuery q = m_backend->query();
    // The newest main data of each analyser always comes back. If any of its channels shows 0 days
    // to calibration, every earlier main data of that analyser comes back too, ordered by device,
    // then time.
    if (!m_backend->exec(
            q,
            QStringLiteral(
                "WITH newest AS (SELECT d.id AS device_id, (SELECT x.id FROM downloads x WHERE "
                "x.device_id = d.id AND x.main_data IS NOT NULL ORDER BY x.host_time_utc DESC, "
                "x.id DESC LIMIT 1) AS download_id FROM devices d WHERE d.identified = 1), "
                "wanted AS (SELECT download_id FROM newest UNION ALL SELECT w.id FROM newest n "
                "JOIN downloads w ON w.device_id = n.device_id WHERE EXISTS (SELECT 1 FROM "
                "channels c WHERE c.download_id = n.download_id AND c.days_to_calibration = 0) "
                "AND w.id <> n.download_id AND w.main_data IS NOT NULL) "
                "SELECT %1 FROM wanted s JOIN downloads w ON w.id = s.download_id JOIN devices d "
                "ON d.id = w.device_id ORDER BY d.identifier, d.identifier_bytes, d.type_code, "
                "w.host_time_utc, w.id")
                .arg(kMainDataColumns),
            {}, error))
        return std::nullopt;
    return mainDataRows(q);
}

namespace {

// The condition on the records' dates, from..to both inclusive, and its values.
void boundDates(QString &sql, QVariantList &values, std::optional<QDate> from,
                std::optional<QDate> to) {
    // Either bound excludes records with a NULL date, since comparisons with NULL never hold; with
    // no bounds they are kept.
    if (from) {
        sql += QStringLiteral(" AND record_date >= ?");
        values << *from;
    }
    if (to) {
        sql += QStringLiteral(" AND record_date <= ?");
        values << *to;
    }
}

// A code or a time as the hexadecimal text of its bytes (HistoryBackend::hexText).
QString hexOf(const QByteArray &bytes) {
    // Matches the text form HistoryBackend::hexText gives in SQL, so codes compare as text in both
    // backends.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

} // namespace

// An empty code list selects nothing, so it returns true without visiting any record. Each code
// becomes one byte, so only its low eight bits count; for example 18 is compared as "12".
bool HistoryStore::forEachEvent(const QString &device, const QList<int> &codes,
                                std::optional<QDate> from, std::optional<QDate> to,
                                const RecordVisitor &visit, QString *error) {
    const std::optional<StoredDevice> found = storedDevice(*m_backend, device, error);
    if (!found)
        return false;
    if (codes.isEmpty())
        return true;
    QStringList marks;
    QVariantList values{found->id, kindCode(ArchiveKind::Events)};
    for (const int code : codes) {
        marks << QStringLiteral("?");
        values << hexOf(QByteArray(1, char(code)));
    }
    // The code is the event record's third byte.
    QString sql =
        QStringLiteral("SELECT bytes FROM records WHERE device_id = ? AND kind = ? AND "
                       "%1 IN (%2)")
            .arg(m_backend->hexText(QStringLiteral("substr(bytes, %1, 1)").arg(EventCodeAt + 1)),
                 marks.join(u','));
    boundDates(sql, values, from, to);
    // EventCodeAt counts from 0 while SQL substr counts from 1, which is why the condition uses
    // EventCodeAt + 1. Ordering by position gives the analyser's order across downloads.
    sql += QStringLiteral(" ORDER BY position");
    return m_backend->walkRows(sql, values, visit, error);
}

// Both kinds are counted into one entry per date. The QMap keys by date, so the days come out
// oldest first.
std::optional<QList<HistoryStore::RecordDay>> HistoryStore::recordDays(const QString &device,
                                                                       std::optional<QDate> from,
                                                                       std::optional<QDate> to,
                                                                       QString *error) {
    const std::optional<StoredDevice> found = storedDevice(*m_backend, device, error);
    if (!found)
        return std::nullopt;
    // A record's time is its last three bytes in both archives, binary-coded decimal: its text
    // sorts as the times do, and one that is no time (rare: its date bytes were a date) sorts
    // after them, so that the day's latest time is then not known. No condition on it: over a
    // million records that would cost as much again.
    const QString time = m_backend->hexText(
        QStringLiteral("substr(bytes, length(bytes) - %1, %2)").arg(TimeSize - 1).arg(TimeSize));
    QMap<QDate, RecordDay> days;
    for (const ArchiveKind kind : ArchiveKinds) {
        QString sql = QStringLiteral("SELECT record_date, count(*), min(%1), max(%1) FROM records "
                                     "WHERE device_id = ? AND kind = ? AND record_date IS NOT NULL")
                          .arg(time);
        QVariantList values{found->id, kindCode(kind)};
        boundDates(sql, values, from, to);
        sql += QStringLiteral(" GROUP BY record_date");
        QSqlQuery q = m_backend->query();
        if (!m_backend->exec(q, sql, values, error))
            return std::nullopt;
        while (q.next()) {
            const QDate date = q.value(0).toDate();
            RecordDay &day = days[date];
            day.date = date;
            day.records += q.value(1).toLongLong();
            const auto timeOf = [&q](int at) -> std::optional<QTime> {
                // The hex text is turned back into bytes, and the size check passes only a full
                // time to clockTime; a NULL or other value leaves that end unknown.
                const QByteArray bcd = QByteArray::fromHex(q.value(at).toString().toLatin1());
                return bcd.size() == TimeSize ? clockTime(bcd, 0) : std::nullopt;
            };
            // The earliest and latest times are taken across both kinds, so a day's first time may
            // come from an event and its last from a measurement.
            if (const std::optional<QTime> first = timeOf(2);
                first && (!day.first || *first < *day.first))
                day.first = first;
            if (const std::optional<QTime> last = timeOf(3);
                last && (!day.last || *last > *day.last))
                day.last = last;
        }
    }
    return days.values();
}

// Records are visited in stored position order; dates bound them inclusively, and records whose
// date is NULL are seen only when no bound is given.
bool HistoryStore::forEachRecord(ArchiveKind kind, const QString &device, std::optional<QDate> from,
                                 std::optional<QDate> to, const RecordVisitor &visit,
                                 QString *error) {
    const std::optional<StoredDevice> found = storedDevice(*m_backend, device, error);
    if (!found)
        return false;
    const qint64 deviceId = found->id;
    QString sql = QStringLiteral("SELECT bytes FROM records WHERE device_id = ? AND kind = ?");
    QVariantList values{deviceId, kindCode(kind)};
    boundDates(sql, values, from, to);
    sql += QStringLiteral(" ORDER BY position");
    return m_backend->walkRows(sql, values, visit, error);
}
