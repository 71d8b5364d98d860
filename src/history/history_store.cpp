#include "history/history_store.h"

#include "history/archive_records.h"
#include "history/history_backend.h"
#include "history/history_schema.h"
#include "history/main_data_facts.h"
#include "history/raw_answers.h"
#include "history/record_placement.h"

#include <QCryptographicHash>

#include <array>

namespace {

constexpr std::array<ArchiveKind, 2> kKinds{ArchiveKind::Events, ArchiveKind::Measurements};

int kindCode(ArchiveKind kind) {
    return kind == ArchiveKind::Events ? EventKind : MeasurementKind;
}

// How commands and outcomes are written in the downloads table.
constexpr std::array<const char *, 4> kCommandCodes = {"main", "events", "measurements", "all"};
constexpr std::array<const char *, 5> kOutcomeCodes = {"complete", "stopped", "link-lost",
                                                       "analyser-silent", "failed"};

template <typename Enum, std::size_t N>
Enum enumOfCode(const std::array<const char *, N> &codes, const QString &code, Enum otherwise) {
    for (std::size_t i = 0; i < N; ++i)
        if (code == QLatin1StringView(codes[i]))
            return Enum(i);
    return otherwise;
}

// Texts as bound values: Qt's drivers bind a null QString as NULL, and these columns hold text.
QString text(const QString &value) {
    return value.isNull() ? QStringLiteral("") : value;
}

QVariant optionalValue(const std::optional<int> &value) {
    return value ? QVariant(*value) : QVariant();
}

// SQLite gives the ISO text it keeps, PostgreSQL a date-time.
QDateTime utcTime(const QVariant &value) {
    const QDateTime time = value.typeId() == QMetaType::QString
                               ? QDateTime::fromString(value.toString(), Qt::ISODateWithMs)
                               : value.toDateTime();
    return time.toUTC();
}

// The host's local time of a download, as people read it.
QString localTimeText(const QDateTime &utc, int offsetSeconds) {
    return utc.toOffsetFromUtc(offsetSeconds).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// A transaction that rolls back unless it was committed.
class WriteTransaction {
public:
    explicit WriteTransaction(HistoryStore::Backend &backend)
        : m_backend(backend) {}
    ~WriteTransaction() {
        if (m_open)
            m_backend.rollback();
    }
    bool begin(QString *error) {
        m_open = m_backend.beginWrite(error);
        return m_open;
    }
    bool commit(QString *error) {
        m_open = false;
        return m_backend.commit(error);
    }

private:
    HistoryStore::Backend &m_backend;
    bool m_open = false;
};

// Where a download's records stand among an analyser's stored records of one kind.
struct RecordPlan {
    int matched = 0;             // records the history holds already
    QList<qsizetype> newRecords; // indexes of the others, in order
    QList<qint64> newPositions;  // and their positions
};

// The store of one download, within its transaction.
class DownloadStore {
public:
    explicit DownloadStore(HistoryStore::Backend &backend)
        : m_backend(backend) {}

    // The device row of this identifier, created when missing, locked for the transaction.
    std::optional<qint64> lockDevice(const QString &identifier, const AnalyserFacts *facts,
                                     QString *error) {
        if (!m_backend.exec(QStringLiteral("INSERT INTO devices (identifier, identified) "
                                           "VALUES (?, ?) ON CONFLICT (identifier) DO NOTHING"),
                            {identifier, facts ? 1 : 0}, error))
            return std::nullopt;
        const std::optional<qint64> id = deviceId(identifier, error);
        if (!id || !m_backend.lockDevice(*id, error))
            return std::nullopt;
        if (facts &&
            !m_backend.exec(QStringLiteral("UPDATE devices SET type_code = ?, type_text = ? "
                                           "WHERE id = ?"),
                            {facts->typeCode, text(facts->typeText), *id}, error))
            return std::nullopt;
        return id;
    }

    std::optional<qint64> deviceId(const QString &identifier, QString *error) {
        QSqlQuery q = m_backend.query();
        if (!m_backend.exec(q, QStringLiteral("SELECT id FROM devices WHERE identifier = ?"),
                            {identifier}, error))
            return std::nullopt;
        if (!q.next()) {
            if (error)
                *error =
                    QStringLiteral("Газоанализатор «%1» не записан в базу истории").arg(identifier);
            return std::nullopt;
        }
        return q.value(0).toLongLong();
    }

    // Moves the downloads of a Bluetooth address that were stored without main data to the
    // analyser now known to answer at that address, merging their records into its own.
    bool joinAddress(const QString &address, qint64 analyser, QString *error) {
        QSqlQuery q = m_backend.query();
        if (!m_backend.exec(q,
                            QStringLiteral("SELECT id FROM devices WHERE identifier = ? AND "
                                           "identified = 0"),
                            {address}, error))
            return false;
        if (!q.next())
            return true;
        const qint64 addressDevice = q.value(0).toLongLong();
        q.finish();
        if (!m_backend.lockDevice(addressDevice, error))
            return false;
        for (const ArchiveKind kind : kKinds) {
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
        return m_backend.exec(QStringLiteral("DELETE FROM records WHERE device_id = ?"),
                              {addressDevice}, error) &&
               m_backend.exec(QStringLiteral("UPDATE downloads SET device_id = ? WHERE "
                                             "device_id = ?"),
                              {analyser, addressDevice}, error) &&
               m_backend.exec(QStringLiteral("DELETE FROM devices WHERE id = ?"), {addressDevice},
                              error);
    }

    // Matches the records against the analyser's stored ones and places the new ones.
    std::optional<RecordPlan> planRecords(qint64 device, ArchiveKind kind,
                                          const QList<IdentifiedRecord> &records, QString *error) {
        if (records.isEmpty())
            return RecordPlan{};
        bool failed = false;
        const StoredPositions stored = storedPositions(device, kind, failed, error);
        // Before the analyser's first records of this kind there is nothing to match.
        const bool anyStored = stored.last().has_value();
        if (failed || (anyStored && !stage(records, error)))
            return std::nullopt;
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
                    matched[q.value(0).toLongLong()] = q.value(1).toLongLong();
                    ++plan.matched;
                }
            }
            const std::optional<QList<qint64>> positions = placeNewRecords(matched, stored);
            if (failed)
                return std::nullopt;
            if (positions) {
                for (qsizetype i = 0; i < matched.size(); ++i)
                    if (!matched[i])
                        plan.newRecords.append(i);
                plan.newPositions = *positions;
                return plan;
            }
            if (attempt == 0 && !renumber(device, kind, error))
                return std::nullopt;
        }
        if (error)
            *error = QStringLiteral("Записи выгрузки не поместились между записями истории");
        return std::nullopt;
    }

