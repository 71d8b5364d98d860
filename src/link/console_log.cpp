/*
 * Stores each console line in order and announces it once added.
 */
#include "link/console_log.h"

void ConsoleLog::append(const QString &line) {
    m_lines.append(line);
    emit lineAppended(line);
}
