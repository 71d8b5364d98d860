#include "cli/cli_output.h"

#include "cli/table_text.h"

#include <QStringList>

#include <cerrno>
#include <cstring>

namespace {

// The first error of standard output; the process has one standard output, so one is kept.
int standardOutputError = 0;

} // namespace

void writeTo(std::FILE *stream, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size()) &&
        std::fflush(stream) == 0;
    if (!written && stream == stdout && standardOutputError == 0)
        standardOutputError = errno != 0 ? errno : EIO;
}

QString standardOutputFailure() {
    if (standardOutputError == 0 && std::fflush(stdout) != 0)
        standardOutputError = errno != 0 ? errno : EIO;
    if (standardOutputError == 0)
        return {};
    return QStringLiteral("стандартный вывод записан не полностью: %1")
        .arg(QString::fromLocal8Bit(std::strerror(standardOutputError)));
}

void printError(const QString &message) {
    QString text;
    for (const QString &line : message.split(u'\n'))
        text += QStringLiteral("zuvgaz-cli: ") + line + u'\n';
    writeTo(stderr, text);
}

QString tablesText(const QList<const StringGrid *> &grids, bool tsv) {
    QStringList parts;
    for (const StringGrid *grid : grids)
        parts.append(tsv ? tableAsTsv(*grid) : tableAligned(*grid));
    // Programs find each table by its "[Name]" line; people read better with a gap between.
    return parts.join(tsv ? QString() : QStringLiteral("\n"));
}
