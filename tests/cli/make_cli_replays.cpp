// Writes the replay files of the command-line tests from the simulated analyser's demonstration
// records, so that they hold what a real analyser would send:
//     zuv_make_cli_replays <folder>
// The files are kept in the repository; run this again only to change them on purpose.

#include "link/replay_script.h"
#include "link/standins/simulated_analyser.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <span>

namespace {

bool writeFile(const QString &path, const QString &comment, const QStringList &lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    QTextStream out(&file);
    out << "# " << comment << "\n# Made by zuv_make_cli_replays from the simulated analyser.\n";
    for (const QString &line : lines)
        out << line << '\n';
    out.flush();
    return file.error() == QFileDevice::NoError;
}

// The answers to a whole archive read: full blocks, then the block with the rest.
template <typename Record, typename Encode>
QStringList archiveLines(AnalyserCommand command, const std::vector<Record> &records, int blockSize,
                         Encode encode) {
    QStringList lines;
    const std::span<const Record> all(records);
    for (size_t first = 0, block = 0;; first += size_t(blockSize), ++block) {
        const size_t count = std::min(size_t(blockSize), all.size() - first);
        lines.append(ReplayScript::lineFor(
            command, encode(all.subspan(first, count), std::uint16_t(block))));
        if (count < size_t(blockSize))
            return lines;
    }
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zuv_make_cli_replays <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + u'/';
    bool ok =
        writeFile(folder + QStringLiteral("cli_main.replay"),
                  QStringLiteral("Main data of an analyser with five channels."),
                  {ReplayScript::lineFor(AnalyserCommand::MainData,
                                         mainDataAnswer(SimulatedAnalyser::demoMainData(5)))});
    // 38 events: every event code once, two unknown codes, in a full and a partial block.
    ok = writeFile(folder + QStringLiteral("cli_events.replay"),
                   QStringLiteral("An event archive of 38 records in blocks of 20 and 18."),
                   archiveLines(AnalyserCommand::EventArchive, SimulatedAnalyser::demoEvents(38),
                                EventsPerBlock, eventBlockAnswer)) &&
         ok;
    // 18 records of 0 to 5 channel groups, with a missing value and a failed sensor.
    ok = writeFile(folder + QStringLiteral("cli_measurements.replay"),
                   QStringLiteral("A measurement archive of 18 records in blocks of 10 and 8."),
                   archiveLines(AnalyserCommand::MeasurementArchive,
                                SimulatedAnalyser::demoMeasurements(
                                    18, SimulatedAnalyserConfig::MixedChannels),
                                MeasurementsPerBlock, measurementBlockAnswer)) &&
         ok;
    return ok ? 0 : 1;
}
