/*
 * Answers each request of the history window by running one store query through the connection
 * kept on the reader's thread, then emitting what it got together with an error text. Every read
 * method passes a lambda to answer, which returns either the lambda's result or T{} plus a reason.
 * Before the first connection to a URL, answer checks whether the URL names a SQLite file that is
 * absent. Devices and calibration main data then answer empty with no error, while the
 * per-analyser requests answer with MissingFileText. finish closes the connection.
 */
#include "app/history/history_reader.h"

#include "commands/history_report_tables.h"
#include "commands/history_reports.h"

#include <QFileInfo>

const QString HistoryReader::MissingFileText =
    QStringLiteral("В истории нет ни одной загрузки: файла %1 ещё нет");

HistoryReader::HistoryReader() = default;

HistoryReader::~HistoryReader() = default;

namespace {

// The SQLite file the history at url would be read from when it does not exist.
std::optional<QString> missingHistoryFile(const QString &url) {
    // The parse error is dropped: a URL that does not parse, or that names another backend, gives
    // nullopt here and is left to the connection's run.
    QString error;
    const std::optional<HistoryUrl> parsed = HistoryUrl::parse(url, &error);
    // Only a parsed SQLite URL whose file is absent yields its path; an existing file gives
    // nullopt.
    if (!parsed || parsed->backend != HistoryUrl::Backend::Sqlite ||
        QFileInfo::exists(parsed->sqlitePath))
        return std::nullopt;
    return parsed->sqlitePath;
}

} // namespace

template <typename T, typename Read>
std::pair<T, QString> HistoryReader::answer(const QString &url, bool emptyWhenMissing, Read read) {
    // A history nobody stored to yet is told apart from one that cannot be opened.
    if (!m_connection.isOpen(url)) {
        if (const std::optional<QString> missing = missingHistoryFile(url))
            return {T{}, emptyWhenMissing ? QString() : MissingFileText.arg(*missing)};
    }
    QString error;
    // A nullopt result stands for a failed read, with the reason left in error.
    std::optional<T> result = m_connection.run(url, &error, read);
    if (!result)
        return {T{}, error};
    // The result is moved out, since T may be a long list or a whole snapshot.
    return {std::move(*result), QString()};
}

void HistoryReader::readDevices(const QString &url) {
    // Devices and calibration main data pass true; every request about one analyser passes false,
    // so a missing file is reported to it.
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

void HistoryReader::readAlarmPeaks(const QString &url, const QString &device,
                                   std::optional<QDate> from, std::optional<QDate> to,
                                   const QLocale &locale) {
    const auto [table, error] =
        answer<ReportTable>(url, false, [&](HistoryStore &store, QString *error) {
            const auto peaks = alarmPeaksReport(store, device, from, to, error);
            // The grid is written in the caller's locale, with AlarmPeakMethodText as the table's
            // only note.
            return peaks ? std::optional(ReportTable(AlarmPeaksTitle,
                                                     GridTexts(*alarmPeakGrid(*peaks, locale)),
                                                     {AlarmPeakMethodText}, alarmPeakColumnKinds()))
                         : std::nullopt;
        });
    emit alarmPeaksRead(device, table, error);
}

void HistoryReader::readOverdueUse(const QString &url, const QString &device,
                                   std::optional<QDate> from, std::optional<QDate> to) {
    const auto [table, error] =
        answer<ReportTable>(url, false, [&](HistoryStore &store, QString *error) {
            const auto periods = overdueUseReport(store, device, from, to, error);
            if (!periods)
                return std::optional<ReportTable>();
            QStringList notes{OverdueUseMethodText};
            // With no periods found, OverdueUseNoneText is put before the method note, so the
            // table first says there is nothing.
            if (periods->isEmpty())
                notes.prepend(OverdueUseNoneText);
            return std::optional(ReportTable(OverdueUseTitle, GridTexts(*overdueUseGrid(*periods)),
                                             notes, overdueUseColumnKinds()));
        });
    emit overdueUseRead(device, table, error);
}

void HistoryReader::finish() {
    m_connection.close();
}