    // firstDownloads: one download for all the records, or one per record.
    bool insertRecords(qint64 device, ArchiveKind kind, const QList<IdentifiedRecord> &records,
                       const RecordPlan &plan, const QList<qint64> &firstDownloads,
                       QString *error) {
        BulkRows rows{QStringLiteral("records"),
                      {QStringLiteral("device_id"), QStringLiteral("kind"), QStringLiteral("bytes"),
                       QStringLiteral("ordinal"), QStringLiteral("position"),
                       QStringLiteral("record_date"), QStringLiteral("first_download_id")},
                      {}};
        rows.values.reserve(plan.newRecords.size() * rows.columns.size());
        for (qsizetype k = 0; k < plan.newRecords.size(); ++k) {
            const qsizetype i = plan.newRecords[k];
            const std::optional<QDate> date = recordDate(kind, records[i].bytes);
            rows.values << device << kindCode(kind) << records[i].bytes << records[i].ordinal
                        << plan.newPositions[k] << (date ? QVariant(*date) : QVariant())
                        << firstDownloads[firstDownloads.size() == 1 ? 0 : i];
        }
        return rows.values.isEmpty() || m_backend.insertRows(rows, error);
    }

private:
    bool stage(const QList<IdentifiedRecord> &records, QString *error) {
        if (!m_backend.exec(m_backend.temporaryTable(QStringLiteral("staged_records"),
                                                     QStringLiteral("seq INTEGER, bytes %1, "
                                                                    "ordinal INTEGER")
                                                         .arg(m_backend.bytesType())),
                            {}, error) ||
            !m_backend.exec(QStringLiteral("DELETE FROM staged_records"), {}, error))
            return false;
        BulkRows rows{QStringLiteral("staged_records"),
                      {QStringLiteral("seq"), QStringLiteral("bytes"), QStringLiteral("ordinal")},
                      {}};
        rows.values.reserve(records.size() * 3);
        for (qsizetype i = 0; i < records.size(); ++i)
            rows.values << qint64(i) << records[i].bytes << records[i].ordinal;
        return m_backend.insertRows(rows, error);
    }

