/*
 * Tests XdgDocumentViewer against a fake xdg-open that stands alone on PATH. The fake records its
 * argument count and first argument, then exits with a code, kills itself or blocks on a named
 * pipe. Each test opens a document and waits until the viewer owns no QProcess child, which counts
 * as the end of the hand-over. The checks cover the failed signal's text, that open returns while
 * xdg-open still runs, and that destroying the viewer mid hand-over is quick and silent.
 */
#include "docs/xdg_document_viewer.h"
#include "scoped_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// A folder that stands first and alone on PATH, holding a fake xdg-open (or none). The fake
// notes its arguments in "opened" next to itself, then runs body.
struct FakeDesktop {
    explicit FakeDesktop(const QString &body) {
        // An empty body writes no script, so PATH holds only an empty folder and xdg-open cannot
        // be found.
        if (body.isEmpty())
            return;
        QFile script(folder.filePath(QStringLiteral("xdg-open")));
        if (!script.open(QIODevice::WriteOnly))
            qFatal("cannot write the fake xdg-open");
        script.write("#!/bin/sh\n"
                     "printf '%s:%s\\n' \"$#\" \"$1\" >> \"${0%/*}/opened\"\n");
        script.write(body.toUtf8() + '\n');
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString opened() const {
        QFile file(folder.filePath(QStringLiteral("opened")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Declared before path, so folder.path() exists when path is initialised.
    QTemporaryDir folder;
    ScopedEnv path{"PATH", folder.path().toLocal8Bit()};
};

bool handOverEnded(const XdgDocumentViewer &viewer) {
    return viewer.findChildren<QProcess *>().isEmpty();
}

const QString document = QStringLiteral("/tmp/pdfAbC123.TMP.pdf");

} // namespace

class TestXdgDocumentViewer : public QObject {
    Q_OBJECT
private slots:
    void reportsWhatXdgOpenAnswers_data();
    void reportsWhatXdgOpenAnswers();
    void doesNotWaitForTheViewer();
    void endsTheHandOverWhenDestroyed();
};

void TestXdgDocumentViewer::reportsWhatXdgOpenAnswers_data() {
    QTest::addColumn<QString>("body"); // empty: there is no xdg-open
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("withReason"); // message is a prefix followed by a reason

    const QString temporaryFile = QStringLiteral("Ошибка при работе с временным файлом: ");
    QTest::newRow("opened") << "exit 0"
                            << "" << false;
    QTest::newRow("no program for PDF files")
        << "exit 3"
        << "Ошибка при открытии PDF файла. Код ошибки: 3" << false;
    QTest::newRow("the program failed") << "exit 4"
                                        << "Ошибка при открытии PDF файла. Код ошибки: 4" << false;
    // The shell kills itself with SIGSEGV, so xdg-open ends by a signal rather than with an exit
    // code.
    QTest::newRow("xdg-open crashed") << "kill -SEGV $$" << temporaryFile << true;
    QTest::newRow("no xdg-open at all") << "" << temporaryFile << true;
}

void TestXdgDocumentViewer::reportsWhatXdgOpenAnswers() {
    QFETCH(QString, body);
    QFETCH(QString, message);
    QFETCH(bool, withReason);
    FakeDesktop desktop(body);
    XdgDocumentViewer viewer;
    QSignalSpy failed(&viewer, &DocumentViewer::failed);

    viewer.open(document);
    QTRY_VERIFY(handOverEnded(viewer));

    if (!body.isEmpty())
        QCOMPARE(desktop.opened(), QStringLiteral("1:") + document + u'\n');
    if (message.isEmpty()) {
        QCOMPARE(failed.size(), 0);
        return;
    }
    QCOMPARE(failed.size(), 1);
    const QString shown = failed.at(0).at(0).toString();
    // The reason comes from the system, so only some text after the prefix is required.
    if (withReason)
        QVERIFY2(shown.startsWith(message) && shown.size() > message.size(), qPrintable(shown));
    else
        QCOMPARE(shown, message);
}

void TestXdgDocumentViewer::doesNotWaitForTheViewer() {
    // The fake stays until the test opens its gate.
    FakeDesktop desktop(QStringLiteral("read line < \"${0%/*}/gate\""));
    const QByteArray gate = desktop.folder.filePath(QStringLiteral("gate")).toLocal8Bit();
    // A read from a named pipe blocks until a writer opens it, which holds the fake in place.
    QCOMPARE(mkfifo(gate.constData(), 0600), 0);
    XdgDocumentViewer viewer;
    QSignalSpy failed(&viewer, &DocumentViewer::failed);

    viewer.open(document);
    QVERIFY(!handOverEnded(viewer));
    QTRY_COMPARE(desktop.opened(), QStringLiteral("1:") + document + u'\n');
    // The fake has already recorded its argument, yet the viewer still holds the process, so open
    // did not wait.
    QVERIFY(!handOverEnded(viewer));

    QFile open(QString::fromLocal8Bit(gate));
    // Writing a line to the pipe lets read finish, and the fake then exits with 0.
    QVERIFY(open.open(QIODevice::WriteOnly));
    open.write("\n");
    open.close();
    QTRY_VERIFY(handOverEnded(viewer));
    QCOMPARE(failed.size(), 0);
}

void TestXdgDocumentViewer::endsTheHandOverWhenDestroyed() {
    FakeDesktop desktop(QStringLiteral("read line < \"${0%/*}/gate\""));
    const QByteArray gate = desktop.folder.filePath(QStringLiteral("gate")).toLocal8Bit();
    QCOMPARE(mkfifo(gate.constData(), 0600), 0);
    auto viewer = std::make_unique<XdgDocumentViewer>();
    QSignalSpy failed(viewer.get(), &DocumentViewer::failed);
    viewer->open(document);
    QTRY_VERIFY(!desktop.opened().isEmpty());

    // From here any warning fails the test, such as one about a QProcess destroyed while still
    // running.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QElapsedTimer clock;
    clock.start();
    viewer.reset();
    // Destroying the viewer must not wait for the fake, which stays blocked on the gate.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(failed.size(), 0);
}

QTEST_GUILESS_MAIN(TestXdgDocumentViewer)
#include "test_xdg_document_viewer.moc"
