// File faults for every file the program writes: the CSV file of an archive read, the workbook
// and the report. The disk fills up (a small tmpfs: /dev/full, which the unit tests use, is no
// file system), the folder goes while the file is written, and the folder is read-only to the
// user who runs the program. Mounting needs root; the read-only folder needs a user whom its
// permissions stop: as root the check runs again as "nobody". Either is skipped, saying why,
// where it cannot be had.
#include "commands/csv_file.h"
#include "recording_progress.h"
#include "report_tables.h"
#include "reports/pdf_report.h"
#include "reports/xlsx_export.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

// A file system of a few pages, mounted where possible in a mount namespace of this process's
// own, so that it goes with the process whatever happens; empty path() when it cannot be had.
class SmallDisk {
public:
    explicit SmallDisk(int kib) {
        if (::unshare(CLONE_NEWNS) == 0)
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
        const QByteArray options = "size=" + QByteArray::number(kib) + "k";
        if (::mount("zuv-small-disk", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                    options.constData()) == 0)
            m_mounted = true;
    }
    ~SmallDisk() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    QString path() const { return m_mounted ? m_dir.path() : QString(); }

    // Takes every byte still free.
    void fill() const {
        QFile filler(QDir(m_dir.path()).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) > 0) {
        }
        while (filler.write("f", 1) > 0) {
        }
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

ReportSnapshot someTables() {
    static DataTables tables;
    if (tables.AlarmTable.rows() == 1) {
        fillMainData(tables);
        fillArchives(tables, 60, 60);
    }
    return snapshotOf(tables);
}

// The workbook or the report into target: the message of a failure, empty on success.
using Export = std::function<QString(const QString &target, ExportProgress &progress)>;

Export workbook() {
    return [](const QString &target, ExportProgress &progress) {
        const ExportOutcome outcome = exportWorkbook(someTables(), target, progress);
        return outcome.succeeded ? QString() : outcome.message;
    };
}

Export report() {
    return [](const QString &target, ExportProgress &progress) {
        const ExportOutcome outcome = exportReport(someTables(), target, progress);
        return outcome.succeeded ? QString() : outcome.message;
    };
}

} // namespace

Q_DECLARE_METATYPE(Export)

class TestFileFaults : public QObject {
    Q_OBJECT
private slots:
    void csvWhenTheDiskFills();
    void exportWhenTheDiskIsFull_data();
    void exportWhenTheDiskIsFull();
    void workbookFolderRemovedWhileWriting();
    void readOnlyFolder_data();
    void readOnlyFolder();
};

// Records go on being appended until the disk is full: the failing one is told with the
// system's reason, and the file holds the head and every record before it, each whole.
void TestFileFaults::csvWhenTheDiskFills() {
    const SmallDisk disk(8);
    if (disk.path().isEmpty())
        QSKIP("a small tmpfs cannot be mounted here (needs root)");
    const QString path = QDir(disk.path()).filePath(QStringLiteral("events.csv"));
    const CsvFile file(path, ArchiveKind::Events);
    QString error;
    QVERIFY2(file.create(QStringLiteral("09.12.2025 13:07:45"), &error), qPrintable(error));
    const QStringList cells{QStringLiteral("12"), QStringLiteral("Сработал 1 Порог"),
                            QStringLiteral("CO"), QStringLiteral("15 . 03 . 24"),
                            QStringLiteral("09 : 05 : 00")};
    int appended = 0;
    while (appended < 100000 && file.appendRecord(cells, &error))
        ++appended;
    QVERIFY(appended > 10);
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("No space left on device")),
             qPrintable(error));
    const QByteArray expected =
        CsvFile::encode(QStringLiteral("09.12.2025 13:07:45")) + "\r\n" +
        CsvFile::encode(CsvFile::headerLine(ArchiveKind::Events)) + "\r\n" +
        (CsvFile::encode(CsvFile::recordLine(ArchiveKind::Events, cells)) + "\r\n")
            .repeated(appended);
    QCOMPARE(readAll(path), expected);
}

void TestFileFaults::exportWhenTheDiskIsFull_data() {
    QTest::addColumn<Export>("write");
    QTest::addColumn<QString>("name");
    QTest::newRow("workbook") << workbook() << QStringLiteral("report.xlsx");
    QTest::newRow("report") << report() << QStringLiteral("report.pdf");
}

