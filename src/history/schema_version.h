#pragma once

#include "history/history_backend.h"

#include <optional>

// The version of the schema that a database holds, against the one this program writes
// (HistorySchemaVersion).

// Within a write transaction: creates the schema when the database has none, migrates an
// older one, and refuses a newer one (leaving it untouched).
bool prepareSchema(HistoryBackend &backend, QString *error);
// For reading: false for a database without the schema (an empty history), true for one with
// this program's schema, nullopt with the reason for any other.
std::optional<bool> checkSchema(HistoryBackend &backend, QString *error);
