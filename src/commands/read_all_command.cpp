#include "commands/read_all_command.h"

#include "commands/archive_file_names.h"
#include "commands/session.h"

#include <QFileInfo>

const QString ReadAllCommand::NotConnectedText =
    QStringLiteral("Установите связь с устройством Bluetooth.");
const QString ReadAllCommand::LinkLostText =
    QStringLiteral("Связь с газоанализатором потеряна во время чтения. Файл %1 содержит только "
                   "данные, считанные до потери связи.");
const QString ReadAllCommand::MainDataMissingText =
    QStringLiteral("Основные данные не считаны: прибор не ответил на запрос основных данных.");
const QString ReadAllCommand::ArchiveCutShortText =
    QStringLiteral("%1 считан не полностью: прибор перестал отвечать (считано записей: %2).");
const QString ReadAllCommand::ArchiveRecordsLostText =
    QStringLiteral("%1 считан не полностью: часть записей потеряна при передаче.");
const QString ReadAllCommand::LinkLostWithoutFileText =
    QStringLiteral("Связь с газоанализатором потеряна во время чтения.");
const QString ReadAllCommand::PartialFileText =
    QStringLiteral("Файл %1 содержит только то, что удалось считать.");
const QString ReadAllCommand::WorkbookFilter = QStringLiteral("Excel Files (*.xlsx)");
const QString ReadAllCommand::ReportFilter = QStringLiteral("PDF Files (*.pdf)");

