/*
 * Holds the objects that live for the whole run and carries out the headless parts of the read
 * commands. The commands reset the progress bar and counters, prepare the CSV file and table, and
 * set the engine's NextState. The engine calls back through the private AnswerHandler methods,
 * which decode answers into the tables, append CSV lines and update the wait counter. The members
 * are built in the header's order: log, tables, archive, progress, wait, then engine. The engine
 * takes references to the members declared before it.
 */
#include "session.h"

#include "alarm_decoder.h"
#include "archive_file_names.h"
#include "arhiv_decoder.h"
#include "csv_file.h"
#include "field_codecs.h"
#include "osn_decoder.h"

namespace {

// The bar's animation period, shared by the main-data command and both archive commands.
constexpr int readingAnimationMs = 1600;

// Every state other than the event archive is treated as a measurement read.
ArchiveKind kindOfState(int readState) {
    return readState == ExchangeEngine::StateEventArchive ? ArchiveKind::Events
                                                          : ArchiveKind::Measurements;
}

} // namespace

Session::Session(Clock &clock, const QLocale &locale, QObject *parent)
    : QObject(parent)
    , progress(clock)
    , wait(archive)
    , engine(clock, log, progress, archive, wait, *this)
    , m_clock(clock)
    , m_locale(locale) {
    engine.setLocale(locale);
}

Session::~Session() = default;

void Session::Button3Click() {
    // Only the engine's next state, the log line and the bar change here; the exchange itself
    // follows from the engine.
    engine.NextState = ExchangeEngine::StateMainData;
    log.append(QStringLiteral("Отправлен запрос"));
    progress.setPosition(0);
    progress.startAnimation(readingAnimationMs);
}

QString Session::defaultArchiveFileName(ArchiveKind kind, const QString &deviceText) const {
    return ::defaultArchiveFileName(kind, deviceText, m_clock.now(), m_locale);
}

bool Session::startArchiveRead(ArchiveKind kind, const QString &csvPath, QString *error) {
    const bool events = kind == ArchiveKind::Events;
    if (!csvPath.isEmpty()) {
        log.append(QStringLiteral("Создан файл - ") + csvPath);
        (events ? archive.AlarmFile : archive.ArhivFile) = csvPath;
        const QDateTime now = m_clock.now();
        const QString created =
            shortDateText(now.date(), m_locale) + u' ' + longTimeText(now.time(), m_locale);
        // On failure the log line and the stored path already exist, but the table, the engine
        // state and the counters stay untouched.
        if (!CsvFile(csvPath, kind).create(created, error))
            return false;
    } else {
        (events ? archive.AlarmFile : archive.ArhivFile).clear();
    }

    (events ? tables.AlarmTable : tables.ArhivData).cutToHeader();
    engine.NextState =
        events ? ExchangeEngine::StateEventArchive : ExchangeEngine::StateMeasurementArchive;
    progress.setPosition(0);
    progress.startAnimation(readingAnimationMs);
    // archiveAnswer adds each block's stored records to this counter and shows it in the wait
    // window.
    archive.RecordsRead = 0;
    wait.setTexts(events ? QStringLiteral("Идет считывание событий...")
                         : QStringLiteral("Идет считывание измерений.."),
                  events ? QStringLiteral("Считано событий - ")
                         : QStringLiteral("Считано измерений - "),
                  QStringLiteral("0"), QStringLiteral("Прервать чтение..."));
    archive.WaitModal = true;
    wait.FormCreate();
    return true;
}

void Session::mainDataAnswer(QByteArrayView answer) {
    // Recorded before decoding, so an empty answer leaves 0 here.
    m_lastAnswerSize = answer.size();
    RazborOsnData(answer, tables.OsnPribor, tables.OsnData, m_locale);
}

ArchiveBlock Session::archiveAnswer(int readState, QByteArrayView answer) {
    m_lastAnswerSize = answer.size();
    const ArchiveKind kind = kindOfState(readState);
    const QString &path = kind == ArchiveKind::Events ? archive.AlarmFile : archive.ArhivFile;
    // During the read-all command, and in a read without a file, records go to the table only.
    const bool writeLines = !archive.ReadAllActive && !path.isEmpty();
    const CsvFile file(path, kind);
    QString error;
    // The callback returns false only when a line could not be appended, and error then holds the
    // reason. The decoder reports this as stoppedByStore.
    const auto storeRecord = [&](const QStringList &cells) {
        return !writeLines || file.appendRecord(cells, &error);
    };

    const BlockDecodeResult block =
        kind == ArchiveKind::Events
            ? RazborAlarmData(answer, tables.AlarmTable, m_locale, storeRecord)
            : RazborArhivData(answer, tables.ArhivData, m_locale, storeRecord);
    if (block.stoppedByStore) {
        emit fileError(error);
        return ArchiveBlock::Failed;
    }
    // An empty answer leaves the counter and the wait window's count as they were.
    if (!answer.isEmpty()) {
        archive.RecordsRead += block.recordsStored;
        wait.setEdit1(QString::number(archive.RecordsRead));
    }
    if (block.truncated)
        emit archiveBlockTruncated(archive.RecordsRead);
    // A full block means the engine should ask for more; anything shorter ends the read.
    return block.fullBlock ? ArchiveBlock::MoreFollow : ArchiveBlock::Complete;
}