    StoredPositions storedPositions(qint64 device, ArchiveKind kind, bool &failed, QString *error) {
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

    // Gives the analyser's records of this kind positions PositionStep apart, in their order.
    bool renumber(qint64 device, ArchiveKind kind, QString *error) {
        return m_backend.exec(
            QStringLiteral("UPDATE records SET position = ranked.rank * %1 FROM (SELECT %2 AS "
                           "row, row_number() OVER (ORDER BY position) AS rank FROM records "
                           "WHERE device_id = ? AND kind = ?) AS ranked WHERE records.%2 = "
                           "ranked.row")
                .arg(PositionStep)
                .arg(m_backend.rowIdentifier()),
            {device, kindCode(kind)}, error);
    }

    HistoryStore::Backend &m_backend;
};

} // namespace

HistoryStore::HistoryStore(std::unique_ptr<Backend> backend)
    : m_backend(std::move(backend)) {}

HistoryStore::~HistoryStore() = default;

std::unique_ptr<HistoryStore> HistoryStore::open(const HistoryUrl &url, QString *error) {
    std::unique_ptr<Backend> backend = url.backend == HistoryUrl::Backend::Sqlite
                                           ? Backend::openSqlite(url, error)
                                           : Backend::openPostgresql(url, error);
    if (!backend)
        return nullptr;
    return std::unique_ptr<HistoryStore>(new HistoryStore(std::move(backend)));
}

bool HistoryStore::init(QString *error) {
    WriteTransaction transaction(*m_backend);
    return transaction.begin(error) && prepareSchema(*m_backend, error) &&
           transaction.commit(error);
}

