/*
 * Checks command-line handling in two ways. parse feeds argument lists straight to
 * parseProgramArguments and compares the error text and the simulate flag. withoutADisplay starts
 * the built program as a child process with every display variable removed, then checks its exit
 * code and how each output stream begins. The second test shows that help, version and
 * unknown-option answers come without any display connection.
 */
#include "app/program_arguments.h"

#include <QProcess>
#include <QTest>

class TestProgramArguments : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void withoutADisplay_data();
    void withoutADisplay();
};

void TestProgramArguments::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing") << QStringList{} << false << QString();
    QTest::newRow("simulated analyser") << QStringList{"--simulate"} << true << QString();
    // Qt's own options pass through. -platform takes the next word, offscreen, as its value,
    // -style=fusion carries its value inline, and a repeated --simulate is accepted.
    QTest::newRow("Qt's options") << QStringList{"-platform",     "offscreen", "--simulate",
                                                 "-style=fusion", "-reverse",  "--qwindowtitle",
                                                 "--simulate"}
                                  << true << QString();
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << false << "неизвестный параметр --bogus";
    // A word that is not an option is rejected just as an unknown option is.
    QTest::newRow("unknown word") << QStringList{"--simulate", "scan"} << true
                                  << "неизвестный параметр scan";
    // -platform as the last word has no value to take, so it gets its own error.
    QTest::newRow("Qt's option without its value")
        << QStringList{"--simulate", "-platform"} << true << "после -platform нужно значение";
}

void TestProgramArguments::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, simulate);
    QFETCH(QString, error);
    const ProgramArguments parsed = parseProgramArguments(arguments);
    QCOMPARE(parsed.error, error);
    // The simulate column is compared only when no error is expected, so the true in the error
    // rows is never checked.
    if (error.isEmpty())
        QCOMPARE(parsed.simulate, simulate);
    // None of these lists asks for help or version, so both flags must stay off.
    QVERIFY(!parsed.helpRequested && !parsed.versionRequested);
}

void TestProgramArguments::withoutADisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");      // how standard output begins
    QTest::addColumn<QString>("errStart"); // how standard error begins
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Использование: zuvgaz" << QString();
    QTest::newRow("help after an option")
        << QStringList{"--simulate", "-h"} << 0 << "Использование: zuvgaz" << QString();
    // The expected line is built at compile time from the ZUV_VERSION macro, so it follows the
    // build.
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QStringLiteral("zuvgaz, версия " ZUV_VERSION "\n") << QString();
    // An unknown option exits with code 2 and prints nothing on standard output. Standard error
    // gets the error, a blank line and then the usage text.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QString()
                                    << "zuvgaz: неизвестный параметр --bogus\n\n"
                                       "Использование: zuvgaz";
}

// Answered before the program connects to a display, so no display is needed for them.
void TestProgramArguments::withoutADisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, errStart);
    // Removing DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM leaves the child no display to reach,
    // so an answer that needs the GUI shows up as a wrong exit status or wrong output.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZUV_PROGRAM), arguments);
    // Waits up to 30 seconds, so a hung child fails here instead of blocking the run.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString printed = QString::fromUtf8(process.readAllStandardOutput());
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // An empty expectation: nothing at all on that stream.
    const auto begins = [](const QString &text, const QString &start) {
        return start.isEmpty() ? text.isEmpty() : text.startsWith(start);
    };
    // On failure the whole stream is printed as the message.
    QVERIFY2(begins(printed, out), qPrintable(printed));
    QVERIFY2(begins(errors, errStart), qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestProgramArguments)
#include "test_program_arguments.moc"
