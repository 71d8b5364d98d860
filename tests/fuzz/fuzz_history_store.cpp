// The history's store on downloads made of arbitrary records, into a history that keeps what
// earlier inputs stored (renewed every few hundred inputs). Records are drawn mostly from a
// small set, so that downloads overlap, repeat records and disagree in order, and some are
// arbitrary bytes of a record's length (dates that are no dates included). After each store:
// the history holds every record of the download at least as often as the download does,
// the device's count is the number of records walked, and the same download again is
// recognised and adds nothing.
#include "fuzz_check.h"
#include "history/history_store.h"
#include "history_samples.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>

#include <memory>

namespace {

struct History {
    QTemporaryDir folder;
    std::unique_ptr<HistoryStore> store;
    int inputs = 0;
};

HistoryStore &history() {
    static int argc = 1;
    static char name[] = "fuzz_history_store";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // Kept to the end of the process: Qt SQL's own statics go before any static of ours would.
    static History *h = new History;
    if (!h->store || ++h->inputs % 300 == 0) {
        h->store.reset();
        const QString path = h->folder.filePath(QStringLiteral("history-%1.sqlite").arg(h->inputs));
        QString error;
        h->store = HistoryStore::open(*HistoryUrl::parse(QStringLiteral("sqlite:") + path, &error),
                                      &error);
        FUZZ_CHECK_TEXT(h->store, error);
    }
    return *h->store;
}

QByteArray record(FuzzedDataProvider &input, ArchiveKind kind) {
    const int serial = input.ConsumeIntegralInRange(0, 40);
    if (serial < 36)
        return kind == ArchiveKind::Events ? history_samples::eventRecord(serial)
                                           : history_samples::measurementRecord(serial, 2);
    if (kind == ArchiveKind::Events)
        return QByteArray::fromStdString(input.ConsumeBytesAsString(EventRecordSize))
            .leftJustified(EventRecordSize, '\0');
    const int channels = input.ConsumeIntegralInRange(0, MaxChannels);
    QByteArray bytes = QByteArray::fromStdString(
                           input.ConsumeBytesAsString(std::size_t(measurementRecordSize(channels))))
                           .leftJustified(measurementRecordSize(channels), '\0');
    bytes[MeasurementSensorCountAt] = char(channels);
    return bytes;
}

QHash<QByteArray, int> counts(const QList<QByteArray> &records) {
    QHash<QByteArray, int> count;
    for (const QByteArray &r : records)
        ++count[r];
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    HistoryStore &store = history();

    Download download = history_samples::download(
        0x0A141E28 + input.ConsumeIntegralInRange(0, 2), 1, 0, 0, -1,
        QDateTime::fromSecsSinceEpoch(1735689600 + input.ConsumeIntegral<quint16>() * 60ll,
                                      Qt::UTC));
    if (input.ConsumeBool())
        download.mainDataAnswer.truncate(input.ConsumeIntegralInRange(0, MainDataHeadSize - 1));
    if (input.ConsumeIntegralInRange(0, 7) == 0)
        download.bluetoothAddress.clear();
    const int events = input.ConsumeIntegralInRange(0, 60);
    for (int i = 0; i < events; ++i)
        download.events.append(record(input, ArchiveKind::Events));
    const int measurements = input.ConsumeIntegralInRange(0, 30);
    for (int i = 0; i < measurements; ++i)
        download.measurements.append(record(input, ArchiveKind::Measurements));

    QString error;
    const std::optional<HistoryStore::StoreReport> report = store.store(download, &error);
    const bool identifiable =
        download.mainDataAnswer.size() >= MainDataHeadSize || !download.bluetoothAddress.isEmpty();
    FUZZ_CHECK_TEXT(report.has_value() == identifiable, error);
    if (!report)
        return 0;

    const auto devices = store.devices(&error);
    FUZZ_CHECK_TEXT(devices, error);
    for (const ArchiveKind kind : {ArchiveKind::Events, ArchiveKind::Measurements}) {
        QList<QByteArray> stored;
        FUZZ_CHECK_TEXT(store.forEachRecord(
                            kind, report->device, std::nullopt, std::nullopt,
                            [&stored](QByteArrayView r) {
                                stored.append(r.toByteArray());
                                return true;
                            },
                            &error),
                        error);
        const QHash<QByteArray, int> held = counts(stored);
        const QList<QByteArray> &mine =
            kind == ArchiveKind::Events ? download.events : download.measurements;
        const QHash<QByteArray, int> wanted = counts(mine);
        for (auto it = wanted.begin(); it != wanted.end(); ++it)
            FUZZ_CHECK(held.value(it.key()) >= it.value());
        qint64 counted = -1;
        for (const HistoryStore::DeviceSummary &device : *devices)
            if (device.identifier == report->device)
                counted = kind == ArchiveKind::Events ? device.events : device.measurements;
        FUZZ_CHECK(counted == stored.size());
    }
    const std::optional<HistoryStore::StoreReport> again = store.store(download, &error);
    FUZZ_CHECK_TEXT(again && again->alreadyStored && again->newEvents == 0, error);
    return 0;
}
