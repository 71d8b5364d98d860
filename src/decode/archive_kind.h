#pragma once

// The two archives an analyser keeps; each has its own command, table, CSV file and file name.
enum class ArchiveKind { Events, Measurements };
