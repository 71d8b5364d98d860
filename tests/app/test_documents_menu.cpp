/*
 * Tests the main window's documents submenu: its entries, their order and labels, and what happens
 * when each one is triggered. Window wires a RecordingViewer into the form before showing it, so
 * every document the form opens lands in viewer.opened as a file path instead of starting a real
 * viewer. The tests then compare those files' bytes with findEmbeddedDocument. They also read the
 * form's prompts and the session console to check that an absent document or a viewer failure is
 * reported as one message, with no warning.
 */
#include "app/widgets/mnemonics.h"
#include "app/windows/tform1.h"
#include "app_fixture.h"
#include "docs/embedded_documents.h"
#include "recording_viewer.h"
#include "scoped_env.h"

#include <QFile>
#include <QMenu>
#include <QSet>
#include <QTest>

namespace {

// The same text is expected for every absent document, whichever entry was triggered.
const QString missingDocument =
    QStringLiteral("Ресурс \"PDF1\" не найден. Убедитесь, что он правильно встроен.");

// Yields an empty array if the file cannot be opened, so a comparison with the embedded bytes
// fails instead of aborting.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main window with its documents handed to a recording viewer, and the copies made in a
// temporary folder of the test's own.
struct Window : AppFixture {
    // The viewer is attached before show so that no trigger can reach the form's default viewer.
    Window() {
        form.setDocumentViewer(&viewer);
        form.show();
    }

    QTemporaryDir temporary;
    // Members are built in declaration order, so temporary already exists when TMPDIR is pointed
    // at it, and form is destroyed before the viewer it holds.
    ScopedEnv tmpdir{"TMPDIR", temporary.path().toLocal8Bit()};
    RecordingViewer viewer;
    TForm1 form{session, link, styles, prompts};
};

} // namespace

class TestDocumentsMenu : public QObject {
    Q_OBJECT
private slots:
    void submenuHoldsTheDocumentsAndTheGuide();
    void eachEntryOpensItsOwnDocument_data();
    void eachEntryOpensItsOwnDocument();
    void entriesOpenDifferentDocuments();
    void sameEntryTwiceOpensTwoCopies();
    void viewerFailureIsShown();
};

void TestDocumentsMenu::submenuHoldsTheDocumentsAndTheGuide() {
    Window w;
    const QList<QAction *> entries = w.form.N5->actions();
    QCOMPARE(withoutMnemonic(w.form.N5->title()), QStringLiteral("Документы"));
    // Four documents, a separator, then the guide.
    QCOMPARE(entries.size(), 6);
    QCOMPARE(entries[0], w.form.N6);
    QCOMPARE(entries[1], w.form.N7);
    QCOMPARE(entries[2], w.form.N41);
    QCOMPARE(entries[3], w.form.N42);
    QVERIFY(entries[4]->isSeparator());
    QCOMPARE(entries[5], w.form.N43);
    QCOMPARE(withoutMnemonic(w.form.N6->text()), QStringLiteral("Каталог компании"));
    QCOMPARE(withoutMnemonic(w.form.N7->text()), QStringLiteral("Руководство ЖЛ1"));
    QCOMPARE(withoutMnemonic(w.form.N41->text()), QStringLiteral("Руководство ЖЛ4"));
    QCOMPARE(withoutMnemonic(w.form.N42->text()), QStringLiteral("Руководство ЖЛ5"));
    QCOMPARE(withoutMnemonic(w.form.N43->text()),
             QStringLiteral("Руководство пользователя программы"));
    // Checks the separator too, not only the named entries.
    for (QAction *entry : entries)
        QVERIFY(entry->isEnabled() && entry->isVisible());
}

void TestDocumentsMenu::eachEntryOpensItsOwnDocument_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("document");
    QTest::newRow("catalogue") << "N6"
                               << "KATALOG";
    QTest::newRow("manual 1") << "N7"
                              << "RE1";
    QTest::newRow("manual 4") << "N41"
                              << "RE4";
    QTest::newRow("manual 5") << "N42"
                              << "RE5";
    QTest::newRow("operator guide") << "N43"
                                    << "GUIDE";
}

// The maker's documents are in the program only when the build was given them (here: the
// stand-ins at least); the guide always is. A document that is there is opened as a copy of its
// bytes, one that is not is reported.
void TestDocumentsMenu::eachEntryOpensItsOwnDocument() {
    QFETCH(QString, entry);
    QFETCH(QString, document);
    Window w;
    // Taken before the trigger so the test can prove that opening a document adds no console line.
    const QStringList consoleBefore = w.session.log().lines();
    const std::optional<QByteArray> embedded = findEmbeddedDocument(document);
    // Only the guide is required in every build; the other rows accept either outcome.
    if (document == u"GUIDE")
        QVERIFY(embedded);

    // The entry is found by object name, so each data row's name must match the action's
    // objectName.
    w.form.findChild<QAction *>(entry)->trigger();

    if (embedded) {
        QCOMPARE(w.viewer.opened.size(), 1);
        QCOMPARE(fileBytes(w.viewer.opened[0]), *embedded);
        QVERIFY(w.prompts.messages.isEmpty());
    } else {
        QVERIFY(w.viewer.opened.isEmpty());
        QCOMPARE(w.prompts.messages, QStringList{missingDocument});
    }
    QVERIFY(w.prompts.warnings.isEmpty());
    QCOMPARE(w.session.log().lines(), consoleBefore);
}

void TestDocumentsMenu::entriesOpenDifferentDocuments() {
    Window w;
    for (QAction *entry : {w.form.N6, w.form.N7, w.form.N41, w.form.N42, w.form.N43})
        entry->trigger();
    // At least the two stand-ins and the guide.
    QVERIFY(w.viewer.opened.size() >= 3);
    QSet<QByteArray> documents;
    for (const QString &copy : std::as_const(w.viewer.opened))
        documents.insert(fileBytes(copy));
    // Equal counts mean that no two copies have the same bytes, e.g. five opened paths giving five
    // distinct contents.
    QCOMPARE(documents.size(), w.viewer.opened.size());
}

void TestDocumentsMenu::sameEntryTwiceOpensTwoCopies() {
    Window w;
    w.form.N43->trigger();
    w.form.N43->trigger();
    QCOMPARE(w.viewer.opened.size(), 2);
    // Each trigger writes a fresh path, so the second copy cannot overwrite the first while it may
    // still be open.
    QVERIFY(w.viewer.opened[0] != w.viewer.opened[1]);
    QCOMPARE(fileBytes(w.viewer.opened[0]), fileBytes(w.viewer.opened[1]));
    QVERIFY(fileBytes(w.viewer.opened[0]).startsWith("%PDF-"));
}

void TestDocumentsMenu::viewerFailureIsShown() {
    Window w;
    w.form.N43->trigger();
    const QString failure = QStringLiteral("Ошибка при открытии PDF файла. Код ошибки: 3");
    // Emitted by hand to act as the viewer reporting an error after the open; QTRY_COMPARE polls
    // because the message may arrive through the event loop.
    emit w.viewer.failed(failure);
    QTRY_COMPARE(w.prompts.messages, QStringList{failure});
    QVERIFY(w.form.isEnabled());
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestDocumentsMenu)
#include "test_documents_menu.moc"
