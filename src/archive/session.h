#pragma once

#include "archive_kind.h"
#include "archive_state.h"
#include "clock.h"
#include "console_log.h"
#include "data_tables.h"
#include "exchange_engine.h"
#include "progress_bar.h"
#include "wait_model.h"

#include <QLocale>
#include <QObject>

// Everything that lives for the whole run, shared by the desktop program and the command-line
// front end so that both run the same logic: the log, the four tables, the archive flags, the
// progress bar and progress-window models, and the exchange engine with the decoders behind it.
// The commands here are the headless halves of the window's commands: no dialogs, no windows.
class Session : public QObject, private AnswerHandler {
    Q_OBJECT
public:
    explicit Session(Clock &clock, const QLocale &locale = QLocale::system(),
                     QObject *parent = nullptr);
    ~Session() override;

    Clock &clock() { return m_clock; }
    const QLocale &locale() const { return m_locale; }

    ConsoleLog log;
    DataTables tables;
    ArchiveState archive;
    ProgressBar progress;
    WaitModel wait;
    ExchangeEngine engine;

    // Main-data command (Button3Click): logs "Отправлен запрос", asks the engine for state 30,
    // puts the bar at 0 and animates it every 1600 ms.
    void Button3Click();

    // The default file name offered for an archive's CSV file:
    // prefix, device text, "_", date, "_", time.
    QString defaultArchiveFileName(ArchiveKind kind, const QString &deviceText) const;

    // An archive command once the operator has chosen the file: logs "Создан файл - ", creates
    // the file with its two head lines, empties the table, asks the engine for the archive,
    // resets the counter and sets the progress window's texts. On a file error nothing after
    // the file step happens and the error (file name and the system's reason) is returned.
    // An empty csvPath reads the archive into its table only, without a file and its log line.
    bool startArchiveRead(ArchiveKind kind, const QString &csvPath, QString *error);

    // Bytes of the last answer handed to a decoder; 0 when the analyser did not answer at all.
    qsizetype lastAnswerSize() const { return m_lastAnswerSize; }

signals:
    // A CSV line could not be appended during a read; the read stopped at that record.
    void fileError(const QString &message);
    // An archive block held fewer whole records than it announced: bytes were lost on the way
    // and the missing records of that block are not in the table. recordsRead is the count
    // after the block.
    void archiveBlockTruncated(int recordsRead);

private:
    void mainDataAnswer(QByteArrayView answer) override;
    ArchiveBlock archiveAnswer(int readState, QByteArrayView answer) override;

    Clock &m_clock;
    QLocale m_locale;
    qsizetype m_lastAnswerSize = 0;
};
