/*
 * Sorts a read's downloads into those the history can file, opens the history for writing once,
 * and stores each of them, reporting every outcome as a line on standard error. The result is true
 * only when no download was dropped and every store succeeded.
 */
#include "cli/cli_store_downloads.h"

#include "cli/cli_output.h"
#include "commands/history_texts.h"
#include "history/history_store.h"

bool storeDownloads(const HistoryUrl &url, const QList<Download> &downloads, bool underAddress) {
    QList<Download> known;
    for (const Download &download : downloads) {
        // A download without main data is dropped unless underAddress is set and it carries a
        // Bluetooth address. For example, with one complete download and one that has neither main
        // data nor an address, only the first is stored and the result is false.
        if (download.mainDataAnswer.isEmpty() &&
            (!underAddress || download.bluetoothAddress.isEmpty()))
            printError(notStoredWithoutMainDataText());
        else
            known.append(download);
    }
    if (known.isEmpty())
        return known.size() == downloads.size();
    QString error;
    const std::unique_ptr<HistoryStore> store =
        HistoryStore::open(url, &error, HistoryStore::Access::Write);
    if (!store) {
        printError(storeFailedText(error));
        return false;
    }
    // Starts false when any download was dropped; a failed store does not stop the ones after it.
    bool stored = known.size() == downloads.size();
    for (const Download &download : std::as_const(known)) {
        const auto report = store->store(download, &error);
        if (report) {
            printError(storedDownloadText(*report));
        } else {
            printError(storeFailedText(error));
            stored = false;
        }
    }
    return stored;
}
