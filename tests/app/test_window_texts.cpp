#include "app/archive_commands.h"
#include "app/charts/measurement_charts_window.h"
#include "app/read_all_launcher.h"
#include "app/windows/tconsole.h"
#include "app/windows/tform1.h"
#include "app/windows/tpassword_form.h"
#include "app/windows/ttsplash_form.h"
#include "app/windows/ttuser_info_form.h"
#include "app/windows/tversion.h"
#include "app/windows/twait.h"
#include "app_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// How wide the widest line of text is in the font the widget is drawn with.
int textWidth(const QWidget *widget, const QString &text) {
    const QFontMetrics metrics(widget->font());
    int widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The rectangle the style draws a button's text in.
QRect buttonTextRect(const QAbstractButton *button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (const auto *push = qobject_cast<const QPushButton *>(button)) {
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    return button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
}

QString describe(const QWidget *widget, const QString &text, const QString &problem) {
    return QStringLiteral("%1 %2 «%3»: %4")
        .arg(widget->window()->objectName(), widget->objectName(), text, problem);
}

// The place a label draws its text in: its box, narrowed to the text on the side its alignment
// leaves free.
QRect drawnText(const QLabel *label) {
    QRect drawn = label->geometry();
    const int width =
        std::min(drawn.width(), textWidth(label, label->text()) + 2 * label->margin());
    if (label->alignment() & Qt::AlignRight)
        drawn.setLeft(drawn.right() - width + 1);
    else if (label->alignment() & Qt::AlignHCenter)
        drawn = QRect(drawn.center().x() - width / 2, drawn.y(), width, drawn.height());
    else
        drawn.setWidth(width);
    return drawn;
}

// Every one-line label text of the window that runs outside the window or under another control
// beside it (a label sized to its text is never clipped in its own box, but may be by the window
// or hidden under the box next to it).
QStringList coveredTexts(const QWidget *window) {
    QStringList problems;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty() || label->wordWrap())
            continue;
        const QRect drawn = drawnText(label);
        if (label->parentWidget() == window && !window->rect().contains(drawn))
            problems << describe(
                label, label->text(),
                QStringLiteral("runs outside the window (%1 px wide)").arg(window->width()));
        for (const QWidget *sibling :
             label->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (sibling != label && sibling->isVisibleTo(window) &&
                sibling->geometry().intersects(drawn))
                problems << describe(label, label->text(),
                                     QStringLiteral("runs under ") + sibling->objectName());
        }
    }
    return problems;
}

// Every label, button and check box text the window shows now that does not fit its box.
QStringList clippedTexts(const QWidget *window) {
    QStringList problems;
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window))
            continue;
        QString text;
        QRect room;
        const QFontMetrics metrics(widget->font());
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            text = label->text();
            const int margin = label->margin();
            room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
            if (label->wordWrap() && !text.isEmpty()) {
                // Wrapped: every word on a line of its own at least, and every line in the box.
                for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
                    if (textWidth(label, word) > room.width())
                        problems << describe(label, text,
                                             QStringLiteral("the word ") + word +
                                                 QStringLiteral(" is too wide"));
                if (label->heightForWidth(label->width()) > label->height())
                    problems << describe(label, text,
                                         QStringLiteral("needs %1 px of height, has %2")
                                             .arg(label->heightForWidth(label->width()))
                                             .arg(label->height()));
                continue;
            }
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            text = button->text();
            room = buttonTextRect(button);
        }
        if (text.isEmpty())
            continue;
        const int width = textWidth(widget, text);
        if (width > room.width() || metrics.height() > room.height())
            problems << describe(widget, text,
                                 QStringLiteral("needs %1 x %2 px in %3, has %4 x %5")
                                     .arg(width)
                                     .arg(metrics.height())
                                     .arg(QFontInfo(widget->font()).family())
                                     .arg(room.width())
                                     .arg(room.height()));
    }
    return problems;
}

// The main window with the progress window and the commands, as the start-up makes them.
struct Program : AppFixture {
    Program() { form.show(); }