ReadAllCommand::ReadAllCommand(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_archive(session.archive())
    , m_log(session.log())
    , m_progress(session.progress())
    , m_wait(session.wait())
    , m_pause(session.clock().createTimer()) {
    m_pause->setSingleShot(true);
    connect(m_pause.get(), &Timer::timeout, this, &ReadAllCommand::afterPause);
    connect(&session, &Session::mainDataRead, this, &ReadAllCommand::continueAfterMainData);
    connect(&session, &Session::analyserStoppedAnswering, this,
            &ReadAllCommand::archiveStoppedAnswering);
    connect(&session, &Session::archiveBlockTruncated, this, &ReadAllCommand::noteRecordsLost);
    connect(&session, &Session::archiveEnded, this, &ReadAllCommand::continueAfterArchive);
    connect(&session, &Session::linkLost, this, &ReadAllCommand::endWithoutLink);

    // The export's progress goes to the same window, bar and console as the read's.
    connect(&m_job, &ExportJob::titleChanged, &m_wait, &WaitModel::setTitle);
    connect(&m_job, &ExportJob::captionChanged, &m_wait, &WaitModel::setCaption);
    connect(&m_job, &ExportJob::countChanged, &m_wait, &WaitModel::setCount);
    connect(&m_job, &ExportJob::buttonTextChanged, &m_wait, &WaitModel::setButtonText);
    connect(&m_job, &ExportJob::progressPositionChanged, &m_progress, &ProgressBar::setPosition);
    connect(&m_job, &ExportJob::consoleLine, &m_log, &ConsoleLog::append);
    connect(&m_job, &ExportJob::finished, this, &ReadAllCommand::exportFinished);
}

ReadAllCommand::~ReadAllCommand() = default;

QString ReadAllCommand::defaultFileName(const QString &deviceText) const {
    return ::defaultFileName(QStringLiteral("AllData_"), deviceText, m_session.clock().now(),
                             m_session.locale());
}

QString ReadAllCommand::targetName(Export kind, const QString &fileName) {
    const QString dotted = u'.' + extension(kind);
    // A folder named like a workbook does not make the file one.
    return QFileInfo(fileName).fileName().contains(dotted, Qt::CaseInsensitive) ? fileName
                                                                                : fileName + dotted;
}

bool ReadAllCommand::start(const Request &request) {
    if (isRunning())
        return false;
    m_request = request;
    m_linkLost = false;
    m_gaps.clear();
    m_archive.ReadAllActive = true;
    // One download from the main data to the export: its steps are none of their own.
    m_session.beginDownload(Download::Command::ReadAll);

    if (!request.fileName.isEmpty())
        m_log.append(QStringLiteral("Начат экспорт данных в файл: ") +
                     targetName(request.kind, request.fileName));
    m_progress.setPosition(0);
    m_progress.startAnimation(AnimationMs);

    m_wait.setTitle(QStringLiteral("Идет считывание всех данных..."));
    m_wait.setButtonText(QStringLiteral("Прервать чтение..."));
    m_wait.reinitialise();
    m_wait.show();
    emit started();

    // Step 1 of 3: the main data. The operator's stop does not end it.
    m_step = Step::MainData;
    m_wait.setCaption(QStringLiteral("Шаг: 1 из 3 (Основные данные)"));
    m_wait.setCount(QString());
    m_progress.setPosition(5);
    m_session.engine().setNextState(StateMainData);
    return true;
}

void ReadAllCommand::continueAfterMainData() {
    if (m_step != Step::MainData)
        return;
    // The read goes on: the archives may still answer.
    if (m_session.lastAnswerSize() == 0)
        m_gaps.append(MainDataMissingText);
    m_log.append(QStringLiteral("Основные данные считаны в StringGrids."));
    m_progress.setPosition(33);
    m_step = Step::AfterMainData;
    pause(AfterMainDataMs);
}

// Nothing else runs while the analyser is given its pause, so the bar stands still until the
// pause is over.
void ReadAllCommand::pause(int ms) {
    m_progress.stopAnimation();
    m_pause->start(ms);
}

void ReadAllCommand::afterPause() {
    m_progress.startAnimation();
    switch (m_step) {
    case Step::AfterMainData:
        startEvents();
        return;
    case Step::BeforeEvents:
        m_step = Step::Events;
        m_recordsLost = false;
        m_session.requestArchive(ArchiveKind::Events);
        return;
    case Step::BeforeMeasurements:
        m_step = Step::Measurements;
        m_recordsLost = false;
        m_session.requestArchive(ArchiveKind::Measurements);
        return;
    default:
        return;
    }
}

// Step 2 of 3: the event archive. The main data are not stopped by the operator, so the
// reading goes on to the events whatever was pressed.
void ReadAllCommand::startEvents() {
    m_wait.setTitle(QStringLiteral("Идет считывание событий..."));
    m_wait.setCaption(QStringLiteral("Шаг: 2 из 3 (События)"));
    m_wait.setCount(QStringLiteral("0"));
    m_session.emptyArchive(ArchiveKind::Events);
    m_step = Step::BeforeEvents;
    pause(BeforeEventsMs);
}

// Step 3 of 3: the measurement archive, unless the operator's stop ended the events. The table
// is emptied even then, so that the file never carries an earlier read's measurements.
void ReadAllCommand::startMeasurements(bool stopped) {
    m_wait.setTitle(QStringLiteral("Идет считывание измерений..."));
    m_wait.setCaption(QStringLiteral("Шаг: 3 из 3 (Архив измерений)"));
    m_wait.setCount(QStringLiteral("0"));
    m_session.emptyArchive(ArchiveKind::Measurements);
    if (stopped) {
        startExport();
        return;
    }
    m_step = Step::BeforeMeasurements;
    pause(BeforeMeasurementsMs);
}

QString ReadAllCommand::archiveName() const {
    return m_step == Step::Events ? QStringLiteral("Архив событий")
                                  : QStringLiteral("Архив измерений");
}

// A block that never came ends an archive's read as if it were the last one; the sequence goes
// on, but the archive may hold more than the file will.
void ReadAllCommand::archiveStoppedAnswering(int recordsRead) {
    if (m_step != Step::Events && m_step != Step::Measurements)
        return;
    m_gaps.append(ArchiveCutShortText.arg(archiveName(), QString::number(recordsRead)));
}

// Records lost on the radio are missing from the file for good: told once per archive.
void ReadAllCommand::noteRecordsLost() {
    if ((m_step != Step::Events && m_step != Step::Measurements) || m_recordsLost)
        return;
    m_recordsLost = true;
    m_gaps.append(ArchiveRecordsLostText.arg(archiveName()));
}

void ReadAllCommand::continueAfterArchive(ArchiveKind kind, ArchiveEnd how) {
    if (m_step == Step::Events && kind == ArchiveKind::Events) {
        m_log.append(QStringLiteral("События считаны в StringGrid."));
        m_progress.setPosition(66);
        startMeasurements(how == ArchiveEnd::Aborted);
    } else if (m_step == Step::Measurements && kind == ArchiveKind::Measurements) {
        m_log.append(QStringLiteral("Архив измерений считан в StringGrid."));
        m_progress.setPosition(100);
        m_wait.setTitle(QStringLiteral("Чтение завершено!"));
        m_wait.setButtonText(QStringLiteral("Готово"));
        startExport();
    }
}

// The engine has stopped with the link: waiting on would be for ever. The reading ends as after
// a stop, the tables of the steps not reached are emptied (they must not carry an earlier
// read into the file), and what was read is exported.
void ReadAllCommand::endWithoutLink() {
    if (!isRunning() || m_step == Step::Exporting)
        return;
    m_linkLost = true;
    if (m_pause->isActive()) {
        m_pause->stop();
        m_progress.startAnimation();
    }
    const bool eventsReached = m_step == Step::Events || m_step == Step::BeforeMeasurements ||
                               m_step == Step::Measurements;
    if (!eventsReached)
        m_session.tables().AlarmTable.cutToHeader();
    if (m_step != Step::Measurements)
        m_session.tables().ArhivData.cutToHeader();
    m_log.append(QStringLiteral("Связь с газоанализатором потеряна во время чтения всех данных: в "
                                "файл попадут только данные, считанные до потери связи"));
    startExport();
}

void ReadAllCommand::startExport() {
    m_step = Step::Exporting;
    if (m_request.fileName.isEmpty()) {
        exportFinished(true, {});
        return;
    }
    m_wait.setButtonActive(false);
    ReportSnapshot snapshot =
        takeReportSnapshot(m_session.tables(), m_request.deviceText, m_request.user,
                           m_session.clock().now(), m_session.locale());
    emit exportStarted();
    if (m_request.kind == Export::Workbook)
        m_job.ExportToXLSX(std::move(snapshot), targetName(m_request.kind, m_request.fileName));
    else
        m_job.ExportToPDF(std::move(snapshot), m_request.fileName);
}

void ReadAllCommand::exportFinished(bool succeeded, const QString &message) {
    const bool complete = !m_linkLost && m_gaps.isEmpty();
    if (!succeeded)
        emit operatorMessage(message);
    else if (!complete)
        emit operatorMessage(shortfallMessage());
    m_progress.stopAnimation();
    m_wait.setButtonActive(true);
    m_wait.close();
    m_log.append(QStringLiteral("Операция Button5Click завершена."));
    m_archive.ReadAllActive = false;
    m_step = Step::Idle;
    m_session.endDownload(Download::Command::ReadAll,
                          succeeded ? std::nullopt : std::optional(Download::Outcome::Failed));
    emit finished(succeeded, complete);
}

// What the written file lacks, a line each in the order it happened, then which file that is.
QString ReadAllCommand::shortfallMessage() const {
    if (m_request.fileName.isEmpty())
        return (m_linkLost ? m_gaps + QStringList{LinkLostWithoutFileText} : m_gaps).join(u'\n');
    const QString file = m_request.kind == Export::Workbook
                             ? targetName(m_request.kind, m_request.fileName)
                             : m_request.fileName;
    QStringList sentences = m_gaps;
    if (m_linkLost)
        sentences.append(LinkLostText.arg(file));
    else
        sentences.append(PartialFileText.arg(file));
    return sentences.join(u'\n');
}
