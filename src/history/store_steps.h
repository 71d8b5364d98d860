#pragma once

#include "history/history_backend.h"
#include "history/main_data_facts.h"
#include "history/record_identity.h"
#include "history/record_placement.h"

#include <optional>

// The steps of one download's store, each within the store's transaction.

// A transaction that rolls back unless it was committed.
class WriteTransaction {
public:
    explicit WriteTransaction(HistoryBackend &backend)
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
    HistoryBackend &m_backend;
    bool m_open = false;
};

// Where a download's records stand among an analyser's stored records of one kind.
struct RecordPlan {
    int matched = 0;             // records the history holds already
    QList<qsizetype> newRecords; // indexes of the others, in order
    QList<qint64> newPositions;  // and their positions
};

// The store of one download, within its transaction.
class StoreSteps {
public:
    explicit StoreSteps(HistoryBackend &backend)
        : m_backend(backend) {}

    // The device row of the analyser, or without its facts of the Bluetooth address, created
    // when missing, locked for the transaction.
    std::optional<qint64> lockDevice(const AnalyserFacts *facts, const QString &address,
                                     QString *error);

    // Moves the downloads of a Bluetooth address that were stored without main data to the
    // analyser now known to answer at that address, merging their records into its own.
    bool joinAddress(const QString &address, qint64 analyser, QString *error);

    // Matches the records against the analyser's stored ones and places the new ones.
    std::optional<RecordPlan> planRecords(qint64 device, ArchiveKind kind,
                                          const QList<IdentifiedRecord> &records, QString *error);

    // firstDownloads: one download for all the records, or one per record.
    bool insertRecords(qint64 device, ArchiveKind kind, const QList<IdentifiedRecord> &records,
                       const RecordPlan &plan, const QList<qint64> &firstDownloads, QString *error);

    // Writes the device's counts of its records.
    bool countRecords(qint64 device, QString *error);

private:
    bool stage(const QList<IdentifiedRecord> &records, QString *error);

    StoredPositions storedPositions(qint64 device, ArchiveKind kind, bool &failed, QString *error);

    // Gives the analyser's records of this kind positions PositionStep apart, in their order.
    bool renumber(qint64 device, ArchiveKind kind, QString *error);

    HistoryBackend &m_backend;
};
