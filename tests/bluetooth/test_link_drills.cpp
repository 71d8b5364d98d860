// Fault drill of the real Bluetooth LE path against the fake BlueZ: cycles of search, connect,
// read and disconnect in which the analyser drops the link at a point chosen for the cycle:
// while connecting, when notifications are switched on, when a request arrives (between two
// archive blocks) or in the middle of an answer's notifications; or refuses the write of a
// request while the link stays up. After every cycle a loss was told once (a refusal once in
// the console, with no loss), the link is back where the next search starts from, the fake
// holds no connection and no GATT object, and the program holds no controller; at the end no
// process is left but the bus and the fake. The suite runs one cycle of each kind; more, or
// others, by hand:
//
//     ZUV_DRILL_CYCLES=200 ZUV_DRILL_SEED=7 build/tests/bluetooth/test_link_drills
#include "commands/archive_read_command.h"
#include "commands/session.h"
#include "fake_bluez_bus.h"
#include "link/ble/link.h"
#include "link/ble/qt_le_device_layer.h"
#include "link/qt_clock.h"
#include "link/replay_script.h"
#include "link/standins/simulated_analyser.h"
#include "link/virtual_clock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLowEnergyController>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <map>

namespace {

const QString drillDevice = QStringLiteral("ZUV-DRILL");

// Where the link drops in a cycle; fake_bluez.py's "plan" line.
struct Plan {
    QString where;
    int k = 0;
    QString line() const { return QStringLiteral("plan %1 %2 %3").arg(drillDevice, where).arg(k); }
};

// The next cycle's plan: each kind in turn, the request or notification chosen at random among
// those of the read (a main-data read makes one request answered in six notifications, an event
// archive three requests answered in eleven each).
Plan planFor(int cycle, bool archive, QRandomGenerator &random) {
    switch (cycle % 6) {
    case 0:
        return {QStringLiteral("connect")};
    case 1:
        return {QStringLiteral("subscribe")};
    case 2:
        return {QStringLiteral("write"), int(random.bounded(1, archive ? 4 : 2))};
    case 3:
        return {QStringLiteral("notification"), int(random.bounded(1, archive ? 34 : 7))};
    case 4:
        return {QStringLiteral("write-error"), int(random.bounded(1, archive ? 4 : 2))};
    default:
        return {QStringLiteral("none")};
    }
}

// Processes started by this process and still there.
int childProcesses() {
    int count = 0;
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (children.open(QIODevice::ReadOnly))
            count +=
                int(QString::fromLatin1(children.readAll()).split(u' ', Qt::SkipEmptyParts).size());
    }
    return count;
}

struct Tally {
    int cycles = 0;
    int dropped = 0;
    int told = 0;
    int refused = 0;
    int read = 0;
};

const QString refusalLine = QStringLiteral("Запрос не дошёл до газоанализатора: ошибка записи в ");

} // namespace

class TestLinkDrills : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cycles();

private:
    FakeBluezBus m_bus;
    QtClock m_clock;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<QtLeDeviceLayer> m_layer;
    Link *m_link = nullptr;
};

void TestLinkDrills::initTestCase() {
    // An analyser with three channels and 47 events: blocks of 20, 20 and 7.
    VirtualClock clock;
    SimulatedAnalyserConfig config;
    config.channels = 3;
    config.events = 47;
    SimulatedAnalyser analyser(clock, config);
    QStringList lines{ReplayScript::lineFor(AnalyserCommand::MainData,
                                            *analyser.answer(AnalyserCommand::MainData))};
    for (int block = 0; block < 3; ++block)
        lines << ReplayScript::lineFor(AnalyserCommand::EventArchive,
                                       *analyser.answer(AnalyserCommand::EventArchive));
    const QString replay = m_bus.workDir() + QStringLiteral("/answers.replay");
    QFile file(replay);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.join(QLatin1Char('\n')).toLatin1() + '\n');
    file.close();

    const QJsonObject device{{QStringLiteral("name"), drillDevice},
                             {QStringLiteral("address"), QStringLiteral("C4:4F:33:0A:1B:21")},
                             {QStringLiteral("identifiers"), QStringLiteral("windows")},
                             {QStringLiteral("replay"), replay}};
    QString error;
    QVERIFY2(m_bus.start({{QStringLiteral("adapter"), QStringLiteral("on")},
                          {QStringLiteral("devices"), QJsonArray{device}}},
                         &error),
             qPrintable(error));
    m_session = std::make_unique<Session>(m_clock);
    m_layer = std::make_unique<QtLeDeviceLayer>();
    m_link = &m_session->attachDevices(*m_layer);
}

