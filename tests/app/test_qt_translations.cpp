/*
 * Tests installQtTranslations, which loads a Russian catalogue for Qt's own widget texts.
 * cancelText reads the Cancel button of a fresh message box, which shows whether a translation is
 * active. One test gives a folder with no catalogue, or with a corrupt qtbase_ru.qm, and expects
 * false with the texts unchanged. The other installs the default catalogue and checks the message
 * box, a non-native save dialog and a line edit's context menu.
 */
#include "app/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A new box is built on each call, so the text reflects whatever translators are installed at that
// moment.
QString cancelText() {
    QMessageBox box(QMessageBox::Warning, QString(), QString(),
                    QMessageBox::Ok | QMessageBox::Cancel);
    return box.button(QMessageBox::Cancel)->text();
}

} // namespace

class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void withoutTheCatalogueNothingChanges_data();
    void withoutTheCatalogueNothingChanges();
    void qtTextsAreRussian();
};

void TestQtTranslations::withoutTheCatalogueNothingChanges_data() {
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::newRow("no catalogue") << QByteArray();
    QTest::newRow("not a catalogue") << QByteArray("not a translation catalogue");
}

void TestQtTranslations::withoutTheCatalogueNothingChanges() {
    QFETCH(QByteArray, fileBytes);
    QTemporaryDir folder;
    // The empty row leaves the folder empty. The other row writes non-catalogue bytes under the
    // catalogue's file name.
    if (!fileBytes.isEmpty()) {
        QFile file(folder.filePath(QStringLiteral("qtbase_ru.qm")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileBytes);
    }
    const QString before = cancelText();
    QVERIFY(!installQtTranslations(folder.path()));
    QCOMPARE(cancelText(), before);
}

// What the operator meets of Qt's own: the message boxes, the save dialog and the context menu
// of a text field.
void TestQtTranslations::qtTextsAreRussian() {
    // Relies on no translator being installed yet. The earlier test's rows never manage to install
    // one.
    QCOMPARE(cancelText(), QStringLiteral("Cancel"));
    QVERIFY(installQtTranslations());
    QCOMPARE(cancelText(), QStringLiteral("Отмена"));

    QFileDialog dialog(nullptr, QString(), QString(), QStringLiteral(" files  data (*.csv)"));
    // The non-native dialog is Qt's own widget tree, so its buttons and labels can be found by
    // type and object name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Save)->text(), QStringLiteral("&Сохранить"));
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    QCOMPARE(dialog.findChild<QLabel *>("fileNameLabel")->text(), QStringLiteral("&Имя файла:"));
    QCOMPARE(dialog.findChild<QLabel *>("fileTypeLabel")->text(), QStringLiteral("Типы файлов:"));

    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList entries;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            entries << action->text().section(u'\t', 0, 0);
    QCOMPARE(entries, (QStringList{"&Отменить действие", "&Повторить действие", "&Вырезать",
                                   "&Копировать", "В&ставить", "Удалить", "Выделить всё"}));
}

QTEST_MAIN(TestQtTranslations)
#include "test_qt_translations.moc"
