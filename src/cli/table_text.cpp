#include "cli/table_text.h"

#include <algorithm>
#include <vector>

namespace {

QString titleLine(const StringGrid &grid) {
    return u'[' + grid.name() + QStringLiteral("]\n");
}

// Characters as a reader counts them: a surrogate pair is one character.
qsizetype characterCount(const QString &text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isLowSurrogate())
            ++count;
    }
    return count;
}

} // namespace

QString tableAsTsv(const StringGrid &grid) {
    QString text = titleLine(grid);
    for (int r = 0; r < grid.rows(); ++r)
        text += tsvRow(grid.row(r));
    return text;
}

QString tsvRow(const QStringList &cells) {
    return cells.join(u'\t') + u'\n';
}

QString tableAligned(const StringGrid &grid) {
    std::vector<qsizetype> widths(std::size_t(grid.columns()), 0);
    for (int r = 0; r < grid.rows(); ++r) {
        for (int c = 0; c < grid.columns(); ++c)
            widths[std::size_t(c)] =
                std::max(widths[std::size_t(c)], characterCount(grid.cell(c, r)));
    }

    QString text = titleLine(grid);
    for (int r = 0; r < grid.rows(); ++r) {
        QString line;
        for (int c = 0; c < grid.columns(); ++c) {
            const QString cell = grid.cell(c, r);
            if (c > 0)
                line += QStringLiteral("  ");
            line += cell;
            line += QString(widths[std::size_t(c)] - characterCount(cell), u' ');
        }
        // Padding after the last non-empty cell only widens the line.
        while (line.endsWith(u' '))
            line.chop(1);
        text += line;
        text += u'\n';
    }
    return text;
}
