#pragma once

#include "decode/string_grid.h"

#include <QStringList>

#include <functional>
#include <vector>

// What decoding one archive block came to.
struct BlockDecodeResult {
    // The block announced exactly a full block's records (20 events, 10 measurements), so the
    // archive may hold more: the next block should be requested. False whenever storing failed.
    bool fullBlock;
    // Records whose store call succeeded.
    int recordsStored;
    // A record could not be stored: decoding stopped at it and nothing more should be asked.
    bool stoppedByStore;
    // The answer held fewer whole records than its count announced (bytes were lost on the
    // link); the records that did arrive are decoded, the rest are missing from this block.
    bool truncated = false;
};

// Called once per decoded record, in order, with the record's cells; returns false when the
// record could not be stored (its CSV line could not be appended).
using StoreRecord = std::function<bool(const QStringList &cells)>;

// Offers each decoded row to storeRecord in order, stopping at the first refusal, then appends
// the rows offered (the refused one included) to the grid in one insertion. The table thus
// ends as if each row had been added just before its store call. An empty storeRecord stores
// everything.
BlockDecodeResult storeArchiveRows(std::vector<QStringList> rows, StringGrid &grid,
                                   const StoreRecord &storeRecord, bool fullBlock, bool truncated);