// The disk holds an older file and no free byte: the failure is told with the system's reason,
// the older file stays as it was and no temporary file is left.
void TestFileFaults::exportWhenTheDiskIsFull() {
    QFETCH(Export, write);
    QFETCH(QString, name);
    const SmallDisk disk(64);
    if (disk.path().isEmpty())
        QSKIP("a small tmpfs cannot be mounted here (needs root)");
    const QString target = QDir(disk.path()).filePath(name);
    QVERIFY(writeFile(target, "an older file"));
    disk.fill();
    RecordingProgress progress;
    const QString message = write(target, progress);
    QVERIFY2(message.contains(QStringLiteral("No space left on device")), qPrintable(message));
    QCOMPARE(readAll(target), QByteArray("an older file"));
    QCOMPARE(entries(disk.path()), (QStringList{QStringLiteral("filler"), name}));
}

// The folder is removed while the workbook is being written: the failure is told, and the folder
// is not made again. (The report is written whole in memory first; both put their file in place
// the same way, whose folder removed in the middle of the copy test_replacing_file covers.)
void TestFileFaults::workbookFolderRemovedWhileWriting() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("sub"));
    QVERIFY(QDir().mkdir(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("report.xlsx"));
    struct RemovingProgress : RecordingProgress {
        QString folder;
        void setProgressPosition(int position) override {
            RecordingProgress::setProgressPosition(position);
            if (position == 33)
                QDir(folder).removeRecursively();
        }
    } progress;
    progress.folder = folder;
    const ExportOutcome outcome = exportWorkbook(someTables(), target, progress);
    QVERIFY(!outcome.succeeded);
    QVERIFY2(outcome.message.contains(QStringLiteral("No such file or directory")),
             qPrintable(outcome.message));
    QVERIFY(!QFileInfo::exists(folder));
}

void TestFileFaults::readOnlyFolder_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    // A CSV file is made new; the exports replace their older file.
    QTest::newRow("csv") << QStringLiteral("csv") << QStringLiteral("new.csv");
    QTest::newRow("workbook") << QStringLiteral("workbook") << QStringLiteral("older.xlsx");
    QTest::newRow("report") << QStringLiteral("report") << QStringLiteral("older.pdf");
}

// A folder the user may read but not write, with an older file of the user's in it: nothing is
// written, the reason is told, the older file stays.
void TestFileFaults::readOnlyFolder() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    const QString older = kind == QStringLiteral("csv") ? QStringLiteral("older.csv") : name;
    QByteArray given = qgetenv("ZUV_READ_ONLY_FOLDER");
    std::optional<QTemporaryDir> own;
    if (given.isEmpty()) {
        own.emplace();
        QVERIFY(writeFile(own->filePath(older), "an older file"));
        // The older file is the user's own, as the operator's own earlier export would be.
        if (geteuid() == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            QVERIFY(nobody);
            QCOMPARE(::chown(QFile::encodeName(own->filePath(older)).constData(), nobody->pw_uid,
                             nobody->pw_gid),
                     0);
        }
        QVERIFY(QFile::setPermissions(own->path(), QFile::ReadOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther));
    }
    const QString folder = given.isEmpty() ? own->path() : QFile::decodeName(given);
    const auto restore = qScopeGuard([&] {
        if (own)
            QFile::setPermissions(own->path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    if (geteuid() == 0) {
        // Folder permissions do not stop root: the check runs again as "nobody".
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZUV_READ_ONLY_FOLDER"), folder);
        child.setProcessEnvironment(env);
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                     QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                     QStringLiteral("readOnlyFolder:") + kind});
        if (!child.waitForStarted() || !child.waitForFinished(120000))
            QSKIP("cannot run as another user here (setpriv)");
        const QString output = QString::fromUtf8(child.readAll());
        if (child.exitCode() != 0 && output.contains(QStringLiteral("setpriv:")))
            QSKIP(qPrintable(QStringLiteral("cannot run as another user here: ") + output));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(output));
        return;
    }

    const QString target = QDir(folder).filePath(name);
    QString message;
    if (kind == QStringLiteral("csv")) {
        QVERIFY(!CsvFile(target, ArchiveKind::Events).create(QStringLiteral("head"), &message));
    } else {
        RecordingProgress progress;
        message = (kind == QStringLiteral("workbook") ? workbook() : report())(target, progress);
    }
    QVERIFY2(message.contains(QStringLiteral("Permission denied")), qPrintable(message));
    QCOMPARE(readAll(QDir(folder).filePath(older)), QByteArray("an older file"));
    QCOMPARE(entries(folder), QStringList{older});
}

QTEST_MAIN(TestFileFaults)
#include "test_file_faults.moc"
