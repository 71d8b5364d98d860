// The event decoder on arbitrary answers. Input: the answer, then one byte choosing the locale
// and one choosing the record whose CSV line cannot be written (255: every line can).
#include "decode/alarm_decoder.h"
#include "decode/analyser_protocol.h"
#include "decode/data_tables.h"
#include "decode/event_codes.h"
#include "decode/field_codecs.h"
#include "decode/table_layouts.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const QSet<QString> events = tableTexts(AlarmToString);
    static const QSet<QString> gases = tableTexts(ShkalaToString);
    FuzzedDataProvider input(data, size);
    const QLocale locale = fuzzLocale(input.ConsumeIntegral<std::uint8_t>());
    const int refusedRecord = input.ConsumeIntegral<std::uint8_t>();
    const std::vector<char> bytes = input.ConsumeRemainingBytes<char>();
    const QByteArrayView answer(bytes.data(), qsizetype(bytes.size()));

    // The table lives across runs (fewer allocations, more runs a second).
    static DataTables tables;
    tables.AlarmTable.cutToHeader();
    std::vector<QStringList> offered;
    const BlockDecodeResult result =
        RazborAlarmData(answer, tables.AlarmTable, locale, [&](const QStringList &cells) {
            offered.push_back(cells);
            return int(offered.size()) - 1 != refusedRecord;
        });
    const StringGrid &grid = tables.AlarmTable;
    const int rowsAdded = grid.rows() - StringGrid::FirstDataRow;

    if (answer.isEmpty()) {
        FUZZ_CHECK(!result.fullBlock && result.recordsStored == 0 && !result.stoppedByStore &&
                   !result.truncated && rowsAdded == 0);
        return 0;
    }
    if (answer.size() <= ArchiveRecordCountAt) {
        FUZZ_CHECK(!result.fullBlock && result.recordsStored == 0 && !result.stoppedByStore &&
                   result.truncated && rowsAdded == 0);
        return 0;
    }

    const int announced = quint8(answer[ArchiveRecordCountAt]);
    const qsizetype room =
        std::max<qsizetype>(answer.size() - ArchiveFirstRecordAt, 0) / EventRecordSize;
    const int whole = int(std::min<qsizetype>(announced, room));
    // Never more rows than the bytes received can hold, nor than the answer announced.
    FUZZ_CHECK(rowsAdded <= room && rowsAdded <= announced);
    FUZZ_CHECK(result.truncated == (whole < announced));
    if (refusedRecord < whole) {
        // The refused record's row stays; nothing after it is decoded, and no more is asked.
        FUZZ_CHECK(result.stoppedByStore && !result.fullBlock);
        FUZZ_CHECK(result.recordsStored == refusedRecord && rowsAdded == refusedRecord + 1);
    } else {
        FUZZ_CHECK(!result.stoppedByStore && result.recordsStored == whole && rowsAdded == whole);
        // The record count shown is the count sent whenever all of it arrived.
        FUZZ_CHECK(whole < announced || rowsAdded == announced);
        FUZZ_CHECK(result.fullBlock == (announced == EventsPerBlock));
    }
    FUZZ_CHECK(int(offered.size()) == rowsAdded);

    for (int k = 0; k < rowsAdded; ++k) {
        using namespace EventColumn;
        const QStringList row = grid.row(StringGrid::FirstDataRow + k);
        FUZZ_CHECK(row == offered[std::size_t(k)]);
        FUZZ_CHECK(row.size() == EventTableColumns);
        const QByteArrayView record =
            answer.sliced(ArchiveFirstRecordAt + EventRecordSize * k, EventRecordSize);
        FUZZ_CHECK(row[Number] == QString::number(wordAt(record, EventNumberAt)));
        FUZZ_CHECK_TEXT(events.contains(row[Type]), row[Type]);
        FUZZ_CHECK_TEXT(gases.contains(row[Gas]), row[Gas]);
        FUZZ_CHECK_TEXT(isTriple(row[Date], u'.'), row[Date]);
        FUZZ_CHECK_TEXT(isTriple(row[Time], u':'), row[Time]);
    }
    return 0;
}
