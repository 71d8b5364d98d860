#include "app/history/history_reader.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

const QString HistoryReader::MissingFileText =
    QStringLiteral("В истории нет ни одной загрузки: файла %1 ещё нет");

HistoryReader::HistoryReader() = default;

HistoryReader::~HistoryReader() = default;

template <typename T, typename Read>
std::pair<T, QString> HistoryReader::answer(const QString &url, bool emptyWhenMissing, Read read) {
    QString error;
    if (!m_store || m_storeUrl != url) {
        m_store.reset();
        const std::optional<HistoryUrl> parsed = HistoryUrl::parse(url, &error);
        if (!parsed)
            return {T{}, error};
        // A history nobody stored to yet is told apart from one that cannot be opened.
        if (parsed->backend == HistoryUrl::Backend::Sqlite &&
            !QFileInfo::exists(parsed->sqlitePath))
            return {T{}, emptyWhenMissing ? QString() : MissingFileText.arg(parsed->sqlitePath)};
        m_store = HistoryStore::open(*parsed, &error, HistoryStore::Access::Read);
        m_storeUrl = url;
        if (!m_store)
            return {T{}, error};
    }
    std::optional<T> result = read(*m_store, &error);
    if (!result) {
        // The connection may be what failed (a server gone away): the next request connects
        // anew.
        m_store.reset();
        return {T{}, error};
    }
    return {std::move(*result), QString()};
}

void HistoryReader::readDevices(const QString &url) {
    const auto [devices, error] = answer<QList<HistoryStore::DeviceSummary>>(
        url, true, [](HistoryStore &store, QString *error) { return store.devices(error); });
    emit devicesRead(devices, error);
}

void HistoryReader::readCalibrationMainData(const QString &url) {
    const auto [mainData, error] =
        answer<QList<MainDataRecord>>(url, true, [](HistoryStore &store, QString *error) {
            return store.calibrationMainData(error);
        });
    emit calibrationMainDataRead(mainData, error);
}

void HistoryReader::readDownloads(const QString &url, const QString &device) {
    const auto [downloads, error] = answer<QList<HistoryStore::DownloadSummary>>(
        url, false,
        [&device](HistoryStore &store, QString *error) { return store.downloads(device, error); });
    emit downloadsRead(device, downloads, error);
}

void HistoryReader::readMainDataHistory(const QString &url, const QString &device) {
    const auto [mainData, error] =
        answer<QList<MainDataRecord>>(url, false, [&device](HistoryStore &store, QString *error) {
            return store.mainDataHistory(device, error);
        });
    emit mainDataHistoryRead(device, mainData, error);
}

void HistoryReader::readRecords(const QString &url, ArchiveKind kind, const QString &device) {
    const auto [records, error] = answer<SharedHistoryRecords>(
        url, false,
        [&](HistoryStore &store, QString *error) -> std::optional<SharedHistoryRecords> {
            SharedHistoryRecords records = loadHistoryRecords(store, kind, device, error);
            return records ? std::optional(records) : std::nullopt;
        });
    emit recordsRead(kind, device, records, error);
}

void HistoryReader::readExport(const QString &url, const HistoryExportRequest &request) {
    const auto [snapshot, error] =
        answer<HistoryExport>(url, false, [&request](HistoryStore &store, QString *error) {
            return takeHistorySnapshot(store, request, error);
        });
    emit exportRead(snapshot, error);
}

void HistoryReader::finish() {
    m_store.reset();
    thread()->quit();
}

HistoryReaderThread::HistoryReaderThread(std::unique_ptr<HistoryReader> reader)
    : m_thread(std::make_unique<QThread>())
    , m_reader(std::move(reader)) {
    m_thread->setObjectName(QStringLiteral("history reader"));
    m_reader->moveToThread(m_thread.get());
    m_thread->start();
}

HistoryReaderThread::~HistoryReaderThread() {
    QMetaObject::invokeMethod(m_reader.get(), &HistoryReader::finish, Qt::QueuedConnection);
    if (m_thread->wait(QDeadlineTimer(QuitWaitMs)))
        return;
    // A request that does not end (a server that stopped answering) is left to the end of the
    // process: the reader only reads, so nothing is lost with it.
    (void)m_reader.release();
    (void)m_thread.release();
}
