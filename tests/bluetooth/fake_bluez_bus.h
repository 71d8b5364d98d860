#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A private D-Bus "system" bus with the fake BlueZ (fake_bluez.py) on it, for tests of the real
// Bluetooth LE path. The bus and the fake are children of the test process: they are ended when
// this object goes, and the kernel ends them should the test process die first.
class FakeBluezBus {
public:
    FakeBluezBus();
    ~FakeBluezBus();
    FakeBluezBus(const FakeBluezBus &) = delete;
    FakeBluezBus &operator=(const FakeBluezBus &) = delete;

    // Starts the bus (once) and a fake playing the scenario, replacing any earlier fake, and
    // points this process's environment at the bus. False with a reason on failure.
    bool start(const QJsonObject &scenario, QString *error);
    // The environment a child program needs to use the bus.
    QProcessEnvironment environment() const;
    QString workDir() const { return m_dir.path(); }
    // What the fake printed so far (requests it answered, connects, drops).
    QString fakeOutput();
    // Gives the fake a line on its standard input (fake_bluez.py lists them) and returns the
    // first line it prints after it that starts with replyWord; empty when none comes in time.
    QString tell(const QString &line, const QString &replyWord);

private:
    bool startBus(QString *error);
    void stopFake();

    QTemporaryDir m_dir;
    QString m_address;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_fake;
    QString m_fakeOutput;
};
