/*
 * Tests replaceFileWith, which takes a target path and an already open QIODevice and reports
 * failure through a QString: new files, existing files, symbolic links and failures. Each test
 * builds its bytes and hands them over in a read-only QBuffer through the replace helper. It then
 * inspects the target's content and the listing of its folder. All tests share m_dir, where the
 * data function also creates files before its rows run. cleanupTestCase makes the read-only folder
 * writable again so the temporary folder can be removed.
 */
#include "reports/replacing_file.h"

#include "file_size_limit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <unistd.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing target compares equal to
// empty content instead of stopping here.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return from this helper on failure, not from the calling test function.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The buffer is opened read-only before the call, so replaceFileWith receives a device that is
// already open.
bool replace(const QString &target, const QByteArray &bytes, QString *error) {
    QBuffer content;
    content.setData(bytes);
    content.open(QIODevice::ReadOnly);
    return replaceFileWith(target, content, error);
}

} // namespace

class TestReplacingFile : public QObject {
    Q_OBJECT
private slots:
    void newFile();
    void replacesAnExistingFileKeepingItsPermissions();
    void writesThroughASymbolicLink();
    void failuresLeaveTheOldFile_data();
    void failuresLeaveTheOldFile();
    void folderRemovedWhileCopying();
    void cleanupTestCase();

private:
    // Shared by every test function and data row; QTemporaryDir removes it with its contents when
    // the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestReplacingFile::newFile() {
    const QString target = m_dir.filePath(QStringLiteral("new/отчёт.pdf"));
    QDir().mkpath(QFileInfo(target).path());
    // 3 << 20 is 3,145,728 bytes.
    const QByteArray bytes(3 << 20, 'x'); // more than one chunk of the copy
    QString error;
    QVERIFY2(replace(target, bytes, &error), qPrintable(error));
    QCOMPARE(readAll(target), bytes);
    // Hidden entries are listed too, so a dot-named temporary file left beside the target would
    // add a second name.
    QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("отчёт.pdf")});
}

void TestReplacingFile::replacesAnExistingFileKeepingItsPermissions() {
    const QString target = m_dir.filePath(QStringLiteral("kept.xlsx"));
    // The old content is longer than "new", so the exact comparison below also shows that no tail
    // of the old bytes remains.
    writeFile(target, "older and longer content");
    const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                           QFile::WriteUser | QFile::ReadGroup;
    // The group may read but not write, and the replacement must carry this mode over.
    QFile::setPermissions(target, permissions);
    QString error;
    QVERIFY2(replace(target, "new", &error), qPrintable(error));
    QCOMPARE(readAll(target), QByteArray("new"));
    QCOMPARE(QFile::permissions(target), permissions);
}

void TestReplacingFile::writesThroughASymbolicLink() {
    const QString real = m_dir.filePath(QStringLiteral("real.pdf"));
    const QString link = m_dir.filePath(QStringLiteral("link.pdf"));
    writeFile(real, "old");
    QVERIFY(QFile::link(real, link));
    QString error;
    QVERIFY2(replace(link, "new", &error), qPrintable(error));
    QCOMPARE(readAll(real), QByteArray("new"));
    // The path must still be a symbolic link, not a regular file put in its place.
    QVERIFY(QFileInfo(link).isSymLink());
}