std::optional<HistoryStore::StoreReport> HistoryStore::store(const Download &download,
                                                             QString *error) {
    const QString notStored = QStringLiteral("Выгрузка не сохранена в историю: ");
    const std::array<const QList<QByteArray> *, 2> archives{&download.events,
                                                            &download.measurements};
    for (std::size_t k = 0; k < kKinds.size(); ++k)
        for (const QByteArray &record : *archives[k])
            if (const std::optional<QString> fault = recordFault(kKinds[k], record)) {
                if (error)
                    *error = notStored + *fault;
                return std::nullopt;
            }
    const std::optional<AnalyserFacts> facts = analyserFacts(download.mainDataAnswer);
    StoreReport report;
    report.identified = facts.has_value();
    report.device = facts ? facts->identifier : download.bluetoothAddress;
    report.alreadyStored = false;
    if (report.device.isEmpty()) {
        if (error)
            *error = notStored + QStringLiteral("нет ни основных данных, ни адреса Bluetooth, "
                                                "чтобы узнать газоанализатор");
        return std::nullopt;
    }
    const QByteArray fingerprint = downloadFingerprint(download);
    const std::array<QList<IdentifiedRecord>, 2> records{identifiedRecords(download.events),
                                                         identifiedRecords(download.measurements)};
    const QDateTime hostTime = download.hostTimeUtc.toUTC();

    auto failed = [&](QString *reason) {
        if (error)
            *error = notStored + *reason;
        return std::nullopt;
    };
    QString reason;
    WriteTransaction transaction(*m_backend);
    if (!transaction.begin(&reason) || !prepareSchema(*m_backend, &reason))
        return failed(&reason);
    DownloadStore downloadStore(*m_backend);
    const std::optional<qint64> device =
        downloadStore.lockDevice(report.device, facts ? &*facts : nullptr, &reason);
    if (!device)
        return failed(&reason);

    // The same download stored before (by this program or another at the same moment).
    {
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
    if (facts && !download.bluetoothAddress.isEmpty() &&
        !downloadStore.joinAddress(download.bluetoothAddress, *device, &reason))
        return failed(&reason);

    // The previous download of the analyser, for the records overwritten since.
    std::optional<qint64> previous;
    std::array<std::optional<int>, 2> previousLast;
    {
        QSqlQuery q = m_backend->query();
        if (!m_backend->exec(q,
                             QStringLiteral("SELECT id, last_event_number, "
                                            "last_measurement_number FROM downloads WHERE "
                                            "device_id = ? AND host_time_utc < ? ORDER BY "
                                            "host_time_utc DESC, id DESC LIMIT 1"),
                             {*device, hostTime}, &reason))
            return failed(&reason);
        if (q.next()) {
            previous = q.value(0).toLongLong();
            for (int k = 0; k < 2; ++k)
                if (!q.value(1 + k).isNull())
                    previousLast[k] = q.value(1 + k).toInt();
        }
    }

    std::array<RecordPlan, 2> plans;
    std::array<std::optional<int>, 2> first;
    std::array<std::optional<int>, 2> last;
    std::array<std::optional<int>, 2> overwritten;
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        const std::optional<RecordPlan> plan =
            downloadStore.planRecords(*device, kKinds[k], records[k], &reason);
        if (!plan)
            return failed(&reason);
        plans[k] = *plan;
        if (archives[k]->isEmpty())
            continue;
        first[k] = recordNumber(archives[k]->first());
        last[k] = recordNumber(archives[k]->last());
        // Nothing in common with what is stored, and the numbers jumped: the analyser's ring
        // overwrote records nobody downloaded.
        if (plan->matched == 0 && previousLast[k]) {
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
        const bool gap = overwritten[0] || overwritten[1];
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
                 text(download.programVersion),
                 QString::fromLatin1(kCommandCodes[int(download.command)]),
                 QString::fromLatin1(kOutcomeCodes[int(download.outcome)]),
                 text(download.bluetoothName),
                 text(download.bluetoothAddress),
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

    BulkRows answers{QStringLiteral("raw_answers"),
                     {QStringLiteral("download_id"), QStringLiteral("sequence"),
                      QStringLiteral("command"), QStringLiteral("notifications"),
                      QStringLiteral("bytes"), QStringLiteral("sha256")},
                     {}};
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

    for (std::size_t k = 0; k < kKinds.size(); ++k)
        if (!downloadStore.insertRecords(*device, kKinds[k], records[k], plans[k], {downloadId},
                                         &reason))
            return failed(&reason);
    if (!m_backend->exec(QStringLiteral("UPDATE devices SET events = (SELECT count(*) FROM "
                                        "records WHERE device_id = ? AND kind = ?), "
                                        "measurements = (SELECT count(*) FROM records WHERE "
                                        "device_id = ? AND kind = ?) WHERE id = ?"),
                         {*device, EventKind, *device, MeasurementKind, *device}, &reason) ||
        !transaction.commit(&reason))
        return failed(&reason);
    return report;
}

std::optional<QList<HistoryStore::DeviceSummary>> HistoryStore::devices(QString *error) {
    const std::optional<bool> present = checkSchema(*m_backend, error);
    if (!present)
        return std::nullopt;
    QList<DeviceSummary> devices;
    if (!*present)
        return devices;
    QSqlQuery q = m_backend->query();
    if (!m_backend->exec(
            q,
            QStringLiteral(
                "SELECT d.identifier, d.identified, d.type_text, d.events, d.measurements, "
                "(SELECT count(*) FROM downloads WHERE device_id = d.id), "
                "(SELECT w.bluetooth_name FROM downloads w WHERE w.device_id = d.id ORDER BY "
                "w.host_time_utc DESC, w.id DESC LIMIT 1), "
                "(SELECT max(w.host_time_utc) FROM downloads w WHERE w.device_id = d.id) "
                "FROM devices d ORDER BY d.identified DESC, d.identifier"),
            {}, error))
        return std::nullopt;
    while (q.next()) {
        DeviceSummary device;
        device.identifier = q.value(0).toString();
        device.identified = q.value(1).toInt() != 0;
        device.type = q.value(2).toString();
        device.events = q.value(3).toLongLong();
        device.measurements = q.value(4).toLongLong();
        device.downloads = q.value(5).toInt();
        device.bluetoothName = q.value(6).toString();
        device.lastDownloadUtc = utcTime(q.value(7));
        devices.append(device);
    }
    return devices;
}

std::optional<QList<HistoryStore::DownloadSummary>> HistoryStore::downloads(const QString &device,
                                                                            QString *error) {
    const std::optional<bool> present = checkSchema(*m_backend, error);
    if (!present)
        return std::nullopt;
    QList<DownloadSummary> downloads;
    if (!*present)
        return downloads;
    QSqlQuery q = m_backend->query();
    if (!m_backend->exec(
            q,
            QStringLiteral(
                "SELECT w.id, w.host_time_utc, w.utc_offset_seconds, w.program_version, "
                "w.command, w.outcome, w.bluetooth_name, w.bluetooth_address, w.events, "
                "w.measurements, w.new_events, w.new_measurements, w.overwritten_events, "
                "w.overwritten_measurements, p.host_time_utc, p.utc_offset_seconds "
                "FROM downloads w JOIN devices d ON d.id = w.device_id "
                "LEFT JOIN downloads p ON p.id = w.gap_previous_download_id "
                "WHERE d.identifier = ? ORDER BY w.host_time_utc, w.id"),
            {device}, error))
        return std::nullopt;
    while (q.next()) {
        DownloadSummary summary;
        summary.id = q.value(0).toLongLong();
        summary.hostTimeUtc = utcTime(q.value(1));
        summary.utcOffsetSeconds = q.value(2).toInt();
        summary.programVersion = q.value(3).toString();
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

bool HistoryStore::forEachRecord(ArchiveKind kind, const QString &device, std::optional<QDate> from,
                                 std::optional<QDate> to, const RecordVisitor &visit,
                                 QString *error) {
    const std::optional<bool> present = checkSchema(*m_backend, error);
    if (!present)
        return false;
    DownloadStore lookUp(*m_backend);
    const std::optional<qint64> deviceId = *present ? lookUp.deviceId(device, error) : std::nullopt;
    if (!*present && error)
        *error = QStringLiteral("Газоанализатор «%1» не записан в базу истории").arg(device);
    if (!deviceId)
        return false;
    QString sql = QStringLiteral("SELECT bytes FROM records WHERE device_id = ? AND kind = ?");
    QVariantList values{*deviceId, kindCode(kind)};
    if (from) {
        sql += QStringLiteral(" AND record_date >= ?");
        values << *from;
    }
    if (to) {
        sql += QStringLiteral(" AND record_date <= ?");
        values << *to;
    }
    sql += QStringLiteral(" ORDER BY position");
    return m_backend->walkRows(sql, values, visit, error);
}
