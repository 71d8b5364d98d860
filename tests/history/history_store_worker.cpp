// Stores one made-up download into a history, for the tests of stores running at once:
// history_store_worker URL FIRST LAST DAY (event serials FIRST..LAST, taken DAY days after
// 2025-03-01). Exit status 0 when stored, 1 with the reason on stderr otherwise.
#include "history/history_store.h"
#include "history_samples.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    QString error;
    const std::optional<HistoryUrl> url = HistoryUrl::parse(args[1], &error);
    std::unique_ptr<HistoryStore> store = url ? HistoryStore::open(*url, &error) : nullptr;
    const Download download = history_samples::download(
        0x0A141E28, args[2].toLongLong(), args[3].toLongLong(), 0, -1,
        QDateTime(QDate(2025, 3, 1).addDays(args[4].toInt()), QTime(9, 0), Qt::UTC));
    if (!store || !store->store(download, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