void TestReplacingFile::failuresLeaveTheOldFile_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("oldContent"); // written to target first unless empty
    QTest::addColumn<int>("fileSizeLimit");     // 0: none
    QTest::addColumn<QString>("reason");

    const QString plain = m_dir.filePath(QStringLiteral("plain"));
    writeFile(plain, "plain");
    QTest::newRow("missing folder") << m_dir.filePath(QStringLiteral("none/x.pdf")) << QByteArray()
                                    << 0 << "No such file or directory";
    // A path below a regular file cannot be written by anyone, root included.
    QTest::newRow("folder is a file")
        << plain + QStringLiteral("/x.pdf") << QByteArray() << 0 << "Not a directory";
    // The reason is matched as a case-insensitive substring, so "directory" accepts a message such
    // as "Is a directory".
    QTest::newRow("target is a folder") << m_dir.path() << QByteArray() << 0 << "directory";
    // /dev/full is the Linux device on which every write fails for lack of space.
    QTest::newRow("disk full") << "/dev/full" << QByteArray() << 0 << "No space left on device";
    // The old content is written first and the limit is 100000 bytes, while the test writes
    // 200000, so the copy must fail as too large and leave the old report in place.
    QTest::newRow("no room for the new file")
        << m_dir.filePath(QStringLiteral("big.pdf")) << QByteArray("the old report") << 100000
        << "File too large";
    // Folder permissions do not stop root, as whom the tests may run.
    if (geteuid() != 0) {
        const QString readOnly = m_dir.filePath(QStringLiteral("read-only"));
        QDir().mkdir(readOnly);
        writeFile(readOnly + QStringLiteral("/x.pdf"), "old");
        // Owner read and execute without write: x.pdf can still be read, but nothing can be
        // created or renamed in the folder.
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
        QTest::newRow("read-only folder")
            << readOnly + QStringLiteral("/x.pdf") << QByteArray() << 0 << "Permission denied";
    }
}

void TestReplacingFile::failuresLeaveTheOldFile() {
    QFETCH(QString, target);
    QFETCH(QByteArray, oldContent);
    QFETCH(int, fileSizeLimit);
    QFETCH(QString, reason);
    if (!oldContent.isEmpty())
        writeFile(target, oldContent);
    const QString folder = QFileInfo(target).absolutePath();
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Taken before the call, and left empty when the target is not a regular file, as in the
    // folder row.
    const QByteArray before_target = QFileInfo(target).isFile() ? readAll(target) : QByteArray();

    QString error;
    bool replaced = false;
    {
        // The limit lives only in this block, so it is gone before the checks below read any
        // files.
        std::optional<FileSizeLimit> limit;
        if (fileSizeLimit)
            limit.emplace(rlim_t(fileSizeLimit));
        // 200000 bytes is twice the 100000-byte limit of the size-limited row.
        replaced = replace(target, QByteArray(200000, 'n'), &error);
    }
    QVERIFY(!replaced);
    QVERIFY2(error.contains(QDir::toNativeSeparators(target)), qPrintable(error));
    QVERIFY2(error.contains(reason, Qt::CaseInsensitive), qPrintable(error));
    // The old content is compared only where the target is a regular file.
    if (QFileInfo(target).isFile())
        QCOMPARE(readAll(target), before_target);
    // No temporary file is left behind.
    if (!folder.startsWith(QStringLiteral("/dev")))
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
}

// The target's folder goes while the content is being copied into the temporary file beside
// the target: the failure is told with the system's reason, and the folder is not made again.
void TestReplacingFile::folderRemovedWhileCopying() {
    // Content that deletes the target's folder partway through being read.
    class RemovingContent : public QBuffer {
    public:
        QString folder;

    protected:
        // Once the first chunk has been handed over (and written), before the second.
        qint64 readData(char *data, qint64 size) override {
            // pos() is still 0 on the first read. A later read finds it has moved and removes the
            // folder, and clearing the field makes sure the folder is removed only once.
            if (pos() > 0 && !folder.isEmpty()) {
                QDir(folder).removeRecursively();
                folder.clear();
            }
            return QBuffer::readData(data, size);
        }
    };
    const QString folder = m_dir.filePath(QStringLiteral("going"));
    QVERIFY(QDir().mkdir(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("x.pdf"));
    RemovingContent content;
    content.folder = folder;
    content.setData(QByteArray(3 << 20, 'n')); // three chunks of the copy
    QVERIFY(content.open(QIODevice::ReadOnly));
    QString error;
    QVERIFY(!replaceFileWith(target, content, &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(target)) &&
                 error.contains(QStringLiteral("No such file or directory")),
             qPrintable(error));
    // An empty field proves that the removal ran inside readData, during the copy.
    QVERIFY(content.folder.isEmpty()); // removed while copying, not before
    // The failed replacement must not have created the folder again.
    QVERIFY(!QFileInfo::exists(folder));
}

// The temporary folder can only be removed with the read-only one in it writable again.
void TestReplacingFile::cleanupTestCase() {
    QFile::setPermissions(m_dir.filePath(QStringLiteral("read-only")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_GUILESS_MAIN(TestReplacingFile)
#include "test_replacing_file.moc"
