/*
 * Builds the Russian texts the console and the desktop show about the history: lines for a stored
 * or unstored download, and the names of download commands and outcomes. Each count is followed by
 * a noun in the form Russian grammar requires for that number, chosen by pluralForm.
 */
#include "commands/history_texts.h"

#include <QStringList>

namespace {

// The Russian noun form that goes with the number: one, few (2-4) or many.
const QString &pluralForm(qint64 n, const QString &one, const QString &few, const QString &many) {
    // The form depends on the last two digits. 21 ends in 1 but not 11, so it gives one. 12 ends
    // in 2, but its last two digits are 12, so it gives many. 103 gives few, and 0, 5 and 111 give
    // many.
    const qint64 lastTwo = n % 100;
    const qint64 last = n % 10;
    if (last == 1 && lastTwo != 11)
        return one;
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return few;
    return many;
}

} // namespace

QString storedDownloadText(const HistoryStore::StoreReport &report) {
    // Both the verb and the noun agree with the total of new events and measurements. 21 gives
    // "сохранена 21 новая запись", and 5 gives "сохранено 5 новых записей".
    const int added = report.newEvents + report.newMeasurements;
    QString text =
        QStringLiteral("История: %1 %2 %3 (событий: %4, измерений: %5), газоанализатор %6")
            .arg(pluralForm(added, QStringLiteral("сохранена"), QStringLiteral("сохранены"),
                            QStringLiteral("сохранено")))
            .arg(added)
            .arg(pluralForm(added, QStringLiteral("новая запись"), QStringLiteral("новые записи"),
                            QStringLiteral("новых записей")))
            .arg(report.newEvents)
            .arg(report.newMeasurements)
            .arg(report.device);
    // The notes follow in a fixed order: the analyser known only by its address, then the repeated
    // download, then the overwritten counts.
    if (!report.identified)
        text += QStringLiteral(" (по адресу Bluetooth: основные данные не считаны)");
    if (report.alreadyStored)
        text += QStringLiteral("; эта загрузка уже была в истории");
    // "около" takes the genitive: "около 21 события", "около 5 событий".
    QStringList overwritten;
    // Only an overwritten count that is present is written.
    if (const auto n = report.overwrittenEvents) {
        overwritten.append(
            QStringLiteral("около %1 %2")
                .arg(*n)
                .arg(pluralForm(*n, QStringLiteral("события"), QStringLiteral("событий"),
                                QStringLiteral("событий"))));
    }
    if (const auto n = report.overwrittenMeasurements) {
        overwritten.append(
            QStringLiteral("около %1 %2")
                .arg(*n)
                .arg(pluralForm(*n, QStringLiteral("измерения"), QStringLiteral("измерений"),
                                QStringLiteral("измерений"))));
    }
    // With both counts present, the parts are joined by "и": "около 21 события и около 5
    // измерений".
    if (!overwritten.isEmpty()) {
        text += QStringLiteral("; с прошлой загрузки прибор перезаписал ") +
                overwritten.join(QStringLiteral(" и "));
    }
    return text;
}

QString storedNoticeText(const HistoryStore::StoreReport &report) {
    // Uses the same total as storedDownloadText, without the device or the notes.
    const int added = report.newEvents + report.newMeasurements;
    return QStringLiteral("Сохранено в историю: %1 %2")
        .arg(added)
        .arg(pluralForm(added, QStringLiteral("новая запись"), QStringLiteral("новые записи"),
                        QStringLiteral("новых записей")));
}

QString storeFailedText(const QString &reason) {
    return QStringLiteral("История: загрузка не сохранена: ") + reason;
}

QString notStoredWithoutMainDataText() {
    return QStringLiteral("История: загрузка не сохранена: основные данные прибора не считаны, "
                          "неизвестно, какому газоанализатору она принадлежит");
}

QString commandText(Download::Command command) {
    switch (command) {
    case Download::Command::MainData:
        return QStringLiteral("Основные данные");
    case Download::Command::EventArchive:
        return QStringLiteral("Архив событий");
    case Download::Command::MeasurementArchive:
        return QStringLiteral("Архив измерений");
    case Download::Command::ReadAll:
        return QStringLiteral("Все данные");
    }
    // Reached only for a value outside the listed cases, which gives an empty string.
    return {};
}

QString outcomeText(Download::Outcome outcome) {
    switch (outcome) {
    case Download::Outcome::Complete:
        return QStringLiteral("Считано полностью");
    case Download::Outcome::Stopped:
        return QStringLiteral("Остановлено оператором");
    case Download::Outcome::LinkLost:
        return QStringLiteral("Связь потеряна");
    case Download::Outcome::AnalyserSilent:
        return QStringLiteral("Прибор перестал отвечать");
    case Download::Outcome::Failed:
        return QStringLiteral("Сбой");
    }
    // Reached only for a value outside the listed cases, which gives an empty string.
    return {};
}
