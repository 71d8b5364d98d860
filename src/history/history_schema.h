#pragma once

#include "history/history_backend.h"

// The version of the schema this program writes; kept in the table history_schema.
constexpr int HistorySchemaVersion = 1;

// Record kinds as the records table keeps them.
constexpr int EventKind = 1;
constexpr int MeasurementKind = 2;

// Within a write transaction: creates the schema when the database has none, migrates an
// older one, and refuses a newer one (leaving it untouched).
bool prepareSchema(HistoryStore::Backend &backend, QString *error);
// For reading: false for a database without the schema (an empty history), true for one with
// this program's schema, nullopt with the reason for any other.
std::optional<bool> checkSchema(HistoryStore::Backend &backend, QString *error);