void TestLinkDrills::cycles() {
    const int cycles = qEnvironmentVariableIsSet("ZUV_DRILL_CYCLES")
                           ? qEnvironmentVariableIntValue("ZUV_DRILL_CYCLES")
                           : 6;
    const quint32 seed = qEnvironmentVariableIsSet("ZUV_DRILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("ZUV_DRILL_SEED"))
                             : 13;
    QRandomGenerator random(seed);
    std::map<QString, Tally> tallies;

    for (int cycle = 0; cycle < cycles; ++cycle) {
        const bool archive = random.bounded(2) == 1;
        const Plan plan = planFor(cycle, archive, random);
        const QString what = QStringLiteral("cycle %1: %2 %3, %4")
                                 .arg(cycle)
                                 .arg(plan.where)
                                 .arg(plan.k)
                                 .arg(archive ? QStringLiteral("events") : QStringLiteral("main"));
        QVERIFY2(!m_bus.tell(plan.line(), QStringLiteral("planned")).isEmpty(), qPrintable(what));
        const qsizetype fakeFrom = m_bus.fakeOutput().size();
        const qsizetype logFrom = m_session->log().lines().size();
        QSignalSpy lost(m_link, &Link::linkLost);
        QSignalSpy told(m_link, &Link::operatorMessage);

        // The search finds the analyser again, whatever the cycle before left.
        QSignalSpy scanned(m_layer.get(), &LeDeviceLayer::discoveryFinished);
        m_link->search();
        QVERIFY2(scanned.wait(10000), qPrintable(what));
        QVERIFY2(m_link->deviceNames().contains(drillDevice), qPrintable(what));

        m_link->connectTo(drillDevice);
        QTRY_VERIFY_WITH_TIMEOUT(!m_link->isConnecting(), 15000);
        bool read = false;
        if (m_link->LinkReady) {
            if (archive) {
                QString error;
                QVERIFY(ArchiveReadCommand(*m_session)
                            .readArchive(ArchiveKind::Events, QString(), &error));
                QTRY_VERIFY_WITH_TIMEOUT(m_session->archive().ArchiveDone || !m_link->Connected,
                                         20000);
                read = m_session->archive().ArchiveDone &&
                       m_session->tables().AlarmTable.rows() == 1 + 47;
            } else {
                QSignalSpy mainRead(m_session.get(), &Session::mainDataRead);
                m_session->readMainData();
                QTRY_VERIFY_WITH_TIMEOUT(!mainRead.isEmpty() || !m_link->Connected, 10000);
                read = !mainRead.isEmpty() && m_session->lastAnswerSize() > 0;
            }
        }
        m_link->disconnectFromDevice();

        // A loss is told once, to the operator and in the log; a refused request once in the
        // log, the read ending short on the link still up; a cycle without either reads
        // everything.
        const QString fake = m_bus.fakeOutput().mid(fakeFrom);
        const bool dropped = fake.contains(QLatin1String("dropping the link"));
        const bool refused = fake.contains(QLatin1String("refusing request"));
        const qsizetype refusals = m_session->log().lines().mid(logFrom).filter(refusalLine).size();
        if (dropped) {
            QVERIFY2(lost.size() == 1 && told.size() == 1 && refusals == 0, qPrintable(what));
            const QString message = told.first().first().toString();
            QVERIFY2(message.contains(drillDevice) && m_session->log().lines().contains(message),
                     qPrintable(what + u' ' + message));
        } else if (refused) {
            QVERIFY2(lost.isEmpty() && told.isEmpty() && refusals == 1 && !read, qPrintable(what));
        } else {
            QVERIFY2(lost.isEmpty() && told.isEmpty() && refusals == 0 && read, qPrintable(what));
        }
        // Back where a search starts from, and nothing left behind on either side.
        QVERIFY2(!m_link->Connected && !m_link->LinkReady && !m_link->isConnecting() &&
                     m_link->searchEnabled() && !m_session->engine().isTicking(),
                 qPrintable(what));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_bus.tell(QStringLiteral("state ") + drillDevice, QStringLiteral("state")),
            QStringLiteral("state %1 connected=0 objects=1").arg(drillDevice), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_layer->findChildren<QLowEnergyController *>().isEmpty(), 5000);

        Tally &tally = tallies[plan.where];
        ++tally.cycles;
        tally.dropped += dropped ? 1 : 0;
        tally.told += int(lost.size());
        tally.refused += int(refusals);
        tally.read += read ? 1 : 0;
    }

    for (const auto &[where, tally] : tallies)
        qInfo("fault %s: %d cycles, %d links dropped, %d losses told, %d refusals told, %d reads "
              "complete",
              qPrintable(where), tally.cycles, tally.dropped, tally.told, tally.refused,
              tally.read);
    // The bus and the fake.
    QCOMPARE(childProcesses(), 2);
}

QTEST_GUILESS_MAIN(TestLinkDrills)
#include "test_link_drills.moc"