    // Every page of the main window.
    QStringList mainWindowTexts() {
        QStringList problems;
        for (int page = 0; page < form.PageControl1->count(); ++page) {
            form.PageControl1->setCurrentIndex(page);
            problems << clippedTexts(&form);
        }
        return problems;
    }

    TForm1 form{session, link, styles, prompts};
    TWait wait{session.wait(), &form};
    const ReadAllLauncher &readAll = form.readAll();
};

} // namespace

class TestWindowTexts : public QObject {
    Q_OBJECT
private slots:
    void everyCaptionFitsItsBox();
};

// Walks every window of the program in the states that change its texts.
void TestWindowTexts::everyCaptionFitsItsBox() {
    QStringList problems;
    Program p;

    TPasswordForm password(p.prompts);
    password.show();
    problems << clippedTexts(&password);
    TTSplashForm splash(p.clock);
    splash.show();
    problems << clippedTexts(&splash);
    TTUserInfoForm details;
    details.show();
    problems << clippedTexts(&details);
    Tversion about(&p.form);
    about.show();
    problems << clippedTexts(&about);
    TConsole console(p.session.log());
    console.show();
    problems << clippedTexts(&console);
    MeasurementChartsWindow charts(p.session.tables(), p.clock, p.session.locale(), p.styles,
                                   p.prompts, [] { return QString(); });
    charts.show();
    problems << clippedTexts(&charts);

    problems << p.mainWindowTexts();
    p.form.Bluet1Click();
    p.clock.advance(Link::ScanTimeMs + 10);
    p.form.Button1Click();
    p.clock.advance(2000);
    QVERIFY(p.link.LinkReady);
    problems << p.mainWindowTexts();

    // The progress window through an archive read, and through a read-all with each of its
    // exports: every text it shows, each checked while shown.
    QStringList captions;
    connect(&p.session.wait(), &WaitModel::changed, &p.wait, [&] {
        if (!p.wait.isVisible())
            return;
        problems << clippedTexts(&p.wait) << coveredTexts(&p.wait);
        captions << p.session.wait().caption();
    });
    p.prompts.answer = p.settingsDir.filePath(QStringLiteral("events.csv"));
    QTimer::singleShot(0, &p.wait, [&] {
        while (p.wait.isVisible() && p.session.wait().buttonText() != u"ЗАКРЫТЬ")
            p.clock.advance(ExchangeEngine::TickMs);
        QTest::mouseClick(p.wait.findChild<QPushButton *>(QStringLiteral("Button1")),
                          Qt::LeftButton);
        if (p.wait.isVisible())
            p.wait.done(QDialog::Accepted);
    });
    p.form.Button2Click();

    for (const int report : {0, 1}) {
        p.prompts.answer = p.settingsDir.filePath(QStringLiteral("all%1").arg(report));
        p.prompts.answerFilter = report;
        QSignalSpy finished(&p.readAll, &ReadAllLauncher::finished);
        QSignalSpy exporting(&p.readAll.command(), &ReadAllCommand::exportStarted);
        p.form.Button5Click();
        while (exporting.isEmpty() && p.readAll.command().isRunning())
            p.clock.advance(ExchangeEngine::TickMs);
        QVERIFY(!finished.isEmpty() || finished.wait(30000));
    }
    for (const QString &step :
         {QStringLiteral("Шаг: 1 из 3 (Основные данные)"), QStringLiteral("Шаг: 2 из 3 (События)"),
          QStringLiteral("Шаг: 3 из 3 (Архив измерений)")})
        QVERIFY2(captions.contains(step), qPrintable(step));

    // The charts over what was read.
    QTest::qWait(MeasurementChartsWindow::RedrawDelayMs);
    p.clock.advance(MeasurementChartsWindow::RedrawDelayMs);
    problems << clippedTexts(&charts);

    problems.removeDuplicates();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

QTEST_MAIN(TestWindowTexts)
#include "test_window_texts.moc"
