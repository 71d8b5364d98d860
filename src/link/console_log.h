#pragma once

#include <QObject>
#include <QStringList>

// The log console's store: an append-only list of finished lines. Every step of the link and
// the raw traffic end up here; nothing is ever removed while the program runs.
class ConsoleLog : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void append(const QString &line);
    const QStringList &lines() const { return m_lines; }

signals:
    void lineAppended(const QString &line);

private:
    QStringList m_lines;
};
