// The measurement decoder on arbitrary answers. Input: the answer, then one byte choosing the
// locale and one choosing the record whose CSV line cannot be written (255: every line can).
#include "decode/analyser_protocol.h"
#include "decode/arhiv_decoder.h"
#include "decode/data_tables.h"
#include "decode/field_codecs.h"
#include "decode/table_layouts.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

namespace {

// Where each whole record of the answer starts, walking the records by their own sensor counts
// up to the count announced.
std::vector<qsizetype> wholeRecords(QByteArrayView answer, int announced) {
    std::vector<qsizetype> starts;
    qsizetype at = ArchiveFirstRecordAt;
    while (int(starts.size()) < announced && answer.size() - at >= MeasurementGroupsAt) {
        const qsizetype size = measurementRecordSize(quint8(answer[at + MeasurementSensorCountAt]));
        if (answer.size() - at < size)
            break;
        starts.push_back(at);
        at += size;
    }
    return starts;
}

void checkRow(const QStringList &row, QByteArrayView answer, qsizetype at, const QLocale &locale) {
    static const QSet<QString> gases = tableTexts(ShkalaToString);
    static const QSet<QString> units = tableTexts(EdIzmToString);
    using namespace MeasurementColumn;
    FUZZ_CHECK(row.size() == MeasurementTableColumns);
    const int sensors = quint8(answer[at + MeasurementSensorCountAt]);
    FUZZ_CHECK(row[Number] == QString::number(wordAt(answer, at + MeasurementNumberAt)));
    FUZZ_CHECK_TEXT(isTriple(row[Date], u'.'), row[Date]);
    FUZZ_CHECK_TEXT(isTriple(row[Time], u':'), row[Time]);
    // The sensor count shown is the count sent, also above the five channels shown.
    FUZZ_CHECK(row[SensorCount] == QString::number(sensors));
    for (int j = 0; j < MaxChannels; ++j) {
        const QString &channel = row[gasAndUnit(j)];
        const QString &value = row[MeasurementColumn::value(j)];
        if (j >= sensors) {
            FUZZ_CHECK(channel.isEmpty() && value.isEmpty());
            continue;
        }
        // No gas formula holds a comma, so the first ", " ends it.
        const qsizetype comma = channel.indexOf(QStringLiteral(", "));
        FUZZ_CHECK_TEXT(comma > 0 && gases.contains(channel.left(comma)) &&
                            units.contains(channel.mid(comma + 2)),
                        channel);
        FUZZ_CHECK_TEXT(value == QStringLiteral("-") || value == QStringLiteral("Отказ") ||
                            isScaledValue(value, locale),
                        value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const QLocale locale = fuzzLocale(input.ConsumeIntegral<std::uint8_t>());
    const int refusedRecord = input.ConsumeIntegral<std::uint8_t>();
    const std::vector<char> bytes = input.ConsumeRemainingBytes<char>();
    const QByteArrayView answer(bytes.data(), qsizetype(bytes.size()));

    // The table lives across runs (fewer allocations, more runs a second).
    static DataTables tables;
    tables.ArhivData.cutToHeader();
    std::vector<QStringList> offered;
    const BlockDecodeResult result =
        RazborArhivData(answer, tables.ArhivData, locale, [&](const QStringList &cells) {
            offered.push_back(cells);
            return int(offered.size()) - 1 != refusedRecord;
        });
    const StringGrid &grid = tables.ArhivData;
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
    const std::vector<qsizetype> starts = wholeRecords(answer, announced);
    const int whole = int(starts.size());
    // The smallest record (no channel group) is 9 bytes: never more rows than that allows.
    FUZZ_CHECK(rowsAdded <= std::max<qsizetype>(answer.size() - ArchiveFirstRecordAt, 0) /
                                measurementRecordSize(0));
    FUZZ_CHECK(rowsAdded <= announced);
    FUZZ_CHECK(result.truncated == (whole < announced));
    if (refusedRecord < whole) {
        FUZZ_CHECK(result.stoppedByStore && !result.fullBlock);
        FUZZ_CHECK(result.recordsStored == refusedRecord && rowsAdded == refusedRecord + 1);
    } else {
        FUZZ_CHECK(!result.stoppedByStore && result.recordsStored == whole && rowsAdded == whole);
        FUZZ_CHECK(result.fullBlock == (announced == MeasurementsPerBlock));
    }
    FUZZ_CHECK(int(offered.size()) == rowsAdded);

    for (int k = 0; k < rowsAdded; ++k) {
        const QStringList row = grid.row(StringGrid::FirstDataRow + k);
        FUZZ_CHECK(row == offered[std::size_t(k)]);
        checkRow(row, answer, starts[std::size_t(k)], locale);
    }
    return 0;
}
