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
const QString ReadAllCommand::PartialFileText =
    QStringLiteral("Файл %1 содержит только то, что удалось считать.");
const QString ReadAllCommand::WorkbookFilter = QStringLiteral("Excel Files (*.xlsx)");
const QString ReadAllCommand::ReportFilter = QStringLiteral("PDF Files (*.pdf)");

ReadAllCommand::ReadAllCommand(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_pause(session.clock().createTimer()) {
    m_pause->setSingleShot(true);
    connect(m_pause.get(), &Timer::timeout, this, &ReadAllCommand::afterPause);
    connect(&session, &Session::mainDataRead, this, &ReadAllCommand::mainDataRead);
    connect(&session, &Session::analyserStoppedAnswering, this,
            &ReadAllCommand::archiveStoppedAnswering);
    connect(&session, &Session::archiveEnded, this, &ReadAllCommand::archiveEnded);
    connect(&session, &Session::linkLost, this, &ReadAllCommand::linkLost);

    // The export's progress goes to the same window, bar and console as the read's.
    WaitModel &wait = session.wait;
    connect(&m_job, &ExportJob::label1Changed, &wait, &WaitModel::setLabel1);
    connect(&m_job, &ExportJob::label2Changed, &wait, &WaitModel::setLabel2);
    connect(&m_job, &ExportJob::edit1Changed, &wait, &WaitModel::setEdit1);
    connect(&m_job, &ExportJob::button1Changed, &wait, &WaitModel::setButton1);
    connect(&m_job, &ExportJob::pbFindDevicesChanged, &session.progress, &ProgressBar::setPosition);
    connect(&m_job, &ExportJob::consoleLine, &session.log, &ConsoleLog::append);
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
    ArchiveState &archive = m_session.archive;
    archive.ReadAllActive = true;
    archive.ArchiveDone = false;
    archive.ArchiveAborted = false;

    m_session.log.append(QStringLiteral("Начат экспорт данных в файл: ") +
                         targetName(request.kind, request.fileName));
    m_session.progress.setPosition(0);
    m_session.progress.startAnimation(AnimationMs);

    WaitModel &wait = m_session.wait;
    wait.setLabel1(QStringLiteral("Идет считывание всех данных..."));
    wait.setButton1(QStringLiteral("Прервать чтение..."));
    wait.FormCreate();
    wait.show();
    emit started();

    // Step 1 of 3: the main data. The operator's stop does not end it.
    m_step = Step::MainData;
    wait.setLabel2(QStringLiteral("Шаг: 1 из 3 (Основные данные)"));
    wait.setEdit1(QString());
    m_session.progress.setPosition(5);
    m_session.engine.setNextState(StateMainData);
    return true;
}

void ReadAllCommand::mainDataRead() {
    if (m_step != Step::MainData)
        return;
    // The read goes on: the archives may still answer.
    if (m_session.lastAnswerSize() == 0)
        m_gaps.append(MainDataMissingText);
    m_session.log.append(QStringLiteral("Основные данные считаны в StringGrids."));
    m_session.progress.setPosition(33);
    m_step = Step::AfterMainData;
    pause(AfterMainDataMs);
}

// Nothing else runs while the analyser is given its pause, so the bar stands still until the
// pause is over.
void ReadAllCommand::pause(int ms) {
    m_session.progress.stopAnimation();
    m_pause->start(ms);
}

void ReadAllCommand::afterPause() {
    m_session.progress.startAnimation();
    switch (m_step) {
    case Step::AfterMainData:
        startEvents();
        return;
    case Step::BeforeEvents:
        m_step = Step::Events;
        m_session.engine.setNextState(StateEventArchive);
        return;
    case Step::BeforeMeasurements:
        m_step = Step::Measurements;
        m_session.engine.setNextState(StateMeasurementArchive);
        return;
    default:
        return;
    }
}

// Step 2 of 3: the event archive, unless a stop has already ended the reading.
void ReadAllCommand::startEvents() {
    WaitModel &wait = m_session.wait;
    wait.setLabel1(QStringLiteral("Идет считывание событий..."));
    wait.setLabel2(QStringLiteral("Шаг: 2 из 3 (События)"));
    wait.setEdit1(QStringLiteral("0"));
    m_session.archive.RecordsRead = 0;
    m_session.tables.AlarmTable.cutToHeader();
    if (m_session.archive.ArchiveAborted) {
        startExport();
        return;
    }
    m_step = Step::BeforeEvents;
    pause(BeforeEventsMs);
}

// Step 3 of 3: the measurement archive. The table is emptied even when a stop during the
// events leaves it unread, so that the file never carries an earlier read's measurements.
void ReadAllCommand::startMeasurements() {
    WaitModel &wait = m_session.wait;
    wait.setLabel1(QStringLiteral("Идет считывание измерений..."));
    wait.setLabel2(QStringLiteral("Шаг: 3 из 3 (Архив измерений)"));
    wait.setEdit1(QStringLiteral("0"));
    m_session.archive.RecordsRead = 0;
    m_session.tables.ArhivData.cutToHeader();
    if (m_session.archive.ArchiveAborted) {
        startExport();
        return;
    }
    m_step = Step::BeforeMeasurements;
    pause(BeforeMeasurementsMs);
}

// A block that never came ends an archive's read as if it were the last one; the sequence goes
// on, but the archive may hold more than the file will.
void ReadAllCommand::archiveStoppedAnswering(int recordsRead) {
    if (m_step != Step::Events && m_step != Step::Measurements)
        return;
    m_gaps.append(ArchiveCutShortText.arg(m_step == Step::Events
                                              ? QStringLiteral("Архив событий")
                                              : QStringLiteral("Архив измерений"),
                                          QString::number(recordsRead)));
}

void ReadAllCommand::archiveEnded() {
    ArchiveState &archive = m_session.archive;
    if (m_step == Step::Events) {
        archive.ArchiveDone = false;
        m_session.log.append(QStringLiteral("События считаны в StringGrid."));
        m_session.progress.setPosition(66);
        startMeasurements();
    } else if (m_step == Step::Measurements) {
        archive.ArchiveDone = false;
        m_session.log.append(QStringLiteral("Архив измерений считан в StringGrid."));
        m_session.progress.setPosition(100);
        m_session.wait.setLabel1(QStringLiteral("Чтение завершено!"));
        m_session.wait.setButton1(QStringLiteral("Готово"));
        startExport();
    }
}

// The engine has stopped with the link: waiting on would be for ever. The reading ends as after
// a stop, the tables of the steps not reached are emptied (they must not carry an earlier
// read into the file), and what was read is exported.
void ReadAllCommand::linkLost() {
    if (!isRunning() || m_step == Step::Exporting)
        return;
    m_linkLost = true;
    if (m_pause->isActive()) {
        m_pause->stop();
        m_session.progress.startAnimation();
    }
    const bool eventsReached = m_step == Step::Events || m_step == Step::BeforeMeasurements ||
                               m_step == Step::Measurements;
    if (!eventsReached)
        m_session.tables.AlarmTable.cutToHeader();
    if (m_step != Step::Measurements)
        m_session.tables.ArhivData.cutToHeader();
    m_session.log.append(QStringLiteral("Связь с газоанализатором потеряна во время чтения всех "
                                        "данных: в файл попадут только данные, считанные до "
                                        "потери связи"));
    startExport();
}

void ReadAllCommand::startExport() {
    m_step = Step::Exporting;
    m_session.wait.setButtonActive(false);
    ReportSnapshot snapshot =
        takeReportSnapshot(m_session.tables, m_request.deviceText, m_request.user,
                           m_session.clock().now(), m_session.locale());
    const QString target = targetName(m_request.kind, m_request.fileName);
    emit exportStarted();
    if (m_request.kind == Export::Workbook)
        m_job.ExportToXLSX(std::move(snapshot), m_request.fileName, target);
    else
        m_job.ExportToPDF(std::move(snapshot), m_request.fileName, target);
}

void ReadAllCommand::exportFinished(bool succeeded, const QString &message) {
    const bool complete = !m_linkLost && m_gaps.isEmpty();
    if (!succeeded)
        emit operatorMessage(message);
    else if (!complete)
        emit operatorMessage(shortfallMessage());
    m_session.progress.stopAnimation();
    m_session.wait.setButtonActive(true);
    m_session.wait.close();
    m_session.log.append(QStringLiteral("Операция Button5Click завершена."));
    m_session.archive.ReadAllActive = false;
    m_step = Step::Idle;
    emit finished(succeeded, complete);
}

// What the written file lacks, a line each in the order it happened, then which file that is.
QString ReadAllCommand::shortfallMessage() const {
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
