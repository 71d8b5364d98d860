/*
 * Runs a private dbus-daemon and a Python fake BlueZ as child processes of the test. startBus
 * writes a bus config into the temporary directory, starts the daemon, reads the address it prints
 * and exports that address to this process. start then writes the scenario as JSON, launches the
 * fake against that bus and waits until its output holds "ready". Every read of the fake's output
 * is appended to m_fakeOutput, so fakeOutput and tell work on one growing log. The destructor ends
 * the fake before the bus.
 */
#include "fake_bluez_bus.h"

#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace {

// The %1 is replaced by the socket path in the temporary directory. The default policy lets any
// user own any name and send or receive every message type, so both the fake and QtBluetooth can
// use the bus without further rules.
const char *const busConfig =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
)";

// The modifier runs in the child between fork and exec, so the death signal is set on the child
// and tied to the process that started it.
std::unique_ptr<QProcess> childProcess() {
    auto process = std::make_unique<QProcess>();
    // Ended by the kernel when the test process dies, whatever the way.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    return process;
}

// An empty pointer is left alone. After the kill the child gets up to 5 s to finish before the
// QProcess is destroyed. The pointer is empty afterwards, which lets startBus and start create a
// new process later.
void end(std::unique_ptr<QProcess> &process) {
    if (!process)
        return;
    process->kill();
    process->waitForFinished(5000);
    process.reset();
}

// True only when the file opens for writing and the number of bytes written equals the size of the
// data.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

FakeBluezBus::FakeBluezBus() = default;

// The fake is ended first, while the bus it is connected to still runs.
FakeBluezBus::~FakeBluezBus() {
    stopFake();
    end(m_bus);
}

// A running bus is reused, so only the first call writes the config, starts the daemon and exports
// its address. Later calls to start only replace the fake.
bool FakeBluezBus::startBus(QString *error) {
    if (m_bus)
        return true;
    const QString socket = m_dir.filePath(QStringLiteral("system_bus_socket"));
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    if (!writeFile(config, QString::fromLatin1(busConfig).arg(socket).toUtf8())) {
        *error = QStringLiteral("cannot write ") + config;
        return false;
    }
    m_bus = childProcess();
    m_bus->start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                  QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    // With --print-address=1 the daemon writes its address to standard output, so the first line
    // read is that address. If starting or printing takes longer than 5 s, the half-started daemon
    // is ended.
    if (!m_bus->waitForStarted(5000) || !m_bus->waitForReadyRead(5000)) {
        *error = QStringLiteral("dbus-daemon did not start: ") + m_bus->errorString();
        end(m_bus);
        return false;
    }
    m_address = QString::fromUtf8(m_bus->readLine()).trimmed();
    // Set in this process so that QtBluetooth objects created afterwards talk to the private bus,
    // not to the host's system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
    // Any version from 5.42 on makes QtBluetooth use its D-Bus LE backend.
    qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.66");
    return true;
}

bool FakeBluezBus::start(const QJsonObject &scenario, QString *error) {
    if (!startBus(error))
        return false;
    // Any earlier fake is ended before the scenario file is rewritten, so two fakes never serve
    // the bus at the same time.
    stopFake();
    const QString scenarioPath = m_dir.filePath(QStringLiteral("scenario.json"));
    if (!writeFile(scenarioPath, QJsonDocument(scenario).toJson())) {
        *error = QStringLiteral("cannot write ") + scenarioPath;
        return false;
    }
    // Cleared so that the "ready" check and the offsets in tell refer only to the output of this
    // fake.
    m_fakeOutput.clear();
    m_fake = childProcess();
    // With merged channels, errors the Python script prints also land in m_fakeOutput and so in
    // the error message.
    m_fake->setProcessChannelMode(QProcess::MergedChannels);
    m_fake->setProcessEnvironment(environment());
    // -u turns off Python's output buffering, so "ready" and the replies reach the pipe as soon as
    // they are printed.
    m_fake->start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-u"), QStringLiteral(ZUV_FAKE_BLUEZ), scenarioPath});
    // Output is accumulated because "ready" may arrive split over two reads. Each wait lasts up to
    // 10 s. The loop ends in failure when a wait times out or the fake exits without printing
    // "ready".
    while (m_fake->waitForReadyRead(10000)) {
        m_fakeOutput += QString::fromUtf8(m_fake->readAll());
        if (m_fakeOutput.contains(QLatin1String("ready")))
            return true;
    }
    *error = QStringLiteral("the fake BlueZ did not start: ") + m_fakeOutput;
    stopFake();
    return false;
}

QProcessEnvironment FakeBluezBus::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    env.insert(QStringLiteral("BLUETOOTH_FORCE_DBUS_LE_VERSION"), QStringLiteral("5.66"));
    return env;
}

QString FakeBluezBus::fakeOutput() {
    if (m_fake)
        m_fakeOutput += QString::fromUtf8(m_fake->readAll());
    return m_fakeOutput;
}

QString FakeBluezBus::tell(const QString &line, const QString &replyWord) {
    if (!m_fake)
        return {};
    // Size of the output before the line is sent. Only replies printed after this point count.
    const qsizetype from = fakeOutput().size();
    m_fake->write(line.toUtf8() + '\n');
    m_fake->waitForBytesWritten(5000);
    // Example: the output "ready\n" has size 6. The search starts at index 5, the newline that
    // ends "ready". If the fake then prints "ok 1\n", the pattern "\nok " is found at 5, the next
    // newline is at 10, and the result is "ok 1".
    const QString start = u'\n' + replyWord + u' ';
    // Ten rounds of up to 500 ms each, so a reply is awaited for about 5 s before an empty string
    // is returned. A line that is not yet complete is waited for in the next round.
    for (int waited = 0; waited < 10; ++waited) {
        const QString output = fakeOutput();
        // The search starts one character before the old end, so a reply printed right after the
        // newline that ended the earlier output still matches the leading newline of the pattern.
        const qsizetype at = output.indexOf(start, std::max<qsizetype>(from - 1, 0));
        const qsizetype end = output.indexOf(u'\n', at + 1);
        if (at >= 0 && end > at)
            return output.mid(at + 1, end - at - 1);
        m_fake->waitForReadyRead(500);
    }
    return {};
}

void FakeBluezBus::stopFake() {
    end(m_fake);
}
