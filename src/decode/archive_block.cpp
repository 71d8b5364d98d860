/*
 * Stores a decoded block's rows one by one through storeRecord and appends them to the grid
 * together.
 */
#include "decode/archive_block.h"

BlockDecodeResult storeArchiveRows(std::vector<QStringList> rows, StringGrid &grid,
                                   const StoreRecord &storeRecord, bool fullBlock, bool truncated) {
    BlockDecodeResult result{fullBlock, 0, false, truncated};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (storeRecord && !storeRecord(rows[i])) {
            // Keeps the refused row and drops those after it.
            rows.resize(i + 1);
            result.stoppedByStore = true;
            result.fullBlock = false;
            break;
        }
        ++result.recordsStored;
    }
    grid.appendRows(rows);
    return result;
}
