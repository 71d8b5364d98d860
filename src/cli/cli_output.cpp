#include "cli/cli_output.h"

#include "cli/table_text.h"

#include <QStringList>

void writeTo(std::FILE *stream, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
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
