#pragma once

#include "history/download.h"
#include "history/history_access.h"
#include "history/history_url.h"
#include "history/main_data_record.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>

// The database behind the store (SQLite or PostgreSQL); opaque outside the library.
struct HistoryBackend;

// The history of every download, in one database (an SQLite file or a PostgreSQL server) shared
// by every program that opens it. An object holds one database connection and is used on the
// thread that opened it only (Qt SQL's rule); the desktop program opens its own on its history
// thread. Every method reports failure as false or nullopt with the reason in words in *error
// (never a password).
class HistoryStore {
public:
    // What an opening may do to the database.
    using Access = HistoryAccess;
    // Connects. The schema is neither created nor checked here.
    static std::unique_ptr<HistoryStore> open(const HistoryUrl &url, QString *error,
                                              Access access = Access::Write);
    virtual ~HistoryStore();

    // Creates the schema in an empty database or migrates an older one, in one transaction,
    // then checks that every table and index of the schema is there (naming those missing). A
    // schema newer than the program's is refused and left untouched. Safe when several
    // programs do it at once.
    bool init(QString *error);

    // What one store added.
    struct StoreReport {
        QString device;             // the analyser's identifier text, or its Bluetooth address
        bool identified = false;    // false: stored under the Bluetooth address only
        bool alreadyStored = false; // the same download was stored before: nothing added
        int newEvents = 0;
        int newMeasurements = 0;
        // Records the analyser overwrote between this download and the previous one of the
        // same analyser, when the two share nothing and the record numbers show a jump.
        std::optional<int> overwrittenEvents;
        std::optional<int> overwrittenMeasurements;
    };
    // Stores the download in one transaction (creating the schema first when the database is
    // empty): nothing of it is kept when it fails. An SQLite history that fails SQLite's quick
    // check is refused before the first store of the connection (the check reads the whole
    // file, so it is made once). A download without main data is stored under
    // its Bluetooth address; one with main data joins the address's earlier downloads to the
    // analyser.
    std::optional<StoreReport> store(const Download &download, QString *error);

    struct DeviceSummary {
        QString identifier; // or the Bluetooth address for one never identified
        bool identified = false;
        QByteArray identifierBytes; // as the main data sends them; empty for an address
        int typeCode = 0;
        // The identifier as lists show it: with its bytes when another analyser's text reads
        // the same (deviceLabel); the address for one never identified.
        QString label;
        QString type;          // the device table's text
        QString bluetoothName; // of the last download
        QDateTime lastDownloadUtc;
        int downloads = 0;
        qint64 events = 0;
        qint64 measurements = 0;

        // What names this device alone wherever a device is asked for: "0x" and its
        // identifier's bytes and type code in hexadecimal (bytesReference), or its address.
        QString reference() const;
    };
    std::optional<QList<DeviceSummary>> devices(QString *error);

    // The device that `device` names, as every method taking one reads it: an identifier's
    // text, its bytes in hexadecimal (bytesReference's form, with or without the type code),
    // the Bluetooth address of downloads kept without main data, or the label lists show; failing
    // those, the Bluetooth name or address (in either letter case) of any of its downloads. A
    // text that several analysers share names none of them: the reason then lists them, each
    // with the bytes that name it.
    std::optional<DeviceSummary> findDevice(const QString &device, QString *error);

    struct DownloadSummary {
        qint64 id = 0;
        QDateTime hostTimeUtc;
        int utcOffsetSeconds = 0;
        QString programVersion;
        Download::Command command;
        Download::Outcome outcome;
        QString bluetoothName;
        QString bluetoothAddress;
        int events = 0; // records the download held
        int measurements = 0;
        int newEvents = 0; // of which the history did not hold before
        int newMeasurements = 0;
        QString gapText; // "about N records overwritten ..." or empty
    };
    // The downloads of the device (see findDevice), oldest first.
    std::optional<QList<DownloadSummary>> downloads(const QString &device, QString *error);

    // The main data of every download of the analyser that read it, oldest first.
    std::optional<QList<MainDataRecord>> mainDataHistory(const QString &device, QString *error);
    // The main data the calibration dates are worked out from (calibrationsDue): of every
    // identified analyser, by identifier (its label), its newest and, when that counts 0 days to
    // calibration on a channel, the earlier ones before it, oldest first as mainDataHistory gives
    // them.
    std::optional<QList<MainDataRecord>> calibrationMainData(QString *error);

    // The stored records of an analyser, in the analyser's order, each as its bytes; from/to
    // select by the record's own date (both inclusive); a record whose date bytes are not a date
    // is given only without either bound. Returning false from the visitor stops the walk. The
    // record's bytes are valid during the visitor's call only: a visitor keeps a copy.
    using RecordVisitor = std::function<bool(QByteArrayView record)>;
    bool forEachRecord(ArchiveKind kind, const QString &device, std::optional<QDate> from,
                       std::optional<QDate> to, const RecordVisitor &visit, QString *error);
    // As forEachRecord over the event archive, of the events with these codes only (the
    // database picks them: a million events cost no transfer of those not asked for).
    bool forEachEvent(const QString &device, const QList<int> &codes, std::optional<QDate> from,
                      std::optional<QDate> to, const RecordVisitor &visit, QString *error);

    // One date on which an analyser recorded events or measurements.
    struct RecordDay {
        QDate date;
        qint64 records = 0; // of both archives
        // The earliest and the latest time of its records on the analyser's clock; nullopt when
        // that record's time bytes are not a time.
        std::optional<QTime> first;
        std::optional<QTime> last;
    };
    // The dates from..to (both inclusive, either open) of the analyser's records, oldest first,
    // counted by the database over its index of the records' dates.
    std::optional<QList<RecordDay>> recordDays(const QString &device, std::optional<QDate> from,
                                               std::optional<QDate> to, QString *error);

private:
    explicit HistoryStore(std::unique_ptr<HistoryBackend> backend);
    // Before the connection's first write: false, in words, for a damaged database.
    bool checkIntact(QString *error);

    std::unique_ptr<HistoryBackend> m_backend;
    bool m_checkedIntact = false;
};
